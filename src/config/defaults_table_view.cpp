/*
 * Draws the parameter table as two columns of names and values, and works out where an answer to
 * each entry is typed. entryPlace supplies the geometry that drawing, clearing and input placement
 * share. valueCells repeats the cases of drawValue without drawing, so the two must change
 * together, or the input column would no longer match the value on the screen.
 */
#include "config/defaults_table_view.h"

#include <algorithm>

namespace meridox {

namespace {

constexpr int kNameCells = 16;

// Without the cast, bytes above 127 would be negative where char is signed and would pass as
// control bytes.
bool isControl(char byte) { return static_cast<unsigned char>(byte) < 32; }

// The letter 64 higher in the highlight colour, then the colours in use before.
void drawControl(Context& ctx, char byte) {
  ScreenBuffer& screen = ctx.cells();
  int foreground = screen.foreground();
  int background = screen.background();
  screen.setColours(ctx.settings().highlight, ctx.settings().background);
  // A carriage return, 13, is drawn as 77, the letter M.
  screen.putGlyph(static_cast<uint8_t>(byte + 64));
  screen.setColours(foreground, background);
}

}  // namespace

EntryPlace entryPlace(int entry) {
  bool left = entry <= 15;
  // Entry 15 is in the left column but on row 19, below the last right-hand row, 18. Nothing
  // stands beside it, so the width limits change after 14 and the column after 15.
  int row = left ? entry + 4 : entry - 11;
  int column = left ? 1 : 32;
  int width = entry <= 14 ? 12 : 30;
  // The left column's values stop short of the right column's names; the rest may run
  // to column 79, so nothing ever wraps onto the next row.
  int lastColumn = entry <= 14 ? 31 : 79;
  int inputEnd = entry <= 14 ? 31 : ScreenBuffer::kColumns;
  return EntryPlace{row, column, column + 16, width, lastColumn, inputEnd};
}

int entryInputLimit(int entry) {
  if (entry == param::kBaudRate) return 7;
  return entry <= 15 ? 4 : 16;
}

int valueCells(std::string_view value, int maxCells) {
  if (value.empty()) return std::min(2, maxCells);
  if (value.size() == 1 && value[0] == '\0') return std::min(1, maxCells);
  // One cell however long the value is, since drawValue stops after a leading control byte.
  if (isControl(value[0])) return std::min(1, maxCells);
  return std::min(static_cast<int>(value.size()), maxCells);
}

int drawGlyphs(Context& ctx, std::string_view text, int maxCells) {
  int cells = std::min(static_cast<int>(text.size()), maxCells);
  for (int i = 0; i < cells; ++i) {
    if (isControl(text[i])) {
      drawControl(ctx, text[i]);
    } else {
      ctx.cells().putGlyph(static_cast<uint8_t>(text[i]));
    }
  }
  return cells;
}

int drawValue(Context& ctx, std::string_view value, int maxCells) {
  if (value.empty()) return drawGlyphs(ctx, "''", maxCells);
  if (value.size() == 1 && value[0] == '\0') return drawGlyphs(ctx, "0", maxCells);
  // A carriage return and line feed draw just one M, while "AT" and a carriage return go through
  // drawGlyphs and take three cells.
  if (isControl(value[0])) {
    if (maxCells < 1) return 0;
    drawControl(ctx, value[0]);
    return 1;
  }
  return drawGlyphs(ctx, value, maxCells);
}

void drawEntry(Context& ctx, int entry) {
  ScreenBuffer& screen = ctx.cells();
  const ParameterTable& table = ctx.state.parameters;
  EntryPlace place = entryPlace(entry);
  screen.locate(place.row, place.column);
  drawGlyphs(ctx, table[entry].name, kNameCells);
  screen.locate(place.row, place.valueColumn);
  // Both end columns count: entry 1 has 31 - 17 + 1 = 15 cells. "300" takes 3 of them, and the 12
  // blanks below run to column 31.
  int room = place.lastColumn - place.valueColumn + 1;
  int cells = drawValue(ctx, table.value(entry), room);
  // Blanks over the rest of the row as far as an answer typed there reaches, so a
  // table drawn again keeps nothing of what was typed.
  int blanks =
      std::max(std::min(place.fieldWidth, room), place.inputEnd - place.valueColumn + 1) - cells;
  if (blanks > 0) screen.write(std::string(blanks, ' '));
}

void drawDefaultsTable(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.showCursor(false);
  for (int entry = 1; entry <= ParameterTable::kCount; ++entry) drawEntry(ctx, entry);
  screen.showCursor(true);
}

bool answerOverValue(const ParameterTable& table, int entry) {
  EntryPlace place = entryPlace(entry);
  int room = place.lastColumn - place.valueColumn + 1;
  // The extra 1 is the blank between value and answer. For entry 1, "300" gives 17 + 3 + 1 = 21,
  // and a seven-character answer must start by column 25 to end at 31, so it fits. An
  // eight-character value gives 26 and does not.
  int after = place.valueColumn + valueCells(table.value(entry), room) + 1;
  return after > place.inputEnd - entryInputLimit(entry) + 1;
}

void clearEntryField(Context& ctx, int entry) {
  EntryPlace place = entryPlace(entry);
  ctx.cells().locate(place.row, place.valueColumn);
  // Only the screen is blanked; the table keeps its value, so entryInputColumn gives the same
  // column before and after the clearing.
  ctx.cells().write(std::string(place.inputEnd - place.valueColumn + 1, ' '));
}

int entryInputColumn(const ParameterTable& table, int entry) {
  EntryPlace place = entryPlace(entry);
  // Here the caller has to clear the field first, or the answer would be typed over the old value.
  if (answerOverValue(table, entry)) return place.valueColumn;
  int room = place.lastColumn - place.valueColumn + 1;
  return place.valueColumn + valueCells(table.value(entry), room) + 1;
}

}  // namespace meridox
