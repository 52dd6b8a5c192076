#pragma once
// Gamepads as the game takes them, whatever reads them: each pad's buttons
// by their place (the south face button is A on an Xbox pad and B on a
// Nintendo one), the d-pad and the left stick as four directions that repeat
// while held, and the two triggers as buttons. PadPresses turns what the
// pads report into presses, queued to the App in order with the mouse and
// the keys; the App hands each to its PadReceiver when its turn comes.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ui/backend.h"

namespace ui {

class App;

namespace pad {

// A press's `InputEvent::button`.
enum Button : int {
  kSouth,
  kEast,
  kWest,
  kNorth,
  kBack,
  kStart,
  kLeftShoulder,
  kRightShoulder,
  kLeftTrigger,
  kRightTrigger,
  kUp,
  kDown,
  kLeft,
  kRight,
  kButtonCount
};

// The axes that make presses: the left stick's (-32768 left or up, 32767
// right or down) and the triggers' (0 released, 32767 pulled all the way).
enum class Axis { kLeftX, kLeftY, kLeftTrigger, kRightTrigger };

}  // namespace pad

// Takes the pads' presses in their turn among the other input.
class PadReceiver {
 public:
  virtual ~PadReceiver() = default;
  // `event.button` (a pad::Button) pressed on pad `event.pad` of the
  // `event.pads` connected when it was pressed, 0 the longest connected.
  virtual void PadPressed(const InputEvent& event) = 0;
  // The mouse moved.
  virtual void PointerMoved() = 0;
};

class PadPresses {
 public:
  // An axis counts as pressed from about half its travel, and as let go only
  // below a third: a stick resting near the middle does not flutter.
  static constexpr int kPressAt = 16384;
  static constexpr int kReleaseBelow = 11000;
  // A direction held repeats 400 ms after its press, then every 200 ms.
  static constexpr std::int64_t kRepeatDelayUs = 400'000;
  static constexpr std::int64_t kRepeatIntervalUs = 200'000;

  // A pad came, by its own lasting id; one already here changes nothing (a
  // pad announced twice).
  void Added(int id);
  // A pad went: what it held is let go, with no repeat after.
  void Removed(int id);
  bool Has(int id) const;
  int Count() const { return static_cast<int>(pads_.size()); }

  // What pad `id` reports at `nowUs` (the App's clock); presses are posted
  // to `app`.
  void Button(App& app, int id, pad::Button button, bool down, std::int64_t nowUs);
  void Axis(App& app, int id, pad::Axis axis, int value, std::int64_t nowUs);
  // Posts the repeats due by `nowUs`.
  void Repeat(App& app, std::int64_t nowUs);
  // When the next repeat is due, or -1 while no direction is held.
  std::int64_t NextDueUs() const;

 private:
  static constexpr int kDirections = 4;  // kUp, kDown, kLeft, kRight
  struct Pad {
    int id = 0;
    std::array<bool, pad::kButtonCount> buttons{};  // the d-pad and the buttons, as reported
    std::array<bool, kDirections> stick{};          // the left stick past its press
    std::array<bool, 2> triggers{};
    std::array<std::int64_t, kDirections> dueUs{-1, -1, -1, -1};  // the next repeat of each direction held
  };
  Pad* Find(int id);
  static bool Held(const Pad& p, int direction) { return p.buttons[pad::kUp + direction] || p.stick[direction]; }
  // After a change to what `p` holds: a direction newly held is pressed, one
  // let go stops repeating.
  void Directions(App& app, Pad& p, const std::array<bool, kDirections>& heldBefore, std::int64_t nowUs);
  void Post(App& app, const Pad& p, pad::Button button) const;
  static bool Past(bool held, int value);

  std::vector<Pad> pads_;  // in the order they came
};

}  // namespace ui
