// Whole screens compared with golden files in tests/config/golden: the rows as UTF-8
// glyphs, trailing blanks removed, one line each.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "support/test_platform.h"

namespace meridox::test {

// Converts the CP437 bytes of a screen to UTF-8 glyph by glyph and reads stored text back byte for
// byte, so that the two strings can be compared directly.
inline std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes reach up to U+FFFF. The double line U+2550 becomes E2 95 90.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

inline std::string screenGlyphs(const TestPlatform& tp) {
  std::string text;
  for (int r = 1; r <= ScreenBuffer::kRows; ++r) {
    std::string row = tp.row(r);
    for (char byte : row) text += utf8(cp437::toUnicode(static_cast<uint8_t>(byte)));
    text += '\n';
  }
  return text;
}

inline std::string goldenScreen(const std::string& name) {
  // A name that can't be opened gives an empty string, which no screen equals, since screenGlyphs
  // ends every row with a newline.
  std::ifstream in(std::string(MERIDOX_SOURCE_DIR) + "/tests/config/golden/" + name,
                   std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace meridox::test
