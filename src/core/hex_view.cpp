/*
 * Formats bytes as dump lines and keeps the line being filled on the screen across calls. The
 * shared state holds fewer than 16 pending bytes between calls, so a line may be completed by a
 * later read.
 */
#include "core/hex_view.h"

#include <algorithm>
#include <cstdio>

namespace meridox {

namespace {

constexpr size_t kBytesPerLine = 16;

}  // namespace

std::string hexdumpLine(uint64_t offset, std::string_view bytes) {
  char number[24];
  std::snprintf(number, sizeof number, "%08llx  ", static_cast<unsigned long long>(offset));
  std::string line = number;
  for (size_t i = 0; i < kBytesPerLine; ++i) {
    if (i < bytes.size()) {
      // The cast keeps a byte such as FF at two digits where char is signed.
      std::snprintf(number, sizeof number, "%02x ", static_cast<unsigned char>(bytes[i]));
      line += number;
    } else {
      line += "   ";
    }
    if (i == 7) line += ' ';
  }
  line += " |";
  // Bytes of 80 hex and above become dots whether char is signed or not.
  for (char c : bytes.substr(0, kBytesPerLine)) line += c >= 0x20 && c < 0x7F ? c : '.';
  line += '|';
  return line;
}

void showReceivedAsHex(Context& ctx, std::string_view bytes) {
  HexViewState& hex = ctx.state.hexView;
  ScreenBuffer& screen = ctx.cells();
  while (!bytes.empty()) {
    // With 10 bytes pending and 20 arriving, 6 complete this line and 14 start the next.
    size_t take = std::min(kBytesPerLine - hex.pending.size(), bytes.size());
    hex.pending.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    int row = screen.row();
    screen.locate(row, 1);
    for (char c : hexdumpLine(hex.offset, hex.pending)) screen.putGlyph(static_cast<uint8_t>(c));
    if (hex.pending.size() == kBytesPerLine) {
      screen.put(13);
      hex.offset += kBytesPerLine;
      hex.pending.clear();
    } else {
      // Back to column 1, so that the next call overwrites this partial line.
      screen.locate(row, 1);
    }
  }
}

Next hexViewToggle(Context& ctx) {
  HexViewState& hex = ctx.state.hexView;
  ScreenBuffer& screen = ctx.cells();
  // The line being filled stays as it is, and the text goes on below it.
  if (!hex.pending.empty()) screen.put(13);
  screen.writeLine();
  hex.on = !hex.on;
  hex.offset = 0;
  hex.pending.clear();
  screen.writeLine(hex.on ? "===HEX VIEW ON===" : "===HEX VIEW OFF===");
  return Next::LoopTop;
}

}  // namespace meridox
