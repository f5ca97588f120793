// One cell of the text screen: a code page 437 character, its colours and attributes.
#pragma once

#include <cstdint>

namespace meridox {

// Attributes a cell can carry beside its colours; the dumb terminal and the dialogs
// write none.
namespace attribute {
constexpr uint8_t kUnderline = 1;
constexpr uint8_t kBlink = 2;
}  // namespace attribute

struct Cell {
  uint8_t code = ' ';
  uint8_t foreground = 7;
  uint8_t background = 0;
  uint8_t attributes = 0;
  bool operator==(const Cell&) const = default;
};

}  // namespace meridox
