#pragma once
// The last clip asked for, kept until the stage after it is ready for it
// (the sound thread to take it up, the first frame to be shown, a server to
// answer, a stream to open): a clip asked for meanwhile replaces it, since
// only the last one would be heard. An empty clip is silence, and replaces
// the one kept all the same.

#include <cstdint>
#include <utility>
#include <vector>

namespace ui {

template <typename Sample>
class LastClip {
 public:
  void Keep(std::vector<Sample> clip, std::int64_t atMs = 0) {
    clip_ = std::move(clip);
    atMs_ = atMs;
    kept_ = true;
  }
  bool Kept() const { return kept_; }
  // When it was asked for.
  std::int64_t AtMs() const { return atMs_; }
  // Hands the clip on and forgets it.
  std::vector<Sample> Take() {
    kept_ = false;
    return std::exchange(clip_, {});
  }
  void Drop() { Take(); }

 private:
  std::vector<Sample> clip_;
  std::int64_t atMs_ = 0;
  bool kept_ = false;
};

}  // namespace ui
