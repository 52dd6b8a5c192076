/*
 * Plays a whole game without a window: the screens run on a headless backend whose clock is moved
 * by hand. Start the game first, then send mouse events aimed at an element's centre. Input goes
 * in through the backend, and the started clips are read back from it.
 */
#include "game_fixture.h"

#include <algorithm>

#include "media/resources.h"

GameFixture::GameFixture(int widthPixels, int heightPixels)
    : backend(widthPixels, heightPixels), app(backend), forms(app) {
  backend.Attach(app);
}

void GameFixture::StartGame() {
  forms.Start();
  backend.Advance(2500);
}

float GameFixture::CentreX(const ui::Element& e) { return e.ScreenLeft() + e.Width / 2; }
float GameFixture::CentreY(const ui::Element& e) { return e.ScreenTop() + e.Height / 2; }

void GameFixture::ClickOn(const ui::Element& e, int button) {
  const float x = CentreX(e), y = CentreY(e);
  backend.MouseDown(x, y, button);
  backend.MouseUp(x, y, button);
}

void GameFixture::PressOn(const ui::Element& e, int button) { backend.MouseDown(CentreX(e), CentreY(e), button); }
void GameFixture::ReleaseOn(const ui::Element& e, int button) { backend.MouseUp(CentreX(e), CentreY(e), button); }
void GameFixture::MoveOver(const ui::Element& e) { backend.MouseMove(CentreX(e), CentreY(e)); }

std::vector<int> GameFixture::ClipIds() const {
  std::vector<int> ids;
  for (const auto& clip : backend.Clips()) {
    int id = 0;
    for (int candidate : {61, 64, 67, 70, 72, 73, 74, 75, 76}) {
      auto bytes = media::FindResource(candidate, "ATM_SOUND");
      // With both end iterators given, the lengths must match too, so a clip that merely begins
      // with a resource's bytes keeps id 0.
      if (!bytes.empty() && std::equal(bytes.begin(), bytes.end(), clip.bytes.begin(), clip.bytes.end())) {
        id = candidate;
        break;
      }
    }
    ids.push_back(id);
  }
  return ids;
}
