/*
 * Turns changes in what pads report into single presses, and held directions into repeating ones.
 * Button and Axis update a pad's stored state; for directions they first note what was held, and
 * Directions compares that with the new state to post presses and set or clear repeat times.
 * Repeat posts what has fallen due, and NextDueUs gives the earliest time still waiting. Reports
 * for an id not yet Added are dropped.
 */
#include "platform/ui/pad_input.h"

#include <algorithm>

#include "platform/ui/app.h"

namespace ui {

void PadPresses::Added(int id) {
  if (!Has(id)) pads_.push_back(Pad{.id = id});
}

void PadPresses::Removed(int id) {
  // Erasing closes the gap, so pads that came later move down one index in the presses they post.
  std::erase_if(pads_, [id](const Pad& p) { return p.id == id; });
}

bool PadPresses::Has(int id) const {
  return std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
}

PadPresses::Pad* PadPresses::Find(int id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  return it == pads_.end() ? nullptr : &*it;
}

void PadPresses::Post(App& app, const Pad& p, pad::Button button) const {
  InputEvent press;
  press.kind = InputEvent::Kind::PadPress;
  press.button = button;
  // The index comes from the address, so `p` must be an element of `pads_`, not a copy.
  press.pad = static_cast<int>(&p - pads_.data());
  press.pads = Count();
  app.Post(press);
}

// Whether an axis's travel towards one side, `value` (0 to 32768), holds
// that side, as it did (`held`) or not before.
bool PadPresses::Past(bool held, int value) { return value >= (held ? kReleaseBelow : kPressAt); }

void PadPresses::Button(App& app, int id, pad::Button button, bool down, std::int64_t nowUs) {
  Pad* p = Find(id);
  if (!p || button < 0 || button >= pad::kButtonCount || p->buttons[button] == down) return;
  std::array<bool, kDirections> before{};
  for (int d = 0; d < kDirections; ++d) before[d] = Held(*p, d);
  p->buttons[button] = down;
  if (button >= pad::kUp) {
    Directions(app, *p, before, nowUs);
  } else if (down) {
    Post(app, *p, button);
  }
}

void PadPresses::Axis(App& app, int id, pad::Axis axis, int value, std::int64_t nowUs) {
  Pad* p = Find(id);
  if (!p) return;
  if (axis == pad::Axis::kLeftTrigger || axis == pad::Axis::kRightTrigger) {
    const int side = axis == pad::Axis::kLeftTrigger ? 0 : 1;
    const bool held = Past(p->triggers[side], value);
    if (held && !p->triggers[side]) Post(app, *p, side == 0 ? pad::kLeftTrigger : pad::kRightTrigger);
    p->triggers[side] = held;
    return;
  }
  std::array<bool, kDirections> before{};
  for (int d = 0; d < kDirections; ++d) before[d] = Held(*p, d);
  // Directions as pad::kUp + d: up, down, left, right.
  const int towards = axis == pad::Axis::kLeftX ? 2 : 0;  // the negative side's direction
  // At -20000 on kLeftX, 20000 reaches kPressAt and holds left, while right sees -20000 and is let
  // go.
  p->stick[towards] = Past(p->stick[towards], -value);
  p->stick[towards + 1] = Past(p->stick[towards + 1], value);
  Directions(app, *p, before, nowUs);
}

void PadPresses::Directions(App& app, Pad& p, const std::array<bool, kDirections>& heldBefore, std::int64_t nowUs) {
  for (int d = 0; d < kDirections; ++d) {
    // The d-pad and stick count together: pressing the second posts nothing, and repeats stop only
    // when both are released.
    const bool held = Held(p, d);
    if (held && !heldBefore[d]) {
      Post(app, p, static_cast<pad::Button>(pad::kUp + d));
      p.dueUs[d] = nowUs + kRepeatDelayUs;
    } else if (!held) {
      p.dueUs[d] = -1;
    }
  }
}

void PadPresses::Repeat(App& app, std::int64_t nowUs) {
  for (Pad& p : pads_) {
    for (int d = 0; d < kDirections; ++d) {
      if (p.dueUs[d] < 0 || p.dueUs[d] > nowUs) continue;
      Post(app, p, static_cast<pad::Button>(pad::kUp + d));
      // A wake-up that came late repeats once, not once for each interval missed.
      p.dueUs[d] += kRepeatIntervalUs;
      // Due at 600000 but run at 650000, the next repeat would be 800000, which stands; run at
      // 850000, it becomes 1050000.
      if (p.dueUs[d] <= nowUs) p.dueUs[d] = nowUs + kRepeatIntervalUs;
    }
  }
}

std::int64_t PadPresses::NextDueUs() const {
  std::int64_t next = -1;
  for (const Pad& p : pads_) {
    for (std::int64_t due : p.dueUs) {
      if (due >= 0 && (next < 0 || due < next)) next = due;
    }
  }
  return next;
}

}  // namespace ui
