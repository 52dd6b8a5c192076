#include "media/kong5.h"

#include "media/resources.h"
#include "platform/ui/app.h"
#include "platform/ui/screen.h"

namespace media {

void Kong5::PlaySoundResource(std::int16_t id) { Play(id, nullptr); }

void Kong5::Play(std::int16_t id, const ui::Screen* screen) {
  const auto bytes = FindResource(id, "ATM_SOUND");
  std::vector<std::uint8_t> next(bytes.begin(), bytes.end());
  // The platform plays from the buffer; the old bytes go only once the new
  // clip has been started (and with that, the old one stopped).
  std::swap(clipBuffer_, next);
  app_.PlayWave(clipBuffer_);
  if (listener_) listener_(id, screen);
  next.clear();
  next.shrink_to_fit();
  app_.DoEvents();
}

bool Kong5::PlaySoundResource(std::int16_t id, const ui::Screen& screen) {
  const auto serial = screen.LoadSerial();
  Play(id, &screen);
  return screen.IsLoaded() && screen.LoadSerial() == serial;
}

}  // namespace media
