// Small screen routines every dialog uses: colours, erasing a character, the message
// line written at the cursor and the status message on line 25.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/context.h"

namespace meridox {

// Colours back to foreground on background.
void setNormalColours(Context& ctx);
// Writes text in highlight on background, then normal colours again.
void writeHighlighted(Context& ctx, std::string_view text);
// Writes text in reverse video (background on foreground), then normal colours.
void writeReverse(Context& ctx, std::string_view text);
// The text cut or padded with blanks to the width.
std::string padded(std::string_view text, size_t width);
// count copies of a code page 437 character.
std::string repeated(uint8_t code, int count);
// One row of a box from the given column: the left glyph, the middle, the right glyph.
void writeBoxRow(ScreenBuffer& screen, int row, int column, uint8_t left, std::string_view middle,
                 uint8_t right);
// A line end unless the cursor is at the start of a row, so that what follows starts
// a line of its own.
void startOwnLine(Context& ctx);
// Erases the character left of the cursor: cursor left, a space, cursor left.
void localBackspace(Context& ctx);
// "<<", the text and ">>" at the cursor in the highlight colour.
void showMessage(Context& ctx, std::string_view text);
// Line 25: a triangle, then the text (cut to 78) in reverse; the cursor goes back
// where it was, and is kept in savedRow, savedColumn.
void showStatusMessage(Context& ctx, std::string_view text);
// The short text of a failure number; `otherwise` for the numbers that have none.
std::string errorText(int failureNumber, std::string_view otherwise);

}  // namespace meridox
