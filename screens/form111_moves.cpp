#include "screens/form111.h"

#include "game/board.h"
#include "screens/forms.h"

namespace screens {

namespace {

// Cell N is free while both of its cell buttons are up. A move asked for a
// taken cell does nothing, so a mark can never be overwritten.
bool IsFree(Form111Elements& e, int N) { return e.ImgAnnTool(N).Visible && e.ImgAnnTool(N + 9).Visible; }

struct MoveInProgress {
  explicit MoveInProgress(int& count) : count_(count) { ++count_; }
  ~MoveInProgress() { --count_; }
  int& count_;
};

}  // namespace

// A click or key that comes while a move's sounds start waits until the move,
// with its line test, is complete, and so does the computer's tick: a reply
// can never slip in between a move and the test of the line it completes.
// A tick put off that way is made as soon as the move is complete.
void Form111::MakeMove(const std::function<void()>& move) {
  {
    const ui::InputHold hold(forms_.app);
    const MoveInProgress moving(movesInProgress_);
    move();
  }
  if (movesInProgress_ > 0 || !replyPutOff_) return;
  replyPutOff_ = false;
  if (IsLoaded() && E().Timer5.Enabled) Timer5_Timer();
}

void Form111::PlaceCross(int N) {
  MakeMove([this, N] {
    auto& e = E();
    if (!IsFree(e, N)) return;
    SelectorLock = 4;
    if (TurnState == 1 || TurnState == 2) {
      PlaySoundResource(61);
      TeaseMascot();
      return;
    }
    e.Label2.Visible = true;
    if (e.Image18.Visible) e.Timer5.Enabled = true;
    e.Image15.Left = e.Picture1.Left + e.Picture1.Width + 810;
    auto& store = forms_.form1.E();
    e.ImgAnnTool(N).Visible = false;
    e.ImgAnnTool(N + 9).Visible = false;
    e.Image1(N + 8).Picture = store.RedCross();
    e.Image1(N - 1).Picture = store.TakenTile();
    e.Command(N).DisabledPicture = store.DemoCross();
    TurnState = 1;
    PlaySoundResource(64);
    TestLines(Side::Crosses, N);
  });
}

void Form111::PlaceNought(int N) {
  MakeMove([this, N] {
    auto& e = E();
    if (!IsFree(e, N)) return;
    if (TurnState == 0 || TurnState == 2) {
      PlaySoundResource(61);
      TeaseMascot();
      return;
    }
    e.Image15.Left = e.Picture1.Left - 1310;
    auto& store = forms_.form1.E();
    e.ImgAnnTool(N + 9).Visible = false;
    e.ImgAnnTool(N).Visible = false;
    e.Image1(N - 1).Picture = store.RedNought();
    e.Image1(N + 8).Picture = store.TakenTile();
    e.Command(N).DisabledPicture = store.DemoNought();
    TurnState = 0;
    PlaySoundResource(64);
    TestLines(Side::Noughts, N);
  });
}

// Tests the lines through the cell just taken. The first complete line turns
// red, which also takes its new cell out of every later line, so at most one
// line per move ends the game.
void Form111::TestLines(Side side, int N) {
  for (const game::Line& line : game::LinesThrough(N)) {
    // EndGame yields, so the elements are reached afresh for every line.
    auto& e = E();
    auto& store = forms_.form1.E();
    const ui::PictureRef mark = side == Side::Crosses ? store.DemoCross() : store.DemoNought();
    const ui::PictureRef red = side == Side::Crosses ? store.RedCross() : store.RedNought();
    bool complete = true;
    for (int cell : line) complete = complete && e.Command(cell).DisabledPicture == mark;
    if (!complete) continue;
    for (int cell : line) e.Command(cell).DisabledPicture = red;
    EndGame();
  }
}

void Form111::EndGame() {
  TurnState = 2;
  PlaySoundResource(67);
  auto& e = E();
  e.Timer5.Enabled = false;
  e.rboy(0).Visible = true;
  e.Timer1.Enabled = true;  // with Timer2 on and Timer3 off: the mascot cheers
  e.Timer2.Enabled = true;
  e.Timer3.Enabled = false;
  e.Image15.Visible = true;
  e.Image5.Visible = false;
}

}  // namespace screens
