#pragma once
// UTF-8, the encoding of the game's texts, read and written: the text code
// reads each text into characters, tools/fontbake reads its list of
// characters and shapes each one it bakes from its UTF-8, and the tests find
// a baked character in the texts by it. Header only, since fontbake runs
// before the platform library that carries its output can be built.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// What a malformed or cut sequence reads as: one character that no face has.
inline constexpr char32_t kMalformedUtf8 = 0xFFFF;

inline std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> codes;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    int extra = -1;
    if (lead < 0x80) {
      extra = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
    }
    char32_t code = extra > 0 ? lead & (0x3F >> extra) : lead;
    int read = 0;
    while (read < extra && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
      code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
      ++read;
    }
    codes.push_back(read == extra ? code : kMalformedUtf8);
  }
  return codes;
}

}  // namespace ui
