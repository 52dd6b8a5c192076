#include "tests/unit/random_player_checks.h"

#include <algorithm>
#include <initializer_list>
#include <map>

#include "game/board.h"
#include "game/opponent.h"
#include "platform/ui/keys.h"
#include "platform/ui/pad_input.h"
#include "screens/forms.h"
#include "tests/unit/random_player_report.h"

namespace random_player {

namespace {

namespace keys = ui::keys;
using Kind = ui::InputEvent::Kind;

const std::string& NameOf(const ui::PictureRef& picture) {
  static const std::string none = "no picture";
  return picture ? picture->Name() : none;
}

// The mark pictures of the WAIT screen's store, by role. Each load of that
// screen makes new picture objects, so a role is recognised by name here;
// whether the marks of one game are one load's objects is checked apart.
const std::string kDemoCross = "Form1.Picture1";
const std::string kDemoNought = "Form1.Picture2";
const std::string kTakenTile = "Form1.Picture3";
const std::string kFreeCross = "Form1.Picture4";
const std::string kFreeNought = "Form1.Picture5";
const std::string kRedNought = "Form1.Picture6";
const std::string kRedCross = "Form1.Picture7";

}  // namespace

void Checks::NewProgram(Program& program) {
  program_ = &program;
  lastActive_ = nullptr;
  watches_ = {};
  countedWin_ = countedFull_ = countedTwoPlayer_ = 0;
  Check();
}

void Checks::AfterEvent(std::size_t inputs, std::int64_t ms) {
  CheckWork(inputs, ms);
  Check();
}

void Checks::AfterEnd(std::span<const ui::InputEvent> inputs) { CheckEnd(inputs); }

std::string Checks::TakeFailure() { return std::exchange(failure_, {}); }

void Checks::Fail(const std::string& what) {
  if (failure_.empty()) failure_ = what;
}

// Only YES ends the program: Enter (or a pad's A) on the exit screen while
// YES is chosen (its Timer1 runs). End runs no Unload, so the screen is as
// it was then.
void Checks::CheckEnd(std::span<const ui::InputEvent> inputs) {
  const bool enter = std::any_of(inputs.begin(), inputs.end(), [](const ui::InputEvent& e) {
    return (e.kind == Kind::KeyDown && e.key == keys::kEnter) ||
           (e.kind == Kind::PadPress && e.button == ui::pad::kSouth);
  });
  auto* exit = Loaded(forms().form3);
  if (!enter || !exit || app().ActiveScreen() != &forms().form3 || !exit->Timer1.Enabled) {
    Fail("the program ended other than through Enter with YES chosen on the exit screen");
  }
}

// A bound on the work of one event: every clip comes from a handler, and
// the handlers of one input start a few clips at most, timers one per
// interval (the cheer each second).
void Checks::CheckWork(std::size_t inputs, std::int64_t ms) {
  const std::size_t clips = backend().PendingClips();
  const std::size_t bound = 12 + 8 * inputs + static_cast<std::size_t>(ms / 200);
  if (clips > bound) Fail(Format("%zu clips started in one event (at most %zu expected)", clips, bound));
}

void Checks::Check() {
  for (auto check : {&Checks::CheckClips, &Checks::CheckScreens, &Checks::CheckCursor, &Checks::CheckTimers,
                     &Checks::CheckBoard, &Checks::CheckChoices, &Checks::CheckExitChoice, &Checks::CheckFreed}) {
    if (!failure_.empty()) return;
    (this->*check)();
  }
}

void Checks::CheckClips() {
  for (int id : backend().TakeClips()) {
    if (id == 0) return Fail("a clip started that is none of the nine");
    ++report_.clips[id];
  }
}

// Some screen of the game is always in front and active.
void Checks::CheckScreens() {
  ui::Screen* front = app().FrontScreen();
  if (!front || !front->IsLoaded()) return Fail("no loaded screen in front");
  if (app().ActiveScreen() != front) return Fail("the screen in front is not the active screen");
  if (front != lastActive_) ++report_.activations[front->Name()];
  lastActive_ = front;
}

// The cursor counter is back at its start value whenever the main screen
// is in front, and below it whenever another screen is.
void Checks::CheckCursor() {
  auto& f = forms();
  const int counter = app().CursorCounter();
  if (backend().CursorVisible() != (counter >= 0)) return Fail("cursor visibility does not follow its counter");
  ui::Screen* active = app().ActiveScreen();
  if (active == &f.form111 && counter != 0) {
    return Fail(Format("cursor counter %d while the main screen is in front", counter));
  }
  if (active != &f.form111 && counter >= 0) {
    return Fail(Format("cursor shown (counter %d) while %s is in front", counter, active->Name().c_str()));
  }
}

// Every running timer is scheduled, on its next tick within one interval;
// none is overdue once the event has been handled.
void Checks::CheckTimers() {
  const std::int64_t now = backend().NowUs();
  for (const ui::Timer* t : Timers(forms())) {
    const bool running = t->Enabled && t->Interval > 0;
    const std::int64_t interval = std::int64_t{t->Interval} * 1000;
    if (t->Scheduled() != running || (running && (t->DueUs() <= now || t->DueUs() > now + interval))) {
      return Fail(Format("%s.%s: enabled %d, interval %d, scheduled %d, due at %lld ms",
                         t->OwnerScreen()->Name().c_str(), t->Name().c_str(), static_cast<int>(t->Enabled),
                         t->Interval.get(), static_cast<int>(t->Scheduled()),
                         static_cast<long long>(t->DueUs() / 1000)));
    }
  }
}

// The three views of every cell, the turn, the red line and the flags
// that follow from the marks.
void Checks::CheckBoard() {
  auto* e = Loaded(forms().form111);
  if (!e) return;
  const screens::Form111& main = forms().form111;
  std::array<Mark, 9> marks{};
  int crosses = 0, noughts = 0;
  std::vector<int> red;
  bool redCross = false, redNought = false;
  for (int n = 1; n <= 9; ++n) {
    const ui::Image& xButton = e->ImgAnnTool(n);
    const ui::Image& oButton = e->ImgAnnTool(n + 9);
    const std::string& xMark = NameOf(e->Image1(n + 8).Picture);
    const std::string& oMark = NameOf(e->Image1(n - 1).Picture);
    const ui::PictureRef& demo = e->Command(n).DisabledPicture;
    const std::string& demoName = NameOf(demo);
    const bool blank = demo && demo == e->Command1.Picture.get();
    // Taken by one side: both buttons down, the side's red mark on its own
    // board, the taken tile on the other, the side's plain or red mark on
    // the demo screen.
    const auto takenWith = [&](const std::string& ownMark, const std::string& otherMark, const std::string& plain,
                               const std::string& redMark) {
      return !xButton.Visible && !oButton.Visible && ownMark == redMark && otherMark == kTakenTile &&
             (demoName == plain || demoName == redMark);
    };
    if (xButton.Visible && oButton.Visible && NameOf(xButton.Picture) == kFreeCross &&
        NameOf(oButton.Picture) == kFreeNought && !e->Image1(n + 8).Picture.get() && !e->Image1(n - 1).Picture.get() &&
        blank) {
      marks[n - 1] = Mark::Free;
    } else if (takenWith(xMark, oMark, kDemoCross, kRedCross)) {
      marks[n - 1] = Mark::Cross;
      ++crosses;
      redCross = redCross || demoName == kRedCross;
    } else if (takenWith(oMark, xMark, kDemoNought, kRedNought)) {
      marks[n - 1] = Mark::Nought;
      ++noughts;
      redNought = redNought || demoName == kRedNought;
    } else {
      return Fail(
          Format("cell %d is in no row of the cell-state table: crosses board %s (%s) over %s, noughts "
                 "board %s (%s) over %s, demo %s",
                 n, xButton.Visible ? "up" : "down", NameOf(xButton.Picture).c_str(), xMark.c_str(),
                 oButton.Visible ? "up" : "down", NameOf(oButton.Picture).c_str(), oMark.c_str(),
                 blank ? "blank" : demoName.c_str()));
    }
    if (demoName == kRedCross || demoName == kRedNought) red.push_back(n);
  }
  const auto board = [&] { return BoardText(marks, red); };
  const bool redLine = red.size() == 3 && !(redCross && redNought) &&
                       std::any_of(game::kLines.begin(), game::kLines.end(),
                                   [&](const game::Line& l) { return std::equal(l.begin(), l.end(), red.begin()); });
  if (!red.empty() && !redLine) return Fail("red cells that are not one line: " + board());
  const int turn = main.TurnState;
  const bool turnAgrees = (turn == 0 && crosses == noughts && !redLine) ||
                          (turn == 1 && crosses == noughts + 1 && !redLine) ||
                          (turn == 2 && redLine && (crosses == noughts || crosses == noughts + 1));
  if (!turnAgrees) return Fail(Format("TurnState %d with the board ", turn) + board());
  if (e->Label2.Visible != (crosses > 0) || main.SelectorLock != (crosses > 0 ? 4 : 3)) {
    return Fail(Format("Label2 %s, SelectorLock %d with the board ", e->Label2.Visible ? "shown" : "hidden",
                       main.SelectorLock) +
                board());
  }
  if (e->rboy(0).Visible != (turn == 2)) {
    return Fail(
        Format("result panel %s with TurnState %d and the board ", e->rboy(0).Visible ? "shown" : "hidden", turn) +
        board());
  }
  // The mascot stands above the winner's board: the banner is read from its place.
  const float crossesPlace = e->Picture1.Left + e->Picture1.Width + 810.0f;
  const float noughtsPlace = e->Picture1.Left - 1310.0f;
  if (e->Image15.Visible != redLine || (redLine && e->Image15.Left != (redCross ? crossesPlace : noughtsPlace))) {
    return Fail(Format("mascot %s at %.1f (crosses %.1f, noughts %.1f) with the board ",
                       e->Image15.Visible ? "shown" : "hidden", e->Image15.Left.get(), crossesPlace, noughtsPlace) +
                board());
  }
  CheckMarkIdentity(*e, marks);
  CountGame(main, *e, crosses + noughts, turn == 2);
}

// Mode and strength, once the main screen is in front (its Activate sets
// them up): it shows one of the two displays whole, and the strength word
// it shows is the strength the computer plays. PlayMode and LevelIndex are
// not compared: a mode or strength key typed ahead runs inside the clip of
// the one before, which then finishes its own steps, so they may disagree
// with what is shown until the screen is activated again.
void Checks::CheckChoices() {
  const screens::Form111& main = forms().form111;
  auto* e = Loaded(forms().form111);
  if (!e || app().ActiveScreen() != &forms().form111) return;
  const bool one = e->Image18.Visible && e->Image20.Visible && e->Image23.Visible && e->Image2.Visible &&
                   e->Image22.Visible && e->Image27.Visible && !e->Image19.Visible && !e->Image21.Visible;
  const bool two = !e->Image18.Visible && !e->Image20.Visible && !e->Image23.Visible && !e->Image2.Visible &&
                   !e->Image22.Visible && !e->Image27.Visible && e->Image19.Visible && e->Image21.Visible;
  if (!one && !two) return Fail("the mode and strength pictures show neither display");
  const ui::PictureRef& word = e->Image27.Picture;
  const std::int32_t shown = word == e->Image24.Picture   ? game::kEasyCode
                             : word == e->Image25.Picture ? game::kNormalCode
                             : word == e->Image26.Picture ? game::kHardCode
                                                          : -1;
  if (shown != main.LevelCode) {
    return Fail(Format("the strength word is %s, but LevelCode is %d", NameOf(word).c_str(), main.LevelCode));
  }
}

// The exit screen's choice lives in its timers: exactly one of them runs.
void Checks::CheckExitChoice() {
  auto* e = Loaded(forms().form3);
  if (e && e->Timer1.Enabled == e->Timer2.Enabled) {
    return Fail(Format("exit screen with YES's timer %s and NO's timer %s", e->Timer1.Enabled ? "on" : "off",
                       e->Timer2.Enabled ? "on" : "off"));
  }
}

// The line test and the computer recognise a mark by its picture object,
// so all marks of one role on the board are one object: the store's own
// while the WAIT screen is loaded.
void Checks::CheckMarkIdentity(screens::Form111Elements& e, const std::array<Mark, 9>& marks) {
  std::map<std::string, const ui::Picture*> objects;  // by role
  auto one = [&](const ui::PictureRef& p) { return objects.emplace(p->Name(), p.get()).first->second == p.get(); };
  for (int n = 1; n <= 9; ++n) {
    if (marks[n - 1] == Mark::Free) continue;
    if (!one(e.Command(n).DisabledPicture) || !one(e.Image1(n + 8).Picture) || !one(e.Image1(n - 1).Picture)) {
      return Fail(Format("cell %d holds a mark of another picture object than the cells before it", n));
    }
  }
  auto* store = Loaded(forms().form1);
  if (!store) return;
  for (const ui::PictureBox* holder :
       {&store->Picture1, &store->Picture2, &store->Picture3, &store->Picture6, &store->Picture7}) {
    const ui::PictureRef& p = holder->Picture;
    const auto it = objects.find(p->Name());
    if (it != objects.end() && it->second != p.get()) {
      return Fail("the board holds a " + p->Name() + " of an earlier load of the WAIT screen");
    }
  }
}

std::string Checks::BoardText(const std::array<Mark, 9>& marks, const std::vector<int>& red) {
  std::string text;
  for (int n = 1; n <= 9; ++n) {
    const bool isRed = std::find(red.begin(), red.end(), n) != red.end();
    const Mark m = marks[n - 1];
    text += m == Mark::Free ? '.' : m == Mark::Cross ? (isRed ? 'X' : 'x') : (isRed ? 'O' : 'o');
    if (n % 3 == 0 && n < 9) text += '/';
  }
  return text;
}

// Each load of the main screen is one game; it is counted once.
void Checks::CountGame(const screens::Form111& main, screens::Form111Elements& e, int marks, bool won) {
  const std::uint64_t load = main.LoadSerial();
  auto once = [load](std::uint64_t& counted, int& count) {
    if (counted != load) ++count;
    counted = load;
  };
  if (won) once(countedWin_, report_.wins);
  if (!won && marks == 9) once(countedFull_, report_.fullBoards);
  if (marks > 0 && e.Image21.Visible) once(countedTwoPlayer_, report_.twoPlayerGames);
}

// Closed screens are freed once the event is over: the picture of each
// load that no other screen shares must be gone with its elements.
void Checks::CheckFreed() {
  auto& f = forms();
  Watch(0, f.form1, [](screens::Form1Elements& e) { return e.Image1.Picture.get(); });
  Watch(1, f.form111, [](screens::Form111Elements& e) { return e.Image5.Picture.get(); });
  Watch(2, f.form2, [](screens::Form2Elements& e) { return e.Image1.Picture.get(); });
  Watch(3, f.form3, [](screens::Form3Elements& e) { return e.Image1.Picture.get(); });
  Watch(4, f.about, [](screens::AboutElements& e) { return e.Image5.Picture.get(); });
}

template <class Els, class Own>
void Checks::Watch(int slot, ui::Form<Els>& form, Own own) {
  LoadWatch& w = watches_[slot];
  if (form.IsLoaded() && form.LoadSerial() == w.serial) return;
  if (!w.picture.expired()) {
    return Fail(form.Name() + " was closed or reloaded, but the elements of its earlier load are still alive");
  }
  w = {};
  if (Els* e = Loaded(form)) w = {form.LoadSerial(), own(*e)};
}

}  // namespace random_player
