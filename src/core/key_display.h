// How the key screens draw a stored key string: every byte becomes a glyph in a
// cell, so a carriage return or a Ctrl-L in a string never moves or clears the screen.
#pragma once

#include <string_view>

#include "core/context.h"

namespace meridox {

// The colours of the cells of one key string.
struct KeyCellColours {
  int foreground;
  int background;
  int controlBackground;  // control bytes are drawn in the highlight colour on this
};

// Draws `cells` cells at the cursor: byte n of the string, or a blank past its end. A
// byte of 32 or above is its own glyph, 13 is the C/R substitute, any other control
// byte the glyph 64 higher in the highlight colour. The cursor ends after the cells.
void drawKeyCells(Context& ctx, std::string_view text, int cells, KeyCellColours colours);

}  // namespace meridox
