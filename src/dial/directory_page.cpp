#include "dial/directory_page.h"

#include "core/screen_helpers.h"
#include "dial/directory_file.h"

namespace meridox {

namespace {

constexpr int kFirstEntryRow = 5;

}  // namespace

std::string numberColumn(std::string_view number) {
  if (number.size() > 14) return std::string(number.substr(number.size() - 14));
  return rightJustified(number, 14);
}

std::string stripColumn(int stripCount) {
  if (stripCount == 0) return " N ";
  return " " + std::to_string(stripCount) + " ";
}

std::string pacingColumn(const DirectoryRecord& record) {
  if (record.pacingLength == 0) return "  N  ";
  return "p=" + record.pacing;
}

std::string entryLine(int entry, const DirectoryRecord& r) {
  std::string line = rightJustified(std::to_string(entry), 2);
  line += "-";
  line += r.name;
  line += "  ";
  line += r.numberText.substr(r.numberText.size() - 14);
  line += "   ";
  line += r.baudRate;
  line += {'-', r.parity, '-', r.dataBits, '-', r.stopBits};
  line += "    ";
  line += r.echo;
  line += "    ";
  line += r.messages;
  line += "   ";
  line += stripColumn(r.stripCount);
  line += "  ";
  line += pacingColumn(r);
  return line;
}

void writeGlyphs(ScreenBuffer& screen, std::string_view bytes) {
  for (char c : bytes) screen.putGlyph(static_cast<uint8_t>(c));
}

void writeGlyphsAt(ScreenBuffer& screen, int row, int column, std::string_view bytes) {
  screen.locate(row, column);
  writeGlyphs(screen, bytes);
}

void drawDialPromptArea(Context& ctx) {
  ScreenBuffer& screen = ctx.screen();
  screen.locate(21, 1);
  screen.write("Dial entry #:             | or...");
  screen.locate(21, 39);
  screen.write("Enter: R to revise or add to directory");
  screen.locate(22, 46);
  screen.write("M for manual dialing");
  screen.locate(23, 42);
  screen.write("F / B to page through directory");
  screen.locate(24, 46);
  screen.write("X to exit to terminal");
  screen.locate(25, 27);
  screen.write("| For long distance service, precede entry # with +/-");
}

void drawDirectoryPage(Context& ctx) {
  DialState& dial = ctx.state.dial;
  ScreenBuffer& screen = ctx.screen();
  dial.firstEntry = kEntriesPerPage * dial.directoryPage - (kEntriesPerPage - 1);
  dial.lastEntry = kEntriesPerPage * dial.directoryPage;
  screen.clear();
  screen.showCursor(false);
  screen.write("===DIALING DIRECTORY " + std::string(" ") + std::to_string(dial.directoryPage) +
               " ===");

  loadDialingNumbers(ctx);
  screen.locate(1, 30);
  screen.write(" Modem dialing command = ");
  writeGlyphs(screen, dial.dialCommand);
  screen.locate(2, 28);
  screen.write("Long distance service +# = ");
  writeGlyphs(screen, dial.plusNumber.substr(0, 24));
  screen.locate(3, 50);
  screen.write("-# = ");
  writeGlyphs(screen, dial.minusNumber.substr(0, 24));

  screen.locate(4, 1);
  writeReverse(ctx,
               "   Name" + std::string(29, ' ') + "Phone #   Comm Param  Echo Mesg Strip Pace ");

  for (int entry = dial.firstEntry; entry <= dial.lastEntry; ++entry) {
    writeGlyphsAt(screen, kFirstEntryRow + entry - dial.firstEntry, 1,
                  entryLine(entry, readEntry(ctx, entry)));
  }
  drawDialPromptArea(ctx);
}

}  // namespace meridox
