// Texts that stand at fixed places of a screen: each with its row and column, written
// in the colours in use. A screen drawn from a table of them reads as the screen looks.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/screen_buffer.h"

namespace meridox {

struct PlacedText {
  int row;
  int column;
  std::string_view text;
};

inline void writePlaced(ScreenBuffer& screen, const PlacedText& placed) {
  screen.locate(placed.row, placed.column);
  screen.write(placed.text);
}

inline void writePlaced(ScreenBuffer& screen, std::span<const PlacedText> texts) {
  for (const PlacedText& placed : texts) writePlaced(screen, placed);
}

inline void writePlaced(ScreenBuffer& screen, std::initializer_list<PlacedText> texts) {
  for (const PlacedText& placed : texts) writePlaced(screen, placed);
}

// Where a field or an answer stands.
struct ScreenPlace {
  int row;
  int column;
};

inline void locate(ScreenBuffer& screen, ScreenPlace place) {
  screen.locate(place.row, place.column);
}

}  // namespace meridox
