// The 25x80 text screen the program writes to and reads back: cells of a code page
// 437 character and its colours, the cursor, and the console's handling of the few
// control characters it acts on. Pure logic, shared by the real and the test console.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace meridox {

struct Cell {
  uint8_t code = ' ';
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool operator==(const Cell&) const = default;
};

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

  const Cell& cell(int row, int column) const;
  uint8_t codeAt(int row, int column) const { return cell(row, column).code; }
  // The codes of a row as a byte string of 80 characters.
  std::string rowText(int row) const;

  // Beeps requested since the last call.
  int takeBeeps();

  // Rows written since the last takeDirtyRows(), bit r-1 for row r.
  uint32_t takeDirtyRows();
  uint32_t dirtyRows() const { return dirty_; }

 private:
  void lineEnd();
  void scrollUp();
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
};

}  // namespace meridox
