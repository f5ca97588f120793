/*
 * Keeps the screen as one row-major array of cells and turns a byte stream into changes to it.
 * Text passes from write through put, which acts on control codes or hands the byte to putGlyph; a
 * full row or a carriage return ends in lineEnd, which may scroll. Writers set bits in a shared
 * dirty mask, which takeDirtyRows hands over and clears.
 */
#include "platform/screen_buffer.h"

#include <algorithm>

namespace meridox {

ScreenBuffer::ScreenBuffer() { clear(); }

void ScreenBuffer::clear() {
  Cell blank{' ', static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_)};
  cells_.fill(blank);
  row_ = 1;
  column_ = 1;
  // Bits 0 to 24, one for each of the 25 rows.
  dirty_ = (1u << kRows) - 1;
}

void ScreenBuffer::clearAboveStatusLine() {
  Cell blank{' ', static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_)};
  std::fill(cells_.begin(), cells_.begin() + (kRows - 1) * kColumns, blank);
  row_ = 1;
  column_ = 1;
  dirty_ |= (1u << (kRows - 1)) - 1;
}

void ScreenBuffer::setColours(int foreground, int background) {
  // Keeps the low four bits, so 23 becomes 7. Cells already written keep their colours.
  foreground_ = foreground & 0x0F;
  background_ = background & 0x0F;
}

void ScreenBuffer::locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
}

// Does no clamping, so callers must pass a valid position: row 2, column 1 is index 80.
Cell& ScreenBuffer::at(int row, int column) { return cells_[(row - 1) * kColumns + (column - 1)]; }

void ScreenBuffer::setCell(int row, int column, const Cell& cell) {
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  at(row, column) = cell;
  markDirty(row);
}

std::string ScreenBuffer::rowText(int row) const {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) text[c - 1] = static_cast<char>(cell(row, c).code);
  return text;
}

ScreenBuffer::UpperRows ScreenBuffer::upperRows() const {
  UpperRows rows;
  std::copy(cells_.begin(), cells_.begin() + rows.size(), rows.begin());
  return rows;
}

void ScreenBuffer::restoreUpperRows(const UpperRows& rows) {
  std::copy(rows.begin(), rows.end(), cells_.begin());
  dirty_ |= (1u << (kRows - 1)) - 1;
}

void ScreenBuffer::scrollRowsUp(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, top, kRows);
  auto rowStart = [&](int row) { return cells_.begin() + (row - 1) * kColumns; };
  // Must come before the move, which overwrites row 1. A region starting lower adds nothing to the
  // scrollback.
  if (top == 1) scrollback_.keep(&*rowStart(1));
  // With top 5 and bottom 10, rows 6 to 10 land on 5 to 9 and row 10 is blanked. When top equals
  // bottom nothing moves.
  std::move(rowStart(top + 1), rowStart(bottom + 1), rowStart(top));
  Cell blank{' ', static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_)};
  std::fill(rowStart(bottom), rowStart(bottom + 1), blank);
  for (int row = top; row <= bottom; ++row) markDirty(row);
}

void ScreenBuffer::lineEnd() {
  column_ = 1;
  // From row 25 the cursor also ends on row 24, so filling the status line's last column scrolls
  // the rows above it.
  if (row_ >= kRows - 1) {
    scrollRowsUp();
    row_ = kRows - 1;
  } else {
    ++row_;
  }
}

void ScreenBuffer::putGlyph(uint8_t code) {
  at(row_, column_) =
      Cell{code, static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_)};
  markDirty(row_);
  if (column_ < kColumns) {
    ++column_;
  } else {
    lineEnd();
  }
}

void ScreenBuffer::put(uint8_t byte) {
  switch (byte) {
    case 7:
      ++beeps_;
      break;
    case 12:
      clearAboveStatusLine();
      break;
    case 13:
      lineEnd();
      break;
    case 28:
      if (column_ < kColumns) ++column_;
      break;
    case 29:
      if (column_ > 1) --column_;
      break;
    default:
      putGlyph(byte);
  }
}

void ScreenBuffer::write(std::string_view text) {
  for (char c : text) put(static_cast<uint8_t>(c));
}

void ScreenBuffer::writeLine(std::string_view text) {
  write(text);
  lineEnd();
}

void ScreenBuffer::tab(int column) {
  // Stopping at column 80 at most keeps the loop from filling the last cell, which would wrap and
  // reset column_.
  column = std::clamp(column, 1, kColumns);
  while (column_ < column) putGlyph(' ');
}

int ScreenBuffer::takeBeeps() {
  int beeps = beeps_;
  beeps_ = 0;
  return beeps;
}

uint32_t ScreenBuffer::takeDirtyRows() {
  uint32_t dirty = dirty_;
  dirty_ = 0;
  return dirty;
}

}  // namespace meridox
