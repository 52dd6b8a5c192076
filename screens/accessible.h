#pragma once
// The game told to a screen reader. Each screen is described in the
// toolkit's neutral terms (platform/ui/accessible.h) from what its elements
// show, one file each (form1_accessible.cpp and the like); AccessibleGame
// describes the screen in front and says aloud what the main screen did:
// each move, whose turn it is in two-player mode, the result, a refused
// move as the game sounds it, a new mode or strength.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/accessible.h"

namespace ui {
class Screen;
}

namespace screens {

struct Forms;
class Form1;
class Form2;
class Form3;
class About;

// Each screen as it stands; the screen must be loaded.
ui::AccessibleScreen DescribeForm1(Form1& form);
ui::AccessibleScreen DescribeForm111(Forms& forms);
ui::AccessibleScreen DescribeForm2(Form2& form);
ui::AccessibleScreen DescribeForm3(Form3& form);
ui::AccessibleScreen DescribeAbout(About& form);

// Cell N (1..9) by its place on the board: "top left", "centre".
const char* PlaceOfCell(int n);

// The banner the main screen's result panel shows ("YOU WIN"), empty while
// the panel is hidden.
std::string ResultBanner(Forms& forms);

// What a cell of the main screen holds, read from its cell buttons and its
// demo cell.
enum class Mark : std::uint8_t { Empty, Cross, Nought, RedCross, RedNought, Other };
Mark MarkOfCell(Forms& forms, int n);

class AccessibleGame {
 public:
  explicit AccessibleGame(Forms& forms);
  ~AccessibleGame();
  AccessibleGame(const AccessibleGame&) = delete;
  AccessibleGame& operator=(const AccessibleGame&) = delete;

  // The screen in front as it stands, with what it did since it was last
  // described in front to be said aloud; nothing when no screen is in front.
  std::optional<ui::AccessibleScreen> Describe();

 private:
  // What the main screen shows that is said aloud when it changes.
  struct MainSeen {
    std::uint64_t load = 0;  // 0: not seen yet
    std::array<Mark, 9> marks{};
    bool result = false;
    bool onePlayer = true;
    int strength = -1;
  };
  MainSeen ReadMain();
  std::string AnnounceMain();
  void ClipStarted(std::int16_t id, const ui::Screen* screen);

  Forms& forms_;
  MainSeen seen_;
  std::vector<std::string> heard_;  // refusals sounded since the last description
  bool noughtByComputer_ = true;    // how the last nought came
};

}  // namespace screens
