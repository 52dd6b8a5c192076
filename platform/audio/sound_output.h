#pragma once
// The game's sound, whichever way it goes: where the desktop's sound server
// answers, clips go to it through its own client library (cheap, and shown
// in the desktop's mixer); where none answers, to SDL's audio device, whose
// life platform/audio/audio_output.h keeps. The server is asked after the
// first frame, by the first clip; while it is being reached the sound thread
// looks in every few milliseconds, and the last clip asked for meanwhile
// goes to the device if the server fails. A server that does not answer
// within 3 s is given up on without the device, which would wait on it too:
// the game is silent until it answers or the sound setup changes. A server
// that goes is asked again by the next clip, and after that only once the
// sound setup has changed. Runs on the sound thread
// (platform/audio/sound_thread.h), never on the game's.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/clip_player.h"

namespace ui {

class SoundOutput {
 public:
  // How often the loop looks in while a server is being reached, and how
  // long it is waited for; a clip held longer than kHeldClipMs is let go.
  static constexpr std::int64_t kLookInMs = 5;
  static constexpr std::int64_t kGiveUpMs = 3000;
  static constexpr std::int64_t kHeldClipMs = 500;

  SoundOutput(ServerClipPlayer& server, AudioOutput& device, AudioSystem& system)
      : server_(server), device_(device), system_(system) {}

  void FirstFrameShown(std::int64_t nowMs);
  void Play(std::span<const std::uint8_t> wave, std::int64_t nowMs);
  std::int64_t Tick(std::int64_t nowMs);
  void Close();
  // Whether clips now go to the server.
  bool OnServer() const { return onServer_; }

 private:
  void Settle(std::int64_t nowMs);
  void TakeServer();
  void Await();
  bool MayTryServer();

  ServerClipPlayer& server_;
  AudioOutput& device_;
  AudioSystem& system_;
  bool firstFrameShown_ = false;
  std::vector<std::uint8_t> pending_;  // a clip asked for before the first frame
  bool deciding_ = false;              // the server is being reached
  bool awaited_ = false;               // it was given up on, and may still answer
  std::int64_t decidingSince_ = 0;
  std::vector<std::uint8_t> held_;  // the last clip asked for meanwhile
  std::int64_t heldAt_ = 0;
  bool onServer_ = false;
  bool serverFailed_ = false;  // it failed with the setup below
  std::string failedWith_, tryingWith_;
};

}  // namespace ui
