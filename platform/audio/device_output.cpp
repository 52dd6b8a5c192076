#include "platform/audio/device_output.h"

#include <algorithm>
#include <cstring>

namespace ui {

DeviceOutput::~DeviceOutput() { Close(); }

void DeviceOutput::Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) {
  if (!open_) {
    failed_ = !system_.Open(*this, format_);
    if (failed_) return;
    open_ = true;
    knownOutputs_ = system_.OutputCount();
    converted_ = std::make_unique<WholeClips>(format_);
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_ = std::make_unique<Mixer>(format_.frequency, format_.channels);
  }
  Mixer::Samples clip = converted_->Convert(wave);
  const std::int64_t frames = static_cast<std::int64_t>(clip.size()) / format_.channels;
  letGoAt_ = nowMs + frames * 1000 / format_.frequency + kQuietMsBeforeClosing;
  const std::int64_t askedAt = system_.NowUs();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_->Start(clip);
    askedAtUs_ = askedAt;
  }
  // The clip let go of goes here, outside the device thread's way.
}

bool DeviceOutput::OutputAdded(int index) {
  // Devices listed when ours was opened arrive here too and change nothing.
  if (index < knownOutputs_) return false;
  knownOutputs_ = index + 1;
  CloseDevice();
  return true;
}

void DeviceOutput::OutputRemoved(bool ours) {
  // The open device gone (headphones unplugged, the sound server gone): the
  // next clip opens the new default.
  if (ours) CloseDevice();
  knownOutputs_ = system_.OutputCount();
}

std::int64_t DeviceOutput::Tick(std::int64_t nowMs) {
  if (!open_) return -1;
  if (nowMs >= letGoAt_) {
    if (!Playing()) {
      CloseDevice();
      return -1;
    }
    letGoAt_ = nowMs + kQuietMsBeforeClosing;
  }
  return letGoAt_;
}

bool DeviceOutput::Playing() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mixer_ && mixer_->Playing();
}

void DeviceOutput::Close() {
  CloseDevice();
  failed_ = false;
}

void DeviceOutput::Leave() {
  if (open_) system_.Leave();
  open_ = false;
}

// A clip asked for some time after the device's last request starts that
// much into this buffer: its sound then follows the request by one buffer,
// whenever in the device's cycle it came.
void DeviceOutput::Fill(std::uint8_t* out, int bytes) {
  const std::int64_t now = system_.NowUs();
  std::lock_guard<std::mutex> lock(mutex_);
  const int frames = bytes / format_.FrameBytes();
  const std::int64_t startAt = lastFillUs_ < 0 ? 0 : (askedAtUs_ - lastFillUs_) * format_.frequency / 1000000;
  if (!mixer_) {
    std::memset(out, format_.Silence(), static_cast<std::size_t>(bytes));
  } else {
    mixer_->Render(reinterpret_cast<std::int16_t*>(out), frames,
                   static_cast<int>(std::clamp<std::int64_t>(startAt, 0, frames)));
  }
  lastFillUs_ = now;
}

void DeviceOutput::CloseDevice() {
  if (open_) system_.Close();
  open_ = false;
  // The device's thread has stopped.
  std::unique_ptr<Mixer> gone;
  std::lock_guard<std::mutex> lock(mutex_);
  gone.swap(mixer_);
  lastFillUs_ = -1;
}

}  // namespace ui
