// One cell of the text screen: a code page 437 character and its colours.
#pragma once

#include <cstdint>

namespace meridox {

struct Cell {
  uint8_t code = ' ';
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool operator==(const Cell&) const = default;
};

}  // namespace meridox
