#include "media/kong5.h"

#include "media/resources.h"
#include "platform/ui/app.h"
#include "platform/ui/screen.h"

namespace media {

void Kong5::PlaySoundResource(std::int16_t id) {
  // The built-in image itself: the platform reads it only during the call.
  app_.PlayWave(FindResource(id, "ATM_SOUND"));
  app_.DoEvents();
}

bool Kong5::PlaySoundResource(std::int16_t id, const ui::Screen& screen) {
  const auto serial = screen.LoadSerial();
  PlaySoundResource(id);
  return screen.IsLoaded() && screen.LoadSerial() == serial;
}

}  // namespace media
