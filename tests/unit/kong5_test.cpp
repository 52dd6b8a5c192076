// PlaySoundResource: the clip handed over, cutting, and the yield after the start.

#include "media/kong5.h"

#include <gtest/gtest.h>

#include "media/resources.h"
#include "platform/ui/app.h"
#include "platform/ui/headless_backend.h"

namespace {

struct YieldProbe : ui::Screen {
  using ui::Screen::Screen;
  std::vector<int> keys;
  void Form_KeyDown(int key, int) override { keys.push_back(key); }
  std::unique_ptr<ui::ElementSet> CreateElements() override { return std::make_unique<ui::ElementSet>(); }
};

TEST(Kong5Test, EachCallHandsOverTheWholeClipThenYields) {
  ui::HeadlessBackend backend;
  ui::App& app = backend.app();
  YieldProbe screen(app, "Probe");
  screen.Show();
  media::Kong5 kong5(app);

  backend.QueueKey(ui::InputEvent::Kind::KeyDown, 13);  // pending while the clip starts
  kong5.PlaySoundResource(74);
  kong5.PlaySoundResource(70);  // cuts 74: the player gets the whole new image
  ASSERT_EQ(backend.Clips().size(), 2u);
  EXPECT_EQ(screen.keys, std::vector<int>{13});  // handled inside the first call's yield
  const auto clip70 = media::FindResource(70, "ATM_SOUND");
  ASSERT_FALSE(clip70.empty());
  EXPECT_TRUE(
      std::equal(clip70.begin(), clip70.end(), backend.Clips()[1].bytes.begin(), backend.Clips()[1].bytes.end()));
  EXPECT_TRUE(backend.Clips()[1].playable);
}

// A screen reader hears of each clip as it starts, before its yield runs
// what is pending, with the screen that plays it.
TEST(Kong5Test, TellsItsListenerOfEachClipBeforeTheYield) {
  ui::HeadlessBackend backend;
  ui::App& app = backend.app();
  YieldProbe screen(app, "Probe");
  screen.Show();
  media::Kong5 kong5(app);
  std::vector<std::pair<int, const ui::Screen*>> told;
  std::vector<std::size_t> keysHandled;
  kong5.WhenClipStarts([&](std::int16_t id, const ui::Screen* by) {
    told.emplace_back(id, by);
    keysHandled.push_back(screen.keys.size());
  });
  backend.QueueKey(ui::InputEvent::Kind::KeyDown, 13);
  EXPECT_TRUE(kong5.PlaySoundResource(72, screen));
  kong5.PlaySoundResource(74);
  EXPECT_EQ(told, (std::vector<std::pair<int, const ui::Screen*>>{{72, &screen}, {74, nullptr}}));
  EXPECT_EQ(keysHandled, (std::vector<std::size_t>{0, 1})) << "the key waits for the first clip's yield";
  kong5.WhenClipStarts(nullptr);
  kong5.PlaySoundResource(76);
  EXPECT_EQ(told.size(), 2u);
}

// The clip playing before is cut, and nothing takes its place: the player
// gets no bytes, and the call still yields.
TEST(Kong5Test, AnUnknownIdPlaysNothingAndReturnsNormally) {
  ui::HeadlessBackend backend;
  ui::App& app = backend.app();
  YieldProbe screen(app, "Probe");
  screen.Show();
  media::Kong5 kong5(app);
  kong5.PlaySoundResource(74);
  backend.QueueKey(ui::InputEvent::Kind::KeyDown, 13);
  kong5.PlaySoundResource(99);
  ASSERT_EQ(backend.Clips().size(), 2u) << "the clip before must be cut";
  EXPECT_TRUE(backend.Clips()[1].bytes.empty());
  EXPECT_FALSE(backend.Clips()[1].playable);
  EXPECT_EQ(screen.keys, std::vector<int>{13});
}

TEST(Kong5Test, OnlyResourcesOfTheSoundTypeAreFound) {
  EXPECT_FALSE(media::FindResource(61, "ATM_SOUND").empty());
  EXPECT_TRUE(media::FindResource(61, "WAVE").empty());
}

}  // namespace
