#include "media/kong5.h"

#include "media/resources.h"
#include "platform/ui/app.h"
#include "platform/ui/screen.h"

namespace media {

void Kong5::PlaySoundResource(std::int16_t id) { Play(id, nullptr); }

void Kong5::Play(std::int16_t id, const ui::Screen* screen) {
  // The built-in image itself: the platform reads it only during the call.
  app_.PlayWave(FindResource(id, "ATM_SOUND"));
  if (listener_) listener_(id, screen);
  app_.DoEvents();
}

bool Kong5::PlaySoundResource(std::int16_t id, const ui::Screen& screen) {
  const auto serial = screen.LoadSerial();
  Play(id, &screen);
  return screen.IsLoaded() && screen.LoadSerial() == serial;
}

}  // namespace media
