/*
 * Draws pieces of screen text in the settings' colours and builds the strings they show. The
 * highlight and reverse writers set their colours, write, then call setNormalColours, so a caller
 * that wants other colours must set them again afterwards. Rows and columns count from 1. The text
 * builders and errorText touch no screen.
 */
#include "core/screen_helpers.h"

#include <string>

#include "core/constants.h"
#include "platform/failure.h"

namespace meridox {

void setNormalColours(Context& ctx) {
  ctx.cells().setColours(ctx.settings().foreground, ctx.settings().background);
}

void writeHighlighted(Context& ctx, std::string_view text) {
  ctx.cells().setColours(ctx.settings().highlight, ctx.settings().background);
  ctx.cells().write(text);
  setNormalColours(ctx);
}

void writeReverse(Context& ctx, std::string_view text) {
  ctx.cells().setColours(ctx.settings().background, ctx.settings().foreground);
  ctx.cells().write(text);
  setNormalColours(ctx);
}

std::string padded(std::string_view text, size_t width) {
  std::string line(text);
  line.resize(width, ' ');
  return line;
}

std::string repeated(uint8_t code, int count) {
  // The count must not be negative: converted to a size it would be huge, and the string
  // constructor would throw.
  return std::string(count, static_cast<char>(code));
}

void writeBoxRow(ScreenBuffer& screen, int row, int column, uint8_t left, std::string_view middle,
                 uint8_t right) {
  screen.locate(row, column);
  screen.put(left);
  screen.write(middle);
  screen.put(right);
}

void startOwnLine(Context& ctx) {
  if (ctx.cells().column() != 1) ctx.cells().writeLine();
}

void localBackspace(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  // At the start of a row the character to erase is the last of the row above, where
  // the text wrapped.
  if (screen.column() == 1 && screen.row() > 1) {
    // From row 5, column 1 this blanks the last column of row 4. The second locate leaves the
    // cursor on the blanked cell, where the next character belongs.
    int above = screen.row() - 1;
    screen.locate(above, ScreenBuffer::kColumns);
    screen.put(' ');
    screen.locate(above, ScreenBuffer::kColumns);
    return;
  }
  screen.put(kCursorLeft);
  screen.put(' ');
  screen.put(kCursorLeft);
}

void showMessage(Context& ctx, std::string_view text) {
  writeHighlighted(ctx, "<<" + std::string(text) + ">>");
}

void showStatusMessage(Context& ctx, std::string_view text) {
  DialogState& dialog = ctx.dialog();
  ScreenBuffer& screen = ctx.cells();
  // drawStatusLine returns the cursor through these same fields, so a position kept here earlier
  // is lost.
  dialog.savedRow = screen.row();
  dialog.savedColumn = screen.column();
  screen.locate(25, 1);
  screen.setColours(ctx.settings().highlight, ctx.settings().background);
  screen.put(16);
  // The triangle takes column 1 and the text columns 2 to 79, so column 80 stays unwritten.
  // Padding wipes what a longer line left there.
  writeReverse(ctx, padded(text, 78));
  screen.locate(dialog.savedRow, dialog.savedColumn);
}

std::string errorText(int failureNumber, std::string_view otherwise) {
  switch (failureNumber) {
    case fail::kBadChannel:
    case fail::kBadFileName:
    case fail::kTooManyFiles:
      return "Not a valid file name.";
    case fail::kFileNotFound:
      return "File not found.";
    case fail::kWriteProtected:
      return "Disk is write protected.";
    case fail::kDiskNotReady:
      return "Check disk drive.";
    case fail::kDiskMediaError:
      return "Disk media error.";
    case fail::kReadDenied:
      return "File cannot be read.";
    default:
      return std::string(otherwise);
  }
}

}  // namespace meridox
