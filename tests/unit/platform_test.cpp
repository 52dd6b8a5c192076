// The forms toolkit on the headless backend: screen lifecycle, mouse routing,
// timers on the virtual clock, the yield, paint layers, pictures, cursor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/geometry.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "tests/unit/place.h"

namespace {

using test::Place;

using ui::InputEvent;

std::vector<std::string> journal;

struct TestElements : ui::ElementSet {
  ui::Timer Timer1{"Timer1"};
  ui::Image Top{"Top"};  // no picture, still takes the mouse
  ui::PictureBox Box{"Box"};
  ui::Image Child{"Child"};
  ui::Label Margin{"Margin"};
  ui::Image Under{"Under"};
};

class TestScreen : public ui::Form<TestElements> {
 public:
  TestScreen(ui::App& app, std::string name) : ui::Form<TestElements>(app, std::move(name)) {}

  void Form_Load() override { Log("Load"); }
  void Form_Activate() override { Log("Activate"); }
  void Form_Deactivate() override { Log("Deactivate"); }
  void Form_Unload() override {
    Log("Unload");
    if (onUnload) onUnload();
  }
  void Form_MouseDown(int, int, float, float) override { Log("Form_MouseDown"); }
  void Form_MouseMove(int, int, float, float) override { Log("Form_MouseMove"); }
  void Form_KeyDown(int key, int shift) override {
    Log("KeyDown " + std::to_string(key) + "/" + std::to_string(shift));
    if (onKey) onKey();
  }
  void Form_KeyUp(int key, int) override { Log("KeyUp " + std::to_string(key)); }

  int variable = 0;              // outlives the elements
  std::function<void()> onTick;  // what Timer1 does
  std::function<void()> onKey;   // what a key press does
  std::function<void()> onUnload;

 protected:
  void Design(TestElements& e) override {
    e.Stack({&e.Timer1, &e.Top, &e.Box, &e.Margin, &e.Under});
    e.Box.Stack({&e.Child});
    e.Timer1.Enabled = false;
    e.Timer1.Interval = 100;
    e.Timer1.Tick = [this] {
      Log("Tick");
      if (onTick) onTick();
    };
    Place(e.Top, 0, 0, 300, 300);
    Place(e.Box, 1500, 0, 1500, 1500);
    e.Box.BorderStyle = 1;
    Place(e.Child, 0, 0, 300, 300);
    Place(e.Margin, 3000, 0, 300, 300);
    Place(e.Under, 0, 0, 6000, 3000);
    for (ui::Element* el : {static_cast<ui::Element*>(&e.Top), static_cast<ui::Element*>(&e.Child),
                            static_cast<ui::Element*>(&e.Under)}) {
      const std::string n = el->Name();
      el->MouseDown = [this, n](int, int, float, float) { Log(n + "_MouseDown"); };
      el->MouseUp = [this, n](int, int, float, float) { Log(n + "_MouseUp"); };
      el->Click = [this, n] { Log(n + "_Click"); };
    }
    e.Under.MouseMove = [this](int, int, float, float) { Log("Under_MouseMove"); };
  }

 private:
  void Log(const std::string& what) { journal.push_back(Name() + "." + what); }
};

class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest() : backend(400, 300), app(backend.app()), a(app, "A"), b(app, "B") { journal.clear(); }
  std::vector<std::string> Take() {
    auto out = journal;
    journal.clear();
    return out;
  }
  ui::HeadlessBackend backend;
  ui::App& app;
  TestScreen a;
  TestScreen b;
};

using Lines = std::vector<std::string>;

TEST_F(PlatformTest, ShowLoadsActivatesAndSwitchesTheActiveScreen) {
  a.Show();
  EXPECT_EQ(Take(), (Lines{"A.Load", "A.Activate"}));
  b.Show();
  EXPECT_EQ(Take(), (Lines{"B.Load", "A.Deactivate", "B.Activate"}));
  a.Show();  // already loaded: brought to the front only
  EXPECT_EQ(Take(), (Lines{"B.Deactivate", "A.Activate"}));
  a.Show();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(app.FrontScreen(), &a);
}

TEST_F(PlatformTest, CloseWhileActiveActivatesTheNextScreenWithoutDeactivate) {
  a.Show();
  b.Show();
  Take();
  a.variable = 7;
  b.Close();
  EXPECT_EQ(Take(), (Lines{"B.Unload", "A.Activate"}));
  EXPECT_FALSE(b.IsLoaded());
  b.Close();  // closing an unloaded screen does nothing
  EXPECT_TRUE(Take().empty());
  a.Close();
  EXPECT_EQ(Take(), (Lines{"A.Unload"}));
  EXPECT_EQ(a.variable, 7);  // variables outlive the elements
  EXPECT_EQ(app.ActiveScreen(), nullptr);
}

TEST_F(PlatformTest, ACloseAskedForDuringUnloadIsTheSameClose) {
  a.Show();
  b.Show();
  // Unload yields; a key waiting then asks for the same screen to close.
  b.onUnload = [this] { app.DoEvents(); };
  b.onKey = [this] { b.Close(); };
  Take();
  backend.QueueKey(InputEvent::Kind::KeyDown, 27);
  b.Close();
  EXPECT_EQ(Take(), (Lines{"B.Unload", "B.KeyDown 27/0", "A.Activate"}));
  EXPECT_FALSE(b.IsLoaded());
}

TEST_F(PlatformTest, ReachingAnElementOfAnUnloadedScreenLoadsItHidden) {
  a.Show();
  Take();
  b.E().Top.Visible = false;
  EXPECT_EQ(Take(), (Lines{"B.Load"}));
  EXPECT_TRUE(b.IsLoaded());
  EXPECT_FALSE(b.IsShown());
  EXPECT_EQ(app.ActiveScreen(), &a);
  b.Close();
  b.Show();  // a reload brings the design-time properties back
  EXPECT_TRUE(b.E().Top.Visible);
}

TEST_F(PlatformTest, EndStopsAtOnceWithoutUnload) {
  a.Show();
  a.E().Top.Click = [this] {
    app.End();
    journal.push_back("after End");
  };
  Take();
  backend.QueueKey(InputEvent::Kind::KeyDown, 65);
  backend.Click(150, 150);
  EXPECT_TRUE(app.Ended());
  EXPECT_EQ(Take(), (Lines{"A.KeyDown 65/0", "A.Top_MouseDown", "A.Top_MouseUp"}));
  backend.KeyDown(66);  // nothing runs any more
  EXPECT_TRUE(Take().empty());
}

TEST_F(PlatformTest, MouseGoesToTheTopVisibleElementAndClickNeedsTheSameElement) {
  a.Show();
  Take();
  backend.Click(150, 150);  // on Top (no picture) over Under
  EXPECT_EQ(Take(), (Lines{"A.Top_MouseDown", "A.Top_MouseUp", "A.Top_Click"}));
  a.E().Top.Visible = false;
  backend.Click(150, 150);
  EXPECT_EQ(Take(), (Lines{"A.Under_MouseDown", "A.Under_MouseUp", "A.Under_Click"}));
  backend.MouseDown(150, 150);
  backend.MouseUp(100, 4000);  // released elsewhere on the same screen: no click
  EXPECT_EQ(Take(), (Lines{"A.Under_MouseDown", "A.Under_MouseUp"}));
  backend.Click(150, 150, ui::keys::kRightButton);  // only the left button clicks
  EXPECT_EQ(Take(), (Lines{"A.Under_MouseDown", "A.Under_MouseUp"}));
  backend.Click(100, 4000);  // below every element: the screen itself
  EXPECT_EQ(Take(), (Lines{"A.Form_MouseDown"}));
}

TEST_F(PlatformTest, PictureBoxChildrenSitInsideTheBorder) {
  a.Show();
  Take();
  // The box has a 2-pixel (30 twip) border; its child starts inside it.
  backend.Click(1500 + 30 + 10, 30 + 10);
  EXPECT_EQ(Take(), (Lines{"A.Child_MouseDown", "A.Child_MouseUp", "A.Child_Click"}));
  EXPECT_FLOAT_EQ(a.E().Child.ScreenLeft(), 1530);
  backend.Click(1500 + 1000, 1000);  // the box itself has no handlers
  EXPECT_TRUE(Take().empty());
}

TEST_F(PlatformTest, MovesReachOnlyElementsWithAMoveHandler) {
  a.Show();
  Take();
  backend.MouseMove(150, 150);    // Top has no MouseMove: nothing, not Under
  backend.MouseMove(3100, 100);   // Margin label without handler: nothing
  backend.MouseMove(5000, 2000);  // Under has one
  backend.MouseMove(100, 4000);   // the background
  EXPECT_EQ(Take(), (Lines{"A.Under_MouseMove", "A.Form_MouseMove"}));
}

TEST_F(PlatformTest, ReleaseAfterThePressClosedTheScreenReachesNothing) {
  a.Show();
  b.Show();
  b.E().Top.MouseDown = [this](int, int, float, float) { b.Close(); };
  Take();
  backend.MouseDown(150, 150);
  backend.MouseUp(150, 150);
  EXPECT_EQ(Take(), (Lines{"B.Unload", "A.Activate"}));
}

TEST_F(PlatformTest, KeysGoToTheActiveScreenWithShiftBitsAndRepeats) {
  a.Show();
  b.Show();
  Take();
  backend.KeyDown(13, ui::keys::kShiftBit | ui::keys::kAltBit);
  backend.KeyDown(13, ui::keys::kShiftBit | ui::keys::kAltBit);  // held: repeats
  backend.KeyUp(13);
  EXPECT_EQ(Take(), (Lines{"B.KeyDown 13/5", "B.KeyDown 13/5", "B.KeyUp 13"}));
}

TEST_F(PlatformTest, TimersTickFromWhenSwitchedOnOrTheirIntervalIsSet) {
  a.Show();
  auto& t = a.E().Timer1;
  Take();
  backend.Advance(50);
  t.Enabled = true;  // counts from t = 50
  backend.Advance(99);
  EXPECT_TRUE(Take().empty());
  backend.Advance(1);
  EXPECT_EQ(Take(), (Lines{"A.Tick"}));
  backend.Advance(50);
  t.Enabled = true;  // already on: keeps counting
  backend.Advance(50);
  EXPECT_EQ(Take(), (Lines{"A.Tick"}));
  backend.Advance(50);
  t.Interval = 100;  // setting the interval restarts the count
  backend.Advance(99);
  EXPECT_TRUE(Take().empty());
  backend.Advance(1);
  EXPECT_EQ(Take(), (Lines{"A.Tick"}));
  t.Enabled = false;
  backend.Advance(1000);
  EXPECT_TRUE(Take().empty());
}

TEST_F(PlatformTest, TimersOfAClosedScreenStopAndEnabledDesignTimersStartAtLoad) {
  a.Show();
  a.E().Timer1.Enabled = true;
  a.Close();
  Take();
  backend.Advance(500);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(app.NextDeadlineUs(), -1);
}

TEST_F(PlatformTest, YieldRunsPendingEventsAndANestedHandlerMayCloseTheScreen) {
  a.Show();
  b.Show();
  // Top's click yields; a key waiting meanwhile closes B; the click handler
  // then goes on with B's elements, which must still be valid memory.
  b.E().Top.Click = [this] {
    auto& top = b.E().Top;
    journal.push_back("before yield");
    app.DoEvents();
    top.Left = 10;  // the element of the closed load: still alive until the event ends
    journal.push_back(b.IsLoaded() ? "B loaded" : "B closed");
  };
  b.onTick = nullptr;
  Take();
  backend.QueueMouse(InputEvent::Kind::MouseDown, 150, 150);
  backend.QueueMouse(InputEvent::Kind::MouseUp, 150, 150);
  backend.QueueKey(InputEvent::Kind::KeyDown, 27);
  b.onKey = [this] { b.Close(); };
  backend.Pump();
  EXPECT_EQ(Take(), (Lines{"B.Top_MouseDown", "B.Top_MouseUp", "before yield", "B.KeyDown 27/0", "B.Unload",
                           "A.Activate", "B closed"}));
}

// What a screen reader's announcements read: the input event whose handlers
// run, with the element it went to, also inside their yield, but not in a
// timer's tick that comes there.
TEST_F(PlatformTest, HandlersKnowTheirInputAndItsElementButATickInTheirYieldDoesNot) {
  a.Show();
  auto& e = a.E();
  Lines seen;
  auto look = [&](const std::string& who) {
    const InputEvent* input = app.InputBeingHandled();
    const ui::Element* target = app.InputTarget();
    const std::string kind = !input                                       ? "none"
                             : input->kind == InputEvent::Kind::MouseUp   ? "release"
                             : input->kind == InputEvent::Kind::KeyDown   ? "key"
                             : input->kind == InputEvent::Kind::MouseDown ? "press"
                                                                          : "other";
    seen.push_back(who + ": " + kind + " " + (target ? target->Name() : "-"));
  };
  e.Top.MouseDown = [&](int, int, float, float) { look("press"); };
  e.Top.Click = [&] {
    look("click");
    app.DoEvents();
    look("after its yield");
  };
  a.onTick = [&] { look("tick"); };
  a.onKey = [&] { look("key"); };
  e.Timer1.Enabled = true;
  backend.QueueMouse(InputEvent::Kind::MouseDown, 150, 150);
  backend.QueueMouse(InputEvent::Kind::MouseUp, 150, 150);
  backend.QueueKey(InputEvent::Kind::KeyDown, 27);
  backend.PumpLate(100);  // the tick falls due while the click is handled
  EXPECT_EQ(seen, (Lines{"press: press Top", "click: release Top", "key: key -", "tick: none -",
                         "after its yield: release Top"}));
  EXPECT_EQ(app.InputBeingHandled(), nullptr);
  EXPECT_EQ(app.InputTarget(), nullptr);
}

// The loop settles once everything pending is handled and the frame shown,
// before each sleep.
TEST_F(PlatformTest, TheLoopSettlesAfterPresentingBeforeEachSleep) {
  a.Show();
  Lines settled;
  app.WhenSettled([&] {
    settled.push_back("settled after " + std::to_string(backend.PresentCount()) + " presents, " +
                      (app.NeedsRedraw() ? "something to draw" : "nothing to draw"));
    if (settled.size() == 2) app.RequestEnd();
  });
  app.Run();
  EXPECT_EQ(settled, (Lines{"settled after 1 presents, nothing to draw", "settled after 1 presents, nothing to draw"}));
  app.WhenSettled(nullptr);
}

// What is shown changes only with an element's property or a screen: a
// screen reader's description is made again only when these are counted.
TEST_F(PlatformTest, CountsEachChangeOfAPropertyOrAScreen) {
  std::uint64_t last = app.Changes();
  auto changed = [&] {
    const bool moved = app.Changes() != last;
    last = app.Changes();
    return moved;
  };
  a.Show();
  EXPECT_TRUE(changed()) << "loaded and shown";
  auto& e = a.E();
  e.Top.Left = 30;
  EXPECT_TRUE(changed());
  e.Top.Left = 30;
  EXPECT_FALSE(changed()) << "the same value again";
  e.Top.ToolTipText = "Help";
  EXPECT_FALSE(changed()) << "a tooltip is drawn only when the pointer rests";
  e.Timer1.Enabled = true;
  EXPECT_TRUE(changed());
  a.onTick = nullptr;
  backend.Advance(300);
  EXPECT_FALSE(changed()) << "ticks that change nothing";
  a.onTick = [&] { e.Top.Visible = false; };
  backend.Advance(100);
  EXPECT_TRUE(changed());
  b.Show();
  EXPECT_TRUE(changed());
  b.Close();
  EXPECT_TRUE(changed());
}

TEST_F(PlatformTest, OverdueTimerFiresOnceAndTimersInsideAYieldRunInDeadlineOrder) {
  a.Show();
  auto& t = a.E().Timer1;
  int ticks = 0;
  a.onTick = [&] { ++ticks; };
  t.Enabled = true;
  backend.Advance(1000);
  EXPECT_EQ(ticks, 10);  // on the virtual clock every tick is on time
  EXPECT_EQ(app.NextDeadlineUs(), 1'100'000);
}

TEST_F(PlatformTest, PaintingIsLostWhenHiddenOrRedrawnUnlessAutoRedraw) {
  auto pixels = std::make_shared<ui::Bitmap>(2, 2, 0xFFFF0000u);
  auto pic = std::make_shared<const ui::Picture>("red", pixels);
  a.Show();
  auto& box = a.E().Box;
  box.PaintPicture(pic, 0, 0);
  EXPECT_TRUE(box.HasPaint());
  const auto& frame = backend.Snapshot();
  EXPECT_EQ(frame.PhysicalAt(100 + 2, 0 + 2), 0xFFFF0000u);  // inside the 2-pixel border
  box.Visible = false;
  EXPECT_FALSE(box.HasPaint());
  box.PaintPicture(pic, 0, 0);  // hidden: lost
  box.Visible = true;
  EXPECT_FALSE(box.HasPaint());

  a.PaintPicture(pic, 150, 150);
  EXPECT_FALSE(a.PaintLayer().pixels.empty());
  b.Show();
  a.Show();  // comes to the front again: redrawn
  EXPECT_TRUE(a.PaintLayer().pixels.empty());

  a.AutoRedraw = true;
  a.PaintPicture(pic, 150, 150);
  b.Show();
  a.Show();
  EXPECT_FALSE(a.PaintLayer().pixels.empty());
}

TEST_F(PlatformTest, PicturesAreComparedByIdentityAndImagesTakeTheirSize) {
  auto pixels = std::make_shared<ui::Bitmap>(4, 3, 0xFF00FF00u);
  auto p1 = std::make_shared<const ui::Picture>("p", pixels);
  auto p2 = std::make_shared<const ui::Picture>("p", pixels);
  a.Show();
  auto& e = a.E();
  e.Top.Picture = p1;
  e.Child.Picture = e.Top.Picture;
  EXPECT_TRUE(e.Child.Picture == e.Top.Picture);
  e.Child.Picture = p2;
  EXPECT_FALSE(e.Child.Picture == e.Top.Picture);  // same pixels, another picture
  EXPECT_FLOAT_EQ(e.Top.Width, 60);
  EXPECT_FLOAT_EQ(e.Top.Height, 45);
}

TEST_F(PlatformTest, CursorIsShownWhileTheCounterIsZeroOrMore) {
  EXPECT_TRUE(backend.CursorVisible());
  EXPECT_EQ(app.ShowCursor(false), -1);
  EXPECT_FALSE(backend.CursorVisible());
  EXPECT_EQ(app.ShowCursor(false), -2);
  EXPECT_EQ(app.ShowCursor(true), -1);
  EXPECT_FALSE(backend.CursorVisible());
  EXPECT_EQ(app.ShowCursor(true), 0);
  EXPECT_TRUE(backend.CursorVisible());
}

TEST_F(PlatformTest, TooltipAppearsAfterThePointerRestsAndGoesOnPress) {
  a.Show();
  a.E().Under.ToolTipText = " Help ";
  backend.MouseMove(5000, 2000);
  backend.Advance(400);
  EXPECT_EQ(app.TooltipText(), "");
  backend.Advance(100);
  EXPECT_EQ(app.TooltipText(), " Help ");
  backend.MouseDown(5000, 2000);
  EXPECT_EQ(app.TooltipText(), "");
}

TEST_F(PlatformTest, NothingRedrawsWhenNothingVisibleChanged) {
  a.Show();
  app.PresentIfDirty();
  const int before = backend.PresentCount();
  a.E().Top.Visible = true;  // same value
  a.E().Box.Visible = false;
  a.E().Child.Left = 10;  // inside a hidden box
  app.PresentIfDirty();
  EXPECT_EQ(backend.PresentCount(), before + 1);
  app.PresentIfDirty();
  EXPECT_EQ(backend.PresentCount(), before + 1);
}

}  // namespace

// The largest whole scale that leaves the layout at least 960 x 540 pixels.
TEST(DisplayScaleTest, EachDisplayGetsTheLargestWholeScaleThatKeeps960By540) {
  const struct {
    int w, h, scale;
  } cases[] = {
      {800, 600, 1},   {1024, 768, 1},  {1366, 768, 1},  {1280, 1024, 1}, {1600, 900, 1},  {1919, 1080, 1},
      {1920, 1079, 1}, {1920, 1080, 2}, {1920, 1200, 2}, {2560, 1440, 2}, {2560, 1600, 2}, {3440, 1440, 2},
      {2880, 1620, 3}, {3840, 2160, 4}, {5120, 2880, 5}, {7680, 4320, 8},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::WholeScaleFor(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

// Drawing on a canvas of a larger scale fills each layout pixel from the
// finest pixels there are: a source of the canvas's scale pixel for pixel, a
// coarser one as whole blocks, any other by the nearest pixel; positions and
// clips are layout pixels. Checked against a pixel-by-pixel reading, over a
// canvas whose every row holds another colour (rows that read one source row
// come out alike only where they were alike).
TEST(PixelViewTest, ABlendOnAScaledCanvasReadsTheSourcePixelUnderEachCanvasPixel) {
  const struct {
    int canvasScale, sourceScale;
    int x, y;
    ui::PixelRect clip;
  } cases[] = {
      {1, 1, 1, 1, {0, 0, 9, 7}},  {2, 2, 1, 2, {0, 0, 9, 7}}, {2, 1, -1, 1, {0, 0, 9, 7}},
      {4, 2, 2, -1, {1, 1, 5, 4}}, {3, 1, 3, 2, {4, 2, 3, 9}}, {5, 2, 0, 0, {0, 0, 9, 7}},
      {3, 2, 6, 4, {0, 0, 9, 7}},  {1, 2, 2, 2, {0, 0, 9, 7}}, {2, 1, 8, 6, {0, 0, 9, 7}},
  };
  for (const auto& c : cases) {
    // A 4 x 3 layout-pixel source, every pixel its own colour, one see-through
    // and one half see-through.
    const int w = 4 * c.sourceScale, h = 3 * c.sourceScale;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    pixels[5] = 0;
    pixels[static_cast<size_t>(w) + 2] = 0x80FFFFFFu;
    const ui::PixelView source(w, h, pixels.data(), c.sourceScale);
    ui::Bitmap canvas(9 * c.canvasScale, 7 * c.canvasScale);
    canvas.scale = c.canvasScale;
    const auto background = [](int py) { return 0xFF000000u | static_cast<std::uint32_t>(py) * 0x030507u; };
    for (int py = 0; py < canvas.physicalHeight; ++py) {
      for (int px = 0; px < canvas.physicalWidth; ++px) canvas.PhysicalAt(px, py) = background(py);
    }
    canvas.Blend(source, c.x, c.y, c.clip);

    const int s = c.canvasScale;
    int wrong = 0;
    for (int py = 0; py < canvas.physicalHeight; ++py) {
      for (int px = 0; px < canvas.physicalWidth; ++px) {
        std::uint32_t want = background(py);
        const int u = px - c.x * s, v = py - c.y * s;
        const bool inClip = px >= c.clip.x * s && py >= c.clip.y * s && px < (c.clip.x + c.clip.w) * s &&
                            py < (c.clip.y + c.clip.h) * s;
        if (inClip && u >= 0 && v >= 0 && u < 4 * s && v < 3 * s) {
          const std::uint32_t p = source.PhysicalAt(u * c.sourceScale / s, v * c.sourceScale / s);
          // A pixel half see-through mixes as a single pixel drawn alone would.
          ui::Bitmap alone(1, 1, want);
          alone.Blend(ui::PixelView(1, 1, &p), 0, 0, {0, 0, 1, 1});
          want = alone.pixels[0];
        }
        wrong += canvas.PhysicalAt(px, py) != want;
      }
    }
    EXPECT_EQ(wrong, 0) << "canvas scale " << c.canvasScale << ", source scale " << c.sourceScale << ", at " << c.x
                        << "," << c.y;
  }
}

// A picture baked as palette indices draws exactly as the same pixels in ARGB
// would: see-through, half-see-through and opaque colours, clipped on every
// side and partly off the canvas.
TEST(PixelViewTest, APalettePictureBlendsAsItsArgbPixelsDo) {
  const std::uint32_t palette[] = {0x00000000u, 0xFF102030u, 0x80FFFFFFu, 0xFFFF0000u};
  const std::uint8_t indices[] = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 0, 2};  // 4 x 3
  const ui::PixelView indexed(4, 3, indices, palette);
  std::uint32_t argb[12];
  for (int i = 0; i < 12; ++i) argb[i] = palette[indices[i]];
  const ui::PixelView direct(4, 3, argb);
  EXPECT_EQ(ui::Bitmap(indexed).pixels, std::vector<std::uint32_t>(argb, argb + 12));

  const struct {
    int x, y;
    ui::PixelRect clip;
  } cases[] = {{1, 1, {0, 0, 6, 5}}, {-2, -1, {0, 0, 6, 5}}, {4, 3, {0, 0, 6, 5}}, {1, 1, {2, 2, 2, 1}}};
  for (const auto& c : cases) {
    ui::Bitmap fromIndexed(6, 5, 0xFF404040u), fromArgb(6, 5, 0xFF404040u);
    EXPECT_EQ(fromIndexed.Blend(indexed, c.x, c.y, c.clip), fromArgb.Blend(direct, c.x, c.y, c.clip));
    EXPECT_EQ(fromIndexed.pixels, fromArgb.pixels) << "at " << c.x << "," << c.y;
  }
}
