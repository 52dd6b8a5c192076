// The screen in front for a screen reader, and what the main screen did
// since it was last described in front, said aloud: read from what its
// elements show (the moves, the result, the mode and strength) and from the
// clips it plays (a refused move is heard, not seen).

#include "screens/accessible.h"

#include <algorithm>
#include <cctype>

#include "media/sounds.h"
#include "platform/ui/keys.h"
#include "screens/forms.h"

namespace screens {

namespace sounds = media::sounds;

namespace {

std::string Sentence(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text + ".";
}

bool IsCross(Mark mark) { return mark == Mark::Cross || mark == Mark::RedCross; }
bool IsNought(Mark mark) { return mark == Mark::Nought || mark == Mark::RedNought; }

const char* const kStrengthNames[] = {"easy", "normal", "hard"};

constexpr std::size_t kRefusalsKept = 3;

}  // namespace

AccessibleGame::AccessibleGame(Forms& forms) : forms_(forms) {
  forms_.kong5.WhenClipStarts([this](std::int16_t id, const ui::Screen* screen) { ClipStarted(id, screen); });
}

AccessibleGame::~AccessibleGame() { forms_.kong5.WhenClipStarts(nullptr); }

std::optional<ui::AccessibleScreen> AccessibleGame::Describe() {
  ui::Screen* front = forms_.app.FrontScreen();
  if (!front || !front->IsLoaded()) return std::nullopt;
  if (front == &forms_.form111) {
    ui::AccessibleScreen screen = DescribeForm111(forms_);
    screen.announcement = AnnounceMain();
    return screen;
  }
  heard_.clear();
  if (front == &forms_.form1) return DescribeForm1(forms_.form1);
  if (front == &forms_.form2) return DescribeForm2(forms_.form2);
  if (front == &forms_.form3) return DescribeForm3(forms_.form3);
  if (front == &forms_.about) return DescribeAbout(forms_.about);
  return std::nullopt;
}

AccessibleGame::MainSeen AccessibleGame::ReadMain() {
  Form111Elements& e = forms_.form111.E();
  MainSeen now;
  now.load = forms_.form111.LoadSerial();
  for (int n = 1; n <= 9; ++n) now.marks[n - 1] = MarkOfCell(forms_, n);
  now.result = e.ResultShown();
  now.onePlayer = e.OnePlayerChosen();
  now.strength = e.StrengthShown();
  return now;
}

// Against what it showed when last described in front: a fresh load (a new
// game) says nothing of its fresh board.
std::string AccessibleGame::AnnounceMain() {
  const MainSeen now = ReadMain();
  std::vector<std::string> said;
  if (seen_.load == now.load) {
    if (now.onePlayer != seen_.onePlayer) said.push_back(now.onePlayer ? "One player." : "Two players.");
    if (now.strength != seen_.strength && now.strength >= 0) said.push_back(Sentence(kStrengthNames[now.strength]));
    // Crosses move first, so a cross and a nought both new were played in
    // that order.
    bool moved = false;
    bool crossLast = false;
    for (const bool crosses : {true, false}) {
      for (int n = 1; n <= 9; ++n) {
        const Mark mark = now.marks[n - 1];
        if (seen_.marks[n - 1] != Mark::Empty || (crosses ? !IsCross(mark) : !IsNought(mark))) continue;
        const std::string place = PlaceOfCell(n);
        if (crosses) {
          said.push_back(Sentence("cross " + place));
        } else {
          said.push_back(
              Sentence(now.onePlayer && noughtByComputer_ ? "computer: nought " + place : "nought " + place));
        }
        moved = true;
        crossLast = crosses;
      }
    }
    const bool full = std::find(now.marks.begin(), now.marks.end(), Mark::Empty) == now.marks.end();
    if (now.result && !seen_.result) {
      said.push_back(Sentence(ResultBanner(forms_)));
    } else if (moved && !now.result && full) {
      said.push_back("The board is full.");
    } else if (moved && !now.result && !now.onePlayer) {
      said.push_back(crossLast ? "Nought to move." : "Cross to move.");
    }
  }
  for (std::string& refusal : heard_) said.push_back(std::move(refusal));
  heard_.clear();
  seen_ = now;
  std::string text;
  for (const std::string& sentence : said) text += (text.empty() ? "" : " ") + sentence;
  return text;
}

// Only the main screen's clips tell something that no element shows: a move
// refused on a cell (the cell taken, or not the player's turn), which the
// clip of the next move would cut at once.
void AccessibleGame::ClipStarted(std::int16_t id, const ui::Screen* screen) {
  if (screen != &forms_.form111) return;
  Form111& form = forms_.form111;
  Form111Elements& e = form.E();
  const ui::Element* target = forms_.app.InputTarget();
  if (id == sounds::kMark) {
    heard_.clear();
    // The nought just placed (the turn is already the crosses'): one the
    // player clicked in, or the computer's.
    if (form.TurnState == 0) {
      noughtByComputer_ = true;
      for (int n = 1; n <= 9; ++n) {
        if (target == &e.ImgAnnTool(n + 9)) noughtByComputer_ = false;
      }
    }
    return;
  }
  const ui::InputEvent* input = forms_.app.InputBeingHandled();
  if (id != sounds::kRefused || !input) return;
  // Only the last few are said; with nothing describing the game (no
  // screen reader), none is kept longer.
  if (heard_.size() >= kRefusalsKept) heard_.erase(heard_.begin());
  for (int k = 0; k < 18; ++k) {
    if (target == &e.Image1(k)) {
      heard_.push_back(Sentence(std::string(PlaceOfCell(k < 9 ? k + 1 : k - 8)) + " is taken"));
      forms_.app.NoteChange();
      return;
    }
  }
  bool onCell = input->kind == ui::InputEvent::Kind::KeyDown && input->key > ui::keys::kNumpad0 &&
                input->key <= ui::keys::kNumpad0 + 9;
  for (int k = 1; k <= 18; ++k) onCell = onCell || target == &e.ImgAnnTool(k);
  if (onCell) heard_.push_back(e.ResultShown() ? "The game is over." : "Not your turn.");
  forms_.app.NoteChange();  // something to say, though no element shows it
}

}  // namespace screens
