/*
 * Identifies each started clip by comparing its bytes with the sound resources, in start order.
 */
#include "tests/unit/game_fixture.h"

#include <algorithm>

#include "media/resources.h"

std::vector<int> GameFixture::ClipIds() const {
  std::vector<int> ids;
  for (const auto& clip : backend.Clips()) {
    int id = 0;
    for (int candidate : {61, 64, 67, 70, 72, 73, 74, 75, 76}) {
      auto bytes = media::FindResource(candidate, "ATM_SOUND");
      // Without the empty check, a resource with no bytes would match an empty clip, which should
      // stay 0.
      if (!bytes.empty() && std::equal(bytes.begin(), bytes.end(), clip.bytes.begin(), clip.bytes.end())) {
        id = candidate;
        break;
      }
    }
    ids.push_back(id);
  }
  return ids;
}
