#pragma once
// SDL's audio as AudioOutput uses it: the audio subsystem started only when
// a device is wanted, the default output device opened with a callback that
// pulls converted samples from the feed, and a fingerprint of the sound
// cards and servers a device could come from.

#include <cstdint>
#include <string>

#include "platform/audio/audio_output.h"

namespace ui {

class SdlAudio : public AudioSystem {
 public:
  SdlAudio() = default;
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Open(AudioFeed& feed, AudioFormat& format) override;
  void Close() override;
  int OutputCount() override;
  std::string Setup() override;
  std::int64_t NowUs() override;
  void ThreadEnds() override;

  // SDL's id of the open device, or 0.
  std::uint32_t Device() const { return device_; }
  // Closes the device and stops SDL's audio subsystem.
  void Shutdown();
  // At the program's end: silences the open device at once and leaves it,
  // and SDL's audio, to go with the process.
  void Abandon();

 private:
  bool Start();
  void Stop();
  std::uint32_t OpenDefault(AudioFeed& feed, AudioFormat& format);

  bool up_ = false;  // SDL's audio subsystem is running
  std::uint32_t device_ = 0;
};

}  // namespace ui
