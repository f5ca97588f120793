#include "core/screen_helpers.h"

#include <string>

#include "core/constants.h"
#include "platform/failure.h"

namespace meridox {

void setNormalColours(Context& ctx) {
  ctx.screen().setColours(ctx.settings().foreground, ctx.settings().background);
}

void writeHighlighted(Context& ctx, std::string_view text) {
  ctx.screen().setColours(ctx.settings().highlight, ctx.settings().background);
  ctx.screen().write(text);
  setNormalColours(ctx);
}

void writeReverse(Context& ctx, std::string_view text) {
  ctx.screen().setColours(ctx.settings().background, ctx.settings().foreground);
  ctx.screen().write(text);
  setNormalColours(ctx);
}

std::string padded(std::string_view text, size_t width) {
  std::string line(text);
  line.resize(width, ' ');
  return line;
}

std::string repeated(uint8_t code, int count) {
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
  if (ctx.screen().column() != 1) ctx.screen().writeLine();
}

void localBackspace(Context& ctx) {
  ScreenBuffer& screen = ctx.screen();
  // At the start of a row the character to erase is the last of the row above, where
  // the text wrapped.
  if (screen.column() == 1 && screen.row() > 1) {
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

void showMessage(Context& ctx) {
  std::string line = "<<" + ctx.ui().messageText + ">>";
  writeHighlighted(ctx, line);
}

void showMessage(Context& ctx, std::string_view text) {
  ctx.ui().messageText = std::string(text);
  showMessage(ctx);
}

void showStatusMessage(Context& ctx) {
  ScreenState& ui = ctx.ui();
  ScreenBuffer& screen = ctx.screen();
  if (ui.messageText.size() > 78) ui.messageText.resize(78);
  ui.savedRow = screen.row();
  ui.savedColumn = screen.column();
  screen.locate(25, 1);
  screen.setColours(ctx.settings().highlight, ctx.settings().background);
  screen.put(16);
  writeReverse(ctx, padded(ui.messageText, 78));
  screen.locate(ui.savedRow, ui.savedColumn);
}

void errorText(Context& ctx, int failureNumber) {
  std::string& text = ctx.ui().messageText;
  switch (failureNumber) {
    case fail::kBadChannel:
    case fail::kBadFileName:
    case fail::kTooManyFiles:
      text = "Not a valid file name.";
      break;
    case fail::kFileNotFound:
      text = "File not found.";
      break;
    case fail::kWriteProtected:
      text = "Disk is write protected.";
      break;
    case fail::kDiskNotReady:
      text = "Check disk drive.";
      break;
    case fail::kDiskMediaError:
      text = "Disk media error.";
      break;
    case fail::kReadDenied:
      text = "File cannot be read.";
      break;
    default:
      break;
  }
}

}  // namespace meridox
