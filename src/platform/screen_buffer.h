// The 25x80 text screen the program writes to and reads back: cells of a code page
// 437 character and its colours, the cursor, and the console's handling of the few
// control characters it acts on. Pure logic, shared by the real and the test console.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cell.h"
#include "platform/scrollback.h"

namespace meridox {

class ScreenBuffer {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  ScreenBuffer();

  // Blanks every cell in the current colours; the cursor goes to row 1, column 1.
  void clear();
  // Blanks rows 1 to 24, keeping the status line on row 25; the cursor goes home.
  void clearAboveStatusLine();
  void setColours(int foreground, int background);
  void setBorder(int colour) { border_ = colour; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }

  // Rows and columns count from 1; out-of-range values are clamped.
  void locate(int row, int column);
  int row() const { return row_; }
  int column() const { return column_; }
  void showCursor(bool visible) { cursorVisible_ = visible; }
  bool cursorVisible() const { return cursorVisible_; }

  // Writes text at the cursor. 7 beeps, 12 clears rows 1 to 24, 13 is a line end,
  // 28 and 29 move the cursor right and left; every other byte is shown as its glyph.
  // The cursor wraps to the next row after column 80; a line end on row 24 (or 25)
  // scrolls rows 1 to 24 up. Row 25 never scrolls.
  void write(std::string_view text);
  void put(uint8_t byte);
  // Text followed by a line end.
  void writeLine(std::string_view text = {});
  // Stores a glyph at the cursor without acting on control codes, then advances.
  void putGlyph(uint8_t code);
  // Moves the cursor right to the given column of the current row (no move back).
  void tab(int column);

  // Sets one cell as it is; the cursor stays. For views drawn cell by cell.
  void setCell(int row, int column, const Cell& cell);
  const Cell& cell(int row, int column) const {
    row = std::clamp(row, 1, kRows);
    column = std::clamp(column, 1, kColumns);
    return cells_[(row - 1) * kColumns + (column - 1)];
  }
  uint8_t codeAt(int row, int column) const { return cell(row, column).code; }
  // The codes of a row as a byte string of 80 characters.
  std::string rowText(int row) const;

  // Every scroll of the terminal's rows goes through here: rows top to bottom move up
  // one, the bottom one is blanked, and a row leaving from row 1 is kept in the
  // scrollback. The dumb terminal scrolls rows 1 to 24 at a line end on row 24.
  void scrollRowsUp(int top = 1, int bottom = kRows - 1);
  // The rows that scrolled off row 1.
  const Scrollback& scrollback() const { return scrollback_; }

  // Every row is drawn again at the next present().
  void markAllDirty() { dirty_ = (1u << kRows) - 1; }

  // The 80 cells of a row for writing in place; the row is marked for drawing.
  Cell* writableRow(int row) {
    markDirty(row);
    return &at(row, 1);
  }
  // Rows 1 to 24 as they stand, and put back whole (the cursor is not part of them).
  using UpperRows = std::array<Cell, (kRows - 1) * kColumns>;
  UpperRows upperRows() const;
  void restoreUpperRows(const UpperRows& rows);

  // Beeps requested since the last call.
  int takeBeeps();

  // Rows written since the last takeDirtyRows(), bit r-1 for row r.
  uint32_t takeDirtyRows();
  uint32_t dirtyRows() const { return dirty_; }

 private:
  void lineEnd();
  Cell& at(int row, int column);
  void markDirty(int row) { dirty_ |= 1u << (row - 1); }

  std::array<Cell, kRows * kColumns> cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  bool cursorVisible_ = true;
  int beeps_ = 0;
  uint32_t dirty_ = (1u << kRows) - 1;
  Scrollback scrollback_;
};

}  // namespace meridox
