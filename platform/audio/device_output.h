#pragma once
// SDL's audio device and its life: the device is opened by the first clip
// that wants it and closed after 5 s of silence; it follows devices that go
// and come and a sound server that goes and comes. Whether a failed open is
// tried again is OutputChooser's rule. It is driven from the sound thread
// (platform/audio/sound_thread.h), which may wait in an open: the game's
// thread never calls it. A clip is converted whole there; the device's own
// thread pulls its buffers from the mixer (platform/audio/mixer.h), which
// starts the clip as far into the buffer as it was asked for after the
// buffer before, so that clips keep the spacing at which they were started.
// DeviceOutput talks to the machine through AudioSystem, so that tests can
// run every transition on a virtual clock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/audio/output.h"
#include "platform/audio/wave.h"

namespace ui {

// Fills the device's buffers; called on the device's own thread.
class AudioFeed {
 public:
  virtual ~AudioFeed() = default;
  virtual void Fill(std::uint8_t* out, int bytes) = 0;
};

// The machine's audio as DeviceOutput uses it.
class AudioSystem {
 public:
  virtual ~AudioSystem() = default;
  // Starts the audio machinery if it is not running and opens the default
  // output device, playing from `feed`; `format` receives its format. On
  // failure the machinery is shut down again. It may wait for the sound
  // system as long as that takes.
  virtual bool Open(AudioFeed& feed, AudioFormat& format) = 0;
  // Closes the open device, after which `feed` is no longer called, and
  // shuts the machinery down: nothing of it is left waking.
  virtual void Close() = 0;
  // At the program's end: silences the open device at once and leaves it,
  // and the machinery, to go with the process; `feed` is no longer called.
  virtual void Leave() { Close(); }
  // Whether `device` (an id from the machinery's news) is the open device.
  virtual bool IsDevice(std::uint32_t) { return false; }
  // Output devices the machinery lists now (0 when it is not running).
  virtual int OutputCount() = 0;
  // A fingerprint of what a device could come from (sound cards, sound
  // servers); it changes when one of them comes or goes.
  virtual std::string Setup() = 0;
  // Microseconds on a clock that only moves forward; read on any thread.
  virtual std::int64_t NowUs() = 0;
  // Called last on the thread that drove the device, before it ends: what
  // the machinery keeps for that thread can go.
  virtual void ThreadEnds() {}
};

class DeviceOutput : public AudioFeed, public Output {
 public:
  static constexpr std::int64_t kQuietMsBeforeClosing = 5000;

  explicit DeviceOutput(AudioSystem& system) : system_(system) {}
  ~DeviceOutput() override;
  DeviceOutput(const DeviceOutput&) = delete;
  DeviceOutput& operator=(const DeviceOutput&) = delete;

  // SDL may always find a device; whether it did is known once it tried.
  bool MayBeThere() override { return true; }
  Reach State() override { return open_ ? Reach::Ready : failed_ ? Reach::Failed : Reach::Off; }
  // Starts `wave` from its beginning, cutting the clip playing, opening the
  // device first if it is closed (on the sound thread, which may wait
  // there); a clip that cannot be played gives silence.
  void Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) override;
  // An output device came; `index` counts from 0 in the machinery's list.
  // A new one may be the new default: the next clip opens the default
  // again. True when the sound setup changed with it.
  bool OutputAdded(int index);
  // An output device went; `ours` when it is the open one.
  void OutputRemoved(bool ours);
  // Closes a device that has been silent for kQuietMsBeforeClosing. Returns
  // when it wants to be asked again, or -1.
  std::int64_t Tick(std::int64_t nowMs) override;
  void Close() override;
  // At the program's end: the open device is only silenced, and left.
  void Leave();

  bool IsOpen() const { return open_; }
  // A clip is still on its way to the device.
  bool Playing();
  // The device's thread: the playing clip, then silence.
  void Fill(std::uint8_t* out, int bytes) override;

 private:
  void CloseDevice();

  AudioSystem& system_;
  bool open_ = false;
  AudioFormat format_;
  std::unique_ptr<WholeClips> converted_;  // for the open device's format
  std::int64_t letGoAt_ = -1;              // when the device, silent by then, is closed
  int knownOutputs_ = 0;                   // output devices listed when it was opened
  bool failed_ = false;                    // the last open failed
  std::mutex mutex_;                       // guards what follows against the device's thread
  std::unique_ptr<Mixer> mixer_;           // the clips playing, while the device is open
  std::int64_t askedAtUs_ = 0;             // when the last clip was started
  std::int64_t lastFillUs_ = -1;           // when the device last asked for a buffer
};

}  // namespace ui
