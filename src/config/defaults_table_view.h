// The 29 defaults as the set-defaults screen shows them: where each entry sits, how
// a stored value is drawn (as glyphs, never acted on) and how much may be typed.
#pragma once

#include <string>
#include <string_view>

#include "config/parameter_table.h"
#include "core/context.h"

namespace meridox {

struct EntryPlace {
  int row;
  int column;       // where the name starts
  int valueColumn;  // 16 to its right
  int fieldWidth;   // blanks pad the drawn value to this many cells
  int lastColumn;   // a longer value is cut at this column
  int inputEnd;     // the farthest column an answer typed after the value reaches
};

// Entries 1 to 15 in the left column (rows 5 to 19), 16 to 29 in the right (rows 5
// to 18).
EntryPlace entryPlace(int entry);
// The most characters value entry takes for an entry. The line speed takes seven, so
// every speed up to 4000000 can be typed.
int entryInputLimit(int entry);

// Draws a stored value at the cursor and returns the cells it took: "''" for an empty
// value, "0" for the single byte 0, the first byte as the letter 64 higher in the
// highlight colour when the value begins with a control byte, otherwise the value
// itself with any control byte in it drawn the same way. At most maxCells are drawn.
int drawValue(Context& ctx, std::string_view value, int maxCells);
// Draws text at the cursor as glyphs, control bytes as the letter 64 higher in the
// highlight colour; at most maxCells.
int drawGlyphs(Context& ctx, std::string_view text, int maxCells);

// The cells drawValue takes for a value.
int valueCells(std::string_view value, int maxCells);

// Every name and value at its place, the cursor hidden while drawing.
void drawDefaultsTable(Context& ctx);
// One entry's name and value at its place, the rest of its field blank.
void drawEntry(Context& ctx, int entry);
// Whether the longest answer typed one blank after the value as drawn would run past
// the entry's input end: the value is then too long to be typed after, and its field
// is cleared (clearEntryField) for the answer to be typed at the value column.
bool answerOverValue(const ParameterTable& table, int entry);
void clearEntryField(Context& ctx, int entry);
// Where value entry starts for an entry: one blank after the value as drawn, or the
// value column when the answer would run over the value (see answerOverValue).
int entryInputColumn(const ParameterTable& table, int entry);

}  // namespace meridox
