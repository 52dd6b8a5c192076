// The mascot and the result banner on the main screen: who the banner names,
// the faces and the cheer while cheering or teasing, and the paint that a
// hidden panel drops.

#include <set>
#include <string>
#include <vector>

#include "media/sounds.h"
#include "platform/ui/geometry.h"
#include "tests/unit/board_scenario.h"

namespace {

namespace sounds = media::sounds;

using Clips = std::vector<int>;

class MascotTest : public BoardScenario {
 protected:
  using BoardScenario::BoardScenario;

  void TwoPlayers() { ClickOn(Main().Image20); }

  // The face the mascot shows, by the holder it was copied from.
  std::string Face() {
    auto& e = Main();
    const ui::PictureRef& face = e.Image15.Picture;
    if (!face) return "none";
    if (face == e.rboy1(1).Picture) return "smile";
    if (face == e.Image1(18).Picture) return "smile (panel)";
    if (face == e.rboy2(2).Picture) return "laugh";
    if (face == e.Image4.Picture) return "tongue";
    return "?";
  }

  // The faces seen after each of `ticks` steps of `ms`.
  std::vector<std::string> Faces(int ticks, int ms) {
    std::vector<std::string> seen;
    for (int i = 0; i < ticks; ++i) {
      backend.Advance(ms);
      seen.push_back(Face());
    }
    return seen;
  }

  // Expects `ticks` steps of `ms` to alternate the smiling face and `other`,
  // starting from the phase that MascotBlink holds now.
  void ExpectBlink(const std::string& other, int ticks, int ms) {
    std::vector<std::string> expected;
    bool smile = forms.form111.MascotBlink == 0;
    for (int i = 0; i < ticks; ++i, smile = !smile) expected.push_back(smile ? "smile" : other);
    EXPECT_EQ(Faces(ticks, ms), expected);
  }

  // The banner frame painted last into the result panel, recognised by its
  // pixels; "" when the panel holds no paint.
  std::string Banner() {
    auto& e = Main();
    const ui::Bitmap& layer = e.rboy(0).PaintLayer();
    if (layer.pixels.empty()) return "";
    auto& store = forms.form1.E();
    const std::pair<const char*, ui::PictureRef> frames[] = {{"YOU WIN light", e.Image3.Picture},
                                                             {"YOU WIN dark", e.Image16.Picture},
                                                             {"YOU LOSE light", store.Image2.Picture},
                                                             {"YOU LOSE dark", store.Image3.Picture}};
    for (const auto& [name, picture] : frames) {
      if (picture && Shows(layer, picture->Pixels(), ui::TwipsToPixels(170))) return name;
    }
    return "?";
  }

  // The two shades of a banner in the order the flash shows them next.
  std::vector<std::string> NextFrames(const std::string& banner) {
    const bool light = forms.form111.BannerBlink == 0;
    return {banner + (light ? " light" : " dark"), banner + (light ? " dark" : " light")};
  }

  bool MascotAboveCrosses() { return Main().Image15.Left == CrossesPlace(); }
  bool MascotAboveNoughts() { return Main().Image15.Left == NoughtsPlace(); }

 private:
  // Every opaque pixel of `frame`, painted at (x, 0), is on top in `layer`.
  static bool Shows(const ui::Bitmap& layer, const ui::PixelView& frame, int x) {
    for (int fy = 0; fy < frame.physicalHeight && fy < layer.physicalHeight; ++fy) {
      for (int fx = 0; fx < frame.physicalWidth && x + fx < layer.physicalWidth; ++fx) {
        const std::uint32_t pixel = frame.PhysicalAt(fx, fy);
        if ((pixel >> 24) != 0 && layer.PhysicalAt(x + fx, fy) != pixel) return false;
      }
    }
    return true;
  }
};

// --- who the banner names -----------------------------------------------------

struct Ending {
  const char* name;
  bool twoPlayers;
  const char* script;
  bool aboveCrosses;
  const char* banner;
};

void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

class MascotEndingTest : public MascotTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(MascotEndingTest, StandsAboveTheWinnerAndFlashesTheBanner) {
  const Ending& ending = GetParam();
  StartGame();
  if (ending.twoPlayers) TwoPlayers();
  Play(ending.script);

  auto& e = Main();
  ASSERT_TRUE(e.rboy(0).Visible);
  // 1024 pixels put the demo screen at 6772.5 twips: the mascot's place is
  // on a half twip, and must read back exactly for the banner to find it.
  ASSERT_EQ(e.Picture1.Left.get(), 6772.5f);
  EXPECT_TRUE(e.Image15.Visible);
  EXPECT_FALSE(e.Image5.Visible);
  EXPECT_EQ(MascotAboveCrosses(), ending.aboveCrosses);
  EXPECT_EQ(MascotAboveNoughts(), !ending.aboveCrosses);

  // The first frame comes within one banner tick, then the shades alternate,
  // also once the mascot teases.
  const std::vector<std::string> shades = NextFrames(ending.banner);
  backend.Advance(200);
  EXPECT_EQ(Banner(), shades[0]);
  backend.Advance(200);
  EXPECT_EQ(Banner(), shades[1]);
  ClickOn(e.Image1(9));  // a played cell: the mascot teases
  backend.Advance(200);
  EXPECT_EQ(Banner(), shades[0]);
  backend.Advance(200);
  EXPECT_EQ(Banner(), shades[1]);
}

INSTANTIATE_TEST_SUITE_P(Endings, MascotEndingTest,
                         ::testing::Values(
                             // Easy: nought 5, nought 3, nought 4 blocks 1-4-7, and 7-8-9 is open.
                             Ending{"OnePlayerCrossesWin", false, "X1 w X9 w X7 w X8", true, "YOU WIN"},
                             // Easy: nought 5, nought 3 blocks 1-2-3, then 3-5-7 wins.
                             Ending{"ComputerWins", false, "X1 w X2 w X4 w", false, "YOU LOSE"},
                             // The player puts down the noughts during the computer's waits.
                             Ending{"OnePlayerOwnNoughtsWin", false, "X1 O4 w X2 O5 w X9 O6", false, "YOU LOSE"},
                             Ending{"TwoPlayersCrossesWin", true, "X1 O4 X2 O5 X3", true, "YOU WIN"},
                             Ending{"TwoPlayersNoughtsWin", true, "X1 O4 X2 O5 X9 O6", false, "YOU WIN"}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// --- the banner while the panel is hidden --------------------------------------

TEST_F(MascotTest, BannerTicksFromTheFirstMoveButAHiddenPanelKeepsNoPaint) {
  StartGame();
  TwoPlayers();
  const std::int16_t phase = forms.form111.BannerBlink;
  backend.Advance(1000);
  EXPECT_EQ(forms.form111.BannerBlink, phase) << "the mascot's design place is neither banner place";

  Play("X1");  // the mascot moves above the crosses board, still hidden
  backend.Advance(200);
  EXPECT_NE(forms.form111.BannerBlink, phase);
  backend.Advance(200);
  EXPECT_EQ(forms.form111.BannerBlink, phase);
  EXPECT_EQ(Banner(), "");
  EXPECT_FALSE(Main().rboy(0).Visible);

  Play("O4 X2 O5 X3");
  const std::vector<std::string> shades = NextFrames("YOU WIN");
  backend.Advance(200);
  EXPECT_EQ(Banner(), shades[0]);
}

// On a display 411 pixels wide the design place of the mascot, 4800 twips, is
// exactly the place above the crosses board, so YOU WIN flashes from load.
class MascotNarrowDisplayTest : public MascotTest {
 protected:
  MascotNarrowDisplayTest() : MascotTest(411, 600) {}
};

TEST_F(MascotNarrowDisplayTest, DesignPlaceMatchingTheCrossesPlaceFlashesBeforeAnyMove) {
  StartGame();
  ASSERT_EQ(Main().Image15.Left, 4800.0f);
  ASSERT_TRUE(MascotAboveCrosses());
  const std::int16_t phase = forms.form111.BannerBlink;
  backend.Advance(200);
  EXPECT_NE(forms.form111.BannerBlink, phase);
  backend.Advance(200);
  EXPECT_EQ(forms.form111.BannerBlink, phase);
}

// --- faces, timers and the cheer ------------------------------------------------

TEST_F(MascotTest, MarkClickDuringPlayTeasesUnseenUntilTheGameEnds) {
  StartGame();
  TwoPlayers();
  Play("X1 O4");
  ClearClips();
  ClickOn(Main().Image1(9));  // cell 1 on the crosses board, taken
  EXPECT_EQ(ClipIds(), Clips{sounds::kRefused});
  EXPECT_EQ(Face(), "tongue");
  EXPECT_EQ(Timers(), "--34-");  // teasing
  EXPECT_FALSE(Main().Image15.Visible);
  ExpectBlink("tongue", 2, 200);

  ClearClips();
  Play("X2 O5 X3");
  EXPECT_EQ(Timers(), "12-4-");  // cheering
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kMark, sounds::kMark, sounds::kCheer}));
}

TEST_F(MascotTest, CheeringTeasingAndCheeringAgain) {
  StartGame();
  TwoPlayers();
  Play("X1 O4 X2 O5");
  ClearClips();
  Play("X3");

  // Cheering: smiling and laughing every 70 ms, the cheer every second.
  EXPECT_EQ(Timers(), "12-4-");  // cheering
  ExpectBlink("laugh", 4, 70);
  ClearClips();
  backend.Advance(1000);
  EXPECT_EQ(ClipIds(), Clips{sounds::kCheer});

  // A played cell: sound 61 once, tongue first, then silence.
  ClearClips();
  ClickOn(Main().Image1(0));  // the noughts board's cell 1, taken by the cross
  EXPECT_EQ(Face(), "tongue");
  EXPECT_EQ(Timers(), "--34-");  // teasing
  ExpectBlink("tongue", 3, 200);
  backend.Advance(2000);
  EXPECT_EQ(ClipIds(), Clips{sounds::kRefused});

  // The mascot: the panel's smiling face first, cheering with its cheer.
  ClearClips();
  ClickOn(Main().Image15);
  EXPECT_EQ(Face(), "smile (panel)");
  EXPECT_EQ(Timers(), "12-4-");  // cheering
  EXPECT_EQ(ClipIds(), Clips{sounds::kCheer});
  ExpectBlink("laugh", 2, 70);

  // A free cell is a refused move: sound 61, the smiling face first, teasing.
  ClearClips();
  ClickOn(Main().ImgAnnTool(7));
  EXPECT_EQ(ClipIds(), Clips{sounds::kRefused});
  EXPECT_EQ(Face(), "smile");
  EXPECT_EQ(Timers(), "--34-");  // teasing
  ExpectBlink("tongue", 2, 200);
}

// A key waiting while a click starts its sound runs inside that start: the
// mark click's changes come after its sound, the mascot click's before.
TEST_F(MascotTest, TeaseHandledInsideAClickSoundLandsOnTheRightSide) {
  StartGame();
  TwoPlayers();
  Play("X1 O4 X2 O5 X3");
  auto clickWithKeypad0Waiting = [&](const ui::Element& target) {
    ClearClips();
    PressOn(target);
    backend.QueueMouse(ui::InputEvent::Kind::MouseUp, CentreX(target), CentreY(target));
    backend.QueueKey(ui::InputEvent::Kind::KeyUp, 96);
    backend.Pump();
  };

  clickWithKeypad0Waiting(Main().Image1(9));
  EXPECT_EQ(ClipIds(), (Clips{sounds::kRefused, sounds::kRefused}));
  EXPECT_EQ(Face(), "tongue");
  EXPECT_EQ(Timers(), "--34-");  // teasing

  clickWithKeypad0Waiting(Main().Image15);
  EXPECT_EQ(ClipIds(), (Clips{sounds::kCheer, sounds::kRefused}));
  EXPECT_EQ(Face(), "smile");
  EXPECT_EQ(Timers(), "--34-");  // teasing
}

TEST_F(MascotTest, ComingBackFromTheExitScreenCheersAgain) {
  StartGame();
  TwoPlayers();
  Play("X1 O4 X2 O5 X3");
  ClickOn(Main().Image1(0));     // teasing
  EXPECT_EQ(Timers(), "--34-");  // teasing

  backend.KeyPress(27);  // Esc: REALLY?
  ASSERT_TRUE(forms.form3.IsShown());
  ClearClips();
  backend.KeyPress(39);  // Right: NO
  backend.KeyPress(13);  // Enter: back to the game
  ASSERT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_EQ(Timers(), "12-4-");  // cheering
  EXPECT_EQ(ClipIds().back(), sounds::kCheer);
}

TEST_F(MascotTest, PressingNewGameSilencesTheCheerButTheFacesBlinkOn) {
  StartGame();
  TwoPlayers();
  Play("X1 O4 X2 O5 X3");
  ClearClips();
  PressOn(Main().Image6);
  EXPECT_EQ(Timers(), "1--4-");
  backend.Advance(1500);
  EXPECT_EQ(ClipIds(), Clips{});
  ExpectBlink("laugh", 2, 70);

  ReleaseOn(Main().Image6);
  EXPECT_EQ(app.ActiveScreen(), &forms.form1);
  EXPECT_EQ(ClipIds(), Clips{sounds::kWait});
}

// Both blinks keep their phase from one game to the next: the faces go on
// from the last face of the game before, and the banner from its last
// frame, also through the second in which the main screen, behind the WAIT
// screen, flashes five frames unseen. The games show different numbers of
// frames, so that the phases they hand on differ.
TEST_F(MascotTest, BlinkPhasesCarryOverToTheNextGame) {
  StartGame();
  TwoPlayers();
  const auto otherFace = [](const std::string& face) { return face == "smile" ? "laugh" : "smile"; };
  const auto flipped = [](const std::string& frame, int times) {
    return (frame == "YOU WIN light") == (times % 2 == 0) ? "YOU WIN light" : "YOU WIN dark";
  };
  // The next frame after `now`, within one banner tick.
  const auto nextFrame = [this](const std::string& now) {
    std::string frame = Banner();
    for (int ms = 0; frame == now && ms < 200; ++ms) {
      backend.Advance(1);
      frame = Banner();
    }
    return frame;
  };
  std::string lastFace, lastFrame;
  std::set<std::string> firstFaces, firstFrames;
  for (int frames : {1, 2, 3, 4, 1}) {
    SCOPED_TRACE(testing::Message() << "a game that shows " << frames << " frames");
    ASSERT_EQ(app.ActiveScreen(), &forms.form111);
    Play("X1 O4 X2 O5 X3");  // at one instant: no banner frame between the first cross and the end
    ASSERT_TRUE(Main().rboy(0).Visible);
    backend.Advance(70);
    const std::string face = Face();
    const std::string frame = nextFrame("");
    if (lastFace.empty()) {
      EXPECT_EQ(face, "smile") << "the program starts with the smiling face";
      EXPECT_EQ(frame, "YOU WIN light") << "and with the light banner";
    } else {
      EXPECT_EQ(face, otherFace(lastFace));
      EXPECT_EQ(frame, flipped(lastFrame, 5 + 1));
    }
    firstFaces.insert(face);
    firstFrames.insert(frame);

    lastFrame = frame;
    for (int shown = 1; shown < frames; ++shown) lastFrame = nextFrame(lastFrame);
    backend.Advance(100);  // between two frames
    backend.KeyPress(13);  // a new game: the faces blink on in silence until the main screen closes
    while (forms.form111.IsLoaded()) {
      lastFace = Face();
      backend.Advance(1);
    }
    backend.Advance(1500);  // and it comes back freshly loaded
  }
  EXPECT_EQ(firstFaces, (std::set<std::string>{"laugh", "smile"}));
  EXPECT_EQ(firstFrames, (std::set<std::string>{"YOU WIN dark", "YOU WIN light"}));
}

}  // namespace
