#pragma once
// Where the game's clips go: the first of an ordered list of outputs that
// answers (the sound server through PulseAudio's protocol, SDL's device),
// with silence last (a clip's whole way: docs/sound.md). Every rule of the choice is here:
// - no output is reached before the first frame is on screen; the last
//   clip asked for before then plays once it is;
// - while an output is being reached (a server connects) the last clip
//   asked for is held; the sound thread looks in every few milliseconds;
// - an output that fails is passed over for the next, which plays the held
//   clip if it is at most 500 ms old;
// - a server that has not answered within 3 s is given up on without trying
//   the outputs after it, since SDL's device would go to the same server
//   and wait on it the same way: the game is silent, the connection is left
//   to answer, and takes the clips once it does;
// - an output that failed is not tried again until the sound setup (or the
//   list of devices) changes; one that goes while it plays is asked again by
//   the next clip.
// Runs on the sound thread (platform/audio/sound_thread.h), never on the
// game's.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/device_output.h"
#include "platform/audio/last_clip.h"
#include "platform/audio/output.h"

namespace ui {

class OutputChooser {
 public:
  // How often the loop looks in while an output is being reached, how long
  // it is waited for, and how old a held clip may be when the next plays it.
  static constexpr std::int64_t kLookInMs = 5;
  static constexpr std::int64_t kGiveUpMs = 3000;
  static constexpr std::int64_t kHeldClipMs = 500;

  // `outputs` in the order they are tried; `system` tells the sound setup.
  OutputChooser(std::vector<Output*> outputs, AudioSystem& system);

  void FirstFrameShown(std::int64_t nowMs);
  void Play(std::span<const std::uint8_t> wave, std::int64_t nowMs);
  std::int64_t Tick(std::int64_t nowMs);
  // A device came or went: every output may be tried again.
  void DevicesChanged();
  void Close();
  // The output the clips go to now, or null.
  Output* Current() const { return current_ < 0 ? nullptr : outputs_[static_cast<std::size_t>(current_)]; }

 private:
  bool MayTry(std::size_t i, const std::string& setup) const;
  // Hands `wave` to the first output from `from` on that may be tried.
  void Walk(std::span<const std::uint8_t> wave, std::int64_t nowMs, std::size_t from);
  void Settle(std::int64_t nowMs);
  void Failed(std::size_t i);
  void TakeOver(std::size_t i);
  void Await();

  std::vector<Output*> outputs_;
  AudioSystem& system_;
  std::vector<std::string> failedWith_;  // each output's setup when it failed (never empty), or ""
  std::string setup_;                    // the sound setup when the output below was tried
  bool firstFrameShown_ = false;
  int current_ = -1;   // the output the clips go to
  int reaching_ = -1;  // the output being reached
  std::int64_t reachingSince_ = 0;
  bool awaited_ = false;         // `reaching_` was given up on, and may still answer
  LastClip<std::uint8_t> held_;  // asked for before the first frame, or while `reaching_` is reached
};

}  // namespace ui
