#pragma once
// The picture catalogue: the design-time picture of each screen element.
// Every call makes a new picture object (each load of a screen creates its
// stored pictures anew); all of them draw from the pixels baked into the
// program at build time.

#include <string_view>

#include "platform/ui/picture.h"

namespace media {

// The picture stored with `element` of `screen`, for example
// LoadPicture("Form111", "Image5") or LoadPicture("Form111", "rboy1(1)").
// Null if the catalogue has no such picture.
ui::PictureRef LoadPicture(std::string_view screen, std::string_view element);

}  // namespace media
