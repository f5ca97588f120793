// Whole screens compared with small golden files beside this file: the 25 rows as
// UTF-8 text (the code page 437 glyphs), trailing blanks removed. Run the tests with
// MERIDOX_UPDATE_GOLDEN=1 to write the files afresh after an intended change.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "platform/screen_buffer.h"

namespace meridox::test {

inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The screen as text: one line a row, glyphs as Unicode.
inline std::string screenPicture(const ScreenBuffer& screen) {
  std::string picture;
  for (int r = 1; r <= ScreenBuffer::kRows; ++r) {
    std::string row;
    for (int c = 1; c <= ScreenBuffer::kColumns; ++c)
      appendUtf8(row, cp437::toUnicode(screen.codeAt(r, c)));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    picture += row + "\n";
  }
  return picture;
}

// The picture against tests/golden/FILE (written anew with MERIDOX_UPDATE_GOLDEN=1);
// what names the picture in the failure.
inline testing::AssertionResult matchesGoldenFile(const std::string& picture,
                                                  const std::string& file,
                                                  const std::string& what) {
  const std::string path = std::string(MERIDOX_SOURCE_DIR) + "/tests/golden/" + file;
  if (const char* update = std::getenv("MERIDOX_UPDATE_GOLDEN"); update && *update == '1') {
    std::ofstream(path, std::ios::binary) << picture;
    return testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return testing::AssertionFailure() << "no golden file " << path;
  std::stringstream golden;
  golden << in.rdbuf();
  if (golden.str() == picture) return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << " differs from " << path << ":\n" << picture;
}

inline testing::AssertionResult matchesGolden(const ScreenBuffer& screen, const std::string& name) {
  return matchesGoldenFile(screenPicture(screen), name + ".txt", "the screen");
}

}  // namespace meridox::test
