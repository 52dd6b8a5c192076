// What a screen gives its elements, not the toolkit: the colours of a
// picture box's sunken frame, and whether a graphical button is enabled
// (a disabled one shows its disabled picture and lets the mouse through).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "tests/unit/place.h"

namespace {

using test::Place;

using ui::InputEvent;

constexpr std::uint32_t kFace = 0xFF00A000u;        // the button's picture
constexpr std::uint32_t kGreyedFace = 0xFF707070u;  // its disabled picture

ui::PictureRef Solid(const char* name, std::uint32_t argb) {
  return std::make_shared<ui::Picture>(name, std::make_shared<const ui::Bitmap>(10, 10, argb));
}

struct LookElements : ui::ElementSet {
  ui::GraphicalButton Button{"Button"};
  ui::PictureBox Box{"Box"};
  ui::Image Under{"Under"};
};

class LookScreen : public ui::Form<LookElements> {
 public:
  using ui::Form<LookElements>::Form;
  std::vector<std::string> clicks;

 protected:
  void Design(LookElements& e) override {
    e.Stack({&e.Button, &e.Box, &e.Under});
    Place(e.Button, 0, 0, 600, 600);  // 40 x 40 pixels at the top left
    e.Button.Picture = Solid("face", kFace);
    e.Button.DisabledPicture = Solid("greyed", kGreyedFace);
    Place(e.Box, 1500, 0, 1500, 1500);  // 100 x 100 pixels from x = 100
    e.Box.BorderStyle = 1;
    Place(e.Under, 0, 0, 6000, 4500);
    e.Button.Click = [this] { clicks.push_back("Button"); };
    e.Under.Click = [this] { clicks.push_back("Under"); };
  }
};

class ElementLookTest : public ::testing::Test {
 protected:
  ElementLookTest() : backend(400, 300), app(backend.app()), screen(app, "Look") { screen.Show(); }

  LookElements& E() { return screen.E(); }

  void ClickAt(float x, float y) {
    app.Post({InputEvent::Kind::MouseDown, x, y, ui::keys::kLeftButton, 0, 0});
    app.Post({InputEvent::Kind::MouseUp, x, y, ui::keys::kLeftButton, 0, 0});
    app.Pump();
  }

  ui::HeadlessBackend backend;
  ui::App& app;
  LookScreen screen;
};

TEST_F(ElementLookTest, TheSunkenFrameIsDrawnInTheColoursTheBoxIsGiven) {
  const ui::SunkenFrame given{0xFF101010u, 0xFF202020u, 0xFF303030u, 0xFF404040u};
  for (const ui::SunkenFrame& frame : {ui::kGreySunkenFrame, given}) {
    E().Box.Frame = frame;
    const ui::Bitmap& shown = backend.Snapshot();
    // Each ring: top and left edges shaded, bottom and right edges lit.
    EXPECT_EQ(shown.PhysicalAt(150, 0), frame.outerShade);
    EXPECT_EQ(shown.PhysicalAt(100, 50), frame.outerShade);
    EXPECT_EQ(shown.PhysicalAt(150, 99), frame.outerLight);
    EXPECT_EQ(shown.PhysicalAt(199, 50), frame.outerLight);
    EXPECT_EQ(shown.PhysicalAt(150, 1), frame.innerShade);
    EXPECT_EQ(shown.PhysicalAt(101, 50), frame.innerShade);
    EXPECT_EQ(shown.PhysicalAt(150, 98), frame.innerLight);
    EXPECT_EQ(shown.PhysicalAt(198, 50), frame.innerLight);
    EXPECT_EQ(shown.PhysicalAt(150, 50), E().Box.BackColor.get());  // inside the frame
  }
}

TEST_F(ElementLookTest, AnEnabledButtonTakesTheMouseAndShowsItsPicture) {
  ASSERT_TRUE(E().Button.Enabled);
  ClickAt(300, 300);
  EXPECT_EQ(screen.clicks, std::vector<std::string>{"Button"});
  EXPECT_EQ(backend.Snapshot().PhysicalAt(20, 20), kFace);
}

TEST_F(ElementLookTest, ADisabledButtonShowsItsDisabledPictureAndLetsTheMouseThrough) {
  E().Button.Enabled = false;
  ClickAt(300, 300);
  EXPECT_EQ(screen.clicks, std::vector<std::string>{"Under"});
  EXPECT_EQ(backend.Snapshot().PhysicalAt(20, 20), kGreyedFace);
  E().Button.Enabled = true;
  EXPECT_EQ(backend.Snapshot().PhysicalAt(20, 20), kFace);
}

}  // namespace
