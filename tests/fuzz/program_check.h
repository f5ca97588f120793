// Checks on the program as a fuzz target leaves it: the screen stays 25 by 80 with the
// cursor on it.
#pragma once

#include "fuzz_check.h"
#include "platform/screen_buffer.h"

namespace meridox::fuzz {

inline void checkCursor(const ScreenBuffer& screen) {
  FUZZ_CHECK(screen.row() >= 1 && screen.row() <= ScreenBuffer::kRows);
  FUZZ_CHECK(screen.column() >= 1 && screen.column() <= ScreenBuffer::kColumns);
}

inline void checkScreen(const ScreenBuffer& screen) {
  checkCursor(screen);
  for (int row = 1; row <= ScreenBuffer::kRows; ++row)
    FUZZ_CHECK(screen.rowText(row).size() == ScreenBuffer::kColumns);
}

}  // namespace meridox::fuzz
