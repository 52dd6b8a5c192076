#pragma once
// SDL's audio as DeviceOutput uses it: the audio subsystem started only when
// a device is wanted and shut down with it (its device watcher would wake
// the game ten times a second for nothing), the default output device
// opened with a callback that pulls converted samples from the feed, and a
// fingerprint of the sound cards and servers a device could come from.

#include <cstdint>
#include <string>

#include "platform/audio/device_output.h"

namespace ui {

class SdlAudio : public AudioSystem {
 public:
  SdlAudio() = default;
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Open(AudioFeed& feed, AudioFormat& format) override;
  void Close() override;
  void Leave() override;
  bool IsDevice(std::uint32_t device) override { return device != 0 && device == device_; }
  int OutputCount() override;
  std::string Setup() override;
  std::int64_t NowUs() override;
  void ThreadEnds() override;

 private:
  bool Start();
  void Stop();
  std::uint32_t OpenDefault(AudioFeed& feed, AudioFormat& format);

  bool up_ = false;  // SDL's audio subsystem is running
  std::uint32_t device_ = 0;
};

}  // namespace ui
