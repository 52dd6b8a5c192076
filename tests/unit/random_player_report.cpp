/*
 * Turns a run's tallies, inputs and recent events into text. Format does the number formatting for
 * the other functions, which join the pieces into longer strings. EventLog keeps a bounded window
 * of lines: Add drops the oldest once the window is full, and Where puts the seed and position of
 * a failure ahead of whatever the window still holds. Both take the same mutex, so a failure text
 * never shows a half-made change.
 */
#include "tests/unit/random_player_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/keys.h"

namespace random_player {

namespace {

namespace keys = ui::keys;

// How many of the last events a failure lists; more with
// TICTACTOE_RANDOM_PLAYER_LOG=<count>.
std::size_t LoggedEvents() {
  const char* count = std::getenv("TICTACTOE_RANDOM_PLAYER_LOG");
  // atoi gives 0 for text that is not a number, so such a value, like zero or a negative one,
  // falls back to 16. The result is therefore at least 1.
  return count && std::atoi(count) > 0 ? static_cast<std::size_t>(std::atoi(count)) : 16;
}

std::string KeyName(int code) {
  if (code == keys::kEnter) return "Enter";
  if (code == keys::kSpace) return "Space";
  if (code == keys::kEscape) return "Esc";
  if (code == keys::kLeft) return "Left";
  if (code == keys::kRight) return "Right";
  if (code == keys::kUp) return "Up";
  if (code == keys::kDown) return "Down";
  // Twelve consecutive codes from kF1: kF1 + 4 gives "F5".
  if (code >= keys::kF1 && code <= keys::kF1 + 11) return Format("F%d", code - keys::kF1 + 1);
  if (code >= keys::kNumpad0 && code <= keys::kNumpad0 + 9) return Format("keypad %d", code - keys::kNumpad0);
  if (code >= keys::kDigit0 && code <= keys::kDigit0 + 9) return Format("digit %d", code - keys::kDigit0);
  if (code >= keys::kA && code <= keys::kA + 25) return Format("%c", 'A' + (code - keys::kA));
  return Format("code %d", code);
}

}  // namespace

std::string Summary(const Report& r) {
  // 3.6e6 is the milliseconds in an hour: 86,400,000 ms prints as 24.0.
  std::string text =
      Format("%lld events, %.1f virtual hours, %d programs, %d wins, %d full boards, %d two-player games",
             static_cast<long long>(r.events), static_cast<double>(r.virtualMs) / 3.6e6, r.programs, r.wins,
             r.fullBoards, r.twoPlayerGames);
  text += "\nscreens activated:";
  for (const auto& [name, count] : r.activations) text += Format(" %s %d", name.c_str(), count);
  text += "\nclips:";
  for (const auto& [id, count] : r.clips) text += Format(" %d x%d", id, count);
  return text;
}

std::string Format(const char* format, ...) {
  // Output past 511 characters is cut off, still terminated. Text of unknown length is better
  // appended with +, as Where does with `what`.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::string Describe(const ui::InputEvent& e, const std::string& on) {
  // Indexed by the enum's value, so the names must stay in the order of InputEvent::Kind.
  static const char* const kinds[] = {"MouseDown", "MouseUp", "MouseMove", "KeyDown", "KeyUp", "PadPress"};
  const char* kind = kinds[static_cast<int>(e.kind)];
  if (e.kind == ui::InputEvent::Kind::KeyDown || e.kind == ui::InputEvent::Kind::KeyUp) {
    return Format("%s %s (%d) shift %d", kind, KeyName(e.key).c_str(), e.key, e.shift);
  }
  if (e.kind == ui::InputEvent::Kind::PadPress) {
    return Format("%s button %d, pad %d of %d", kind, e.button, e.pad, e.pads);
  }
  return Format("%s button %d shift %d at (%.1f, %.1f) %s", kind, e.button, e.shift, e.x, e.y, on.c_str());
}

EventLog::EventLog() : size_(LoggedEvents()) {}

void EventLog::Add(std::int64_t event, std::int64_t virtualMs, const std::string& text) {
  const std::lock_guard lock(mutex_);
  // One line out for each line in keeps the count at size_: with 16, the 17th event pushes out the
  // first.
  if (lines_.size() == size_) lines_.pop_front();
  lines_.push_back(Format("#%lld t=%lld ms: ", static_cast<long long>(event), static_cast<long long>(virtualMs)) +
                   text);
}

std::string EventLog::Where(std::uint64_t seed, std::int64_t event, int program, std::int64_t virtualMs,
                            const std::string& what) {
  const std::lock_guard lock(mutex_);
  std::string text =
      Format("seed %llu, event %lld, program %d, virtual time %lld ms: ", static_cast<unsigned long long>(seed),
             static_cast<long long>(event), program, static_cast<long long>(virtualMs)) +
      what + "\nlast events:";
  for (const std::string& line : lines_) text += "\n  " + line;
  return text;
}

}  // namespace random_player
