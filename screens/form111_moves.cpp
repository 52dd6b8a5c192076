#include "screens/form111.h"

#include "game/board.h"
#include "media/sounds.h"
#include "screens/forms.h"

namespace screens {

namespace sounds = media::sounds;

namespace {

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
  PlacePadRing();  // the side to move may have changed
  if (movesInProgress_ > 0 || !replyPutOff_) return;
  replyPutOff_ = false;
  if (IsLoaded() && E().ComputerToReply()) Timer5_Timer();
}

void Form111::PlaceCross(int N) {
  MakeMove([this, N] {
    // A move asked for a taken cell does nothing: a mark is never overwritten.
    if (game::At(ReadBoard(), N) != game::Cell::Free) return;
    auto& e = E();
    SelectorLock = 4;
    if (TurnState == 1 || TurnState == 2) {
      PlaySoundResource(sounds::kRefused);
      TeaseMascot();
      return;
    }
    e.Label2.Visible = true;
    if (e.OnePlayerChosen()) e.Timer5.Enabled = true;
    e.Image15.Left = e.Picture1.Left + e.Picture1.Width + kMascotPastDemo;
    auto& store = forms_.form1.E();
    e.ImgAnnTool(N).Visible = false;
    e.ImgAnnTool(N + 9).Visible = false;
    e.Image1(N + 8).Picture = store.RedCross();
    e.Image1(N - 1).Picture = store.TakenTile();
    e.Command(N).DisabledPicture = store.DemoCross();
    SetFocusCell(N);
    TurnState = 1;
    PlaySoundResource(sounds::kMark);
    TestLines(Side::Crosses, N);
  });
}

void Form111::PlaceNought(int N) {
  MakeMove([this, N] {
    if (game::At(ReadBoard(), N) != game::Cell::Free) return;
    auto& e = E();
    if (TurnState == 0 || TurnState == 2) {
      PlaySoundResource(sounds::kRefused);
      TeaseMascot();
      return;
    }
    e.Image15.Left = e.Picture1.Left - kMascotBeforeDemo;
    auto& store = forms_.form1.E();
    e.ImgAnnTool(N + 9).Visible = false;
    e.ImgAnnTool(N).Visible = false;
    e.Image1(N - 1).Picture = store.RedNought();
    e.Image1(N + 8).Picture = store.TakenTile();
    e.Command(N).DisabledPicture = store.DemoNought();
    SetFocusCell(N);
    TurnState = 0;
    PlaySoundResource(sounds::kMark);
    TestLines(Side::Noughts, N);
  });
}

// A change of what a screen reader is told, though no element shows it.
void Form111::SetFocusCell(int cell) {
  focusCell_ = cell;
  focusLoad_ = LoadSerial();
  app().NoteChange();
}

// The board as the elements record it. A cell is free while both of its cell
// buttons are up; a taken cell holds the mark its demo cell shows, recognised
// by picture object. The WAIT screen that holds the marks is reached only for
// a taken cell, so reading a fresh board loads nothing.
game::BoardView Form111::ReadBoard() {
  auto& e = E();
  game::BoardView board;
  for (int n = 1; n <= 9; ++n) {
    if (e.CrossButtonUp(n) && e.NoughtButtonUp(n)) {
      board[n - 1] = game::Cell::Free;
      continue;
    }
    const ui::PictureRef shown = e.Command(n).DisabledPicture;
    auto& store = forms_.form1.E();
    board[n - 1] = shown == store.DemoCross()    ? game::Cell::Cross
                   : shown == store.DemoNought() ? game::Cell::Nought
                                                 : game::Cell::Other;
  }
  return board;
}

// The line the move completes, if any, turns red, which also takes its new
// cell out of every other line, so a move ends the game at most once.
void Form111::TestLines(Side side, int N) {
  const auto line = game::CompletedLine(ReadBoard(), N, side == Side::Crosses ? game::Cell::Cross : game::Cell::Nought);
  if (!line) return;
  auto& e = E();
  auto& store = forms_.form1.E();
  const ui::PictureRef red = side == Side::Crosses ? store.RedCross() : store.RedNought();
  for (int cell : *line) e.Command(cell).DisabledPicture = red;
  EndGame();
}

void Form111::EndGame() {
  TurnState = 2;
  PlaySoundResource(sounds::kCheer);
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
