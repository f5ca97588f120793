/*
 * Formats directory records as fixed-width lines and draws them as one screen page.
 * drawDirectoryPage derives the entry range from the page number, loads the dialing numbers, then
 * reads one record per row, so the directory file must already be open on channel 2. Text that
 * came from the file goes out through writeGlyphs, while the fixed labels are placed directly.
 */
#include "dial/directory_page.h"

#include "core/screen_helpers.h"
#include "dial/directory_file.h"
#include "platform/placed_text.h"

namespace meridox {

namespace {

constexpr int kFirstEntryRow = 5;

// The labels of the dialing command and the long-distance numbers; each value follows
// its label.
constexpr PlacedText kCommandLabel{1, 30, " Modem dialing command = "};
constexpr PlacedText kPlusLabel{2, 28, "Long distance service +# = "};
constexpr PlacedText kMinusLabel{3, 50, "-# = "};
// Both long-distance labels end at column 54, so 24 characters fill columns 55 to 78 and stay on
// their row.
constexpr size_t kNumberShown = 24;  // characters of a long-distance number on the page
constexpr ScreenPlace kColumnHeads{4, 1};

// Row 20 down: the dial prompt's area (rows 24 and 25 without a line end).
constexpr PlacedText kDialPromptTexts[] = {
    {21, 1, "Dial entry #:             | or..."},
    {21, 39, "Enter: R to revise or add to directory"},
    {22, 46, "M for manual dialing"},
    {23, 42, "F / B to page through directory"},
    {24, 46, "X to exit to terminal"},
    {25, 27, "| For long distance service, precede entry # with +/-"},
};

}  // namespace

std::string numberColumn(std::string_view number) {
  if (number.size() > 14) return std::string(number.substr(number.size() - 14));
  return rightJustified(number, 14);
}

// Three columns wide only for a one-digit count, which decodeRecord's clamp to 0 to 3 provides.
std::string stripColumn(int stripCount) {
  if (stripCount == 0) return " N ";
  return " " + std::to_string(stripCount) + " ";
}

// Both forms take five columns; all three stored characters appear, even when pacingLength is
// smaller.
std::string pacingColumn(const DirectoryRecord& record) {
  if (record.pacingLength == 0) return "  N  ";
  return "p=" + record.pacing;
}

std::string entryLine(int entry, const DirectoryRecord& r) {
  std::string line = rightJustified(std::to_string(entry), 2);
  line += "-";
  line += r.name;
  line += "  ";
  // Needs at least 14 characters in numberText, or the subtraction wraps and substr throws;
  // decoded records have 36.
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
  // The cast keeps bytes above 127 from becoming negative glyph codes where char is signed.
  for (char c : bytes) screen.putGlyph(static_cast<uint8_t>(c));
}

void writeGlyphsAt(ScreenBuffer& screen, int row, int column, std::string_view bytes) {
  screen.locate(row, column);
  writeGlyphs(screen, bytes);
}

void drawDialPromptArea(Context& ctx) { writePlaced(ctx.cells(), kDialPromptTexts); }

void drawDirectoryPage(Context& ctx) {
  DialState& dial = ctx.state.dial;
  ScreenBuffer& screen = ctx.cells();
  // Page 2 gives 15 * 2 - 14 = 16 up to 30.
  dial.firstEntry = kEntriesPerPage * dial.directoryPage - (kEntriesPerPage - 1);
  dial.lastEntry = kEntriesPerPage * dial.directoryPage;
  screen.clear();
  screen.showCursor(false);
  screen.write("===DIALING DIRECTORY " + std::string(" ") + std::to_string(dial.directoryPage) +
               " ===");

  loadDialingNumbers(ctx);
  writePlaced(screen, kCommandLabel);
  writeGlyphs(screen, dial.dialCommand);
  writePlaced(screen, kPlusLabel);
  writeGlyphs(screen, dial.plusNumber.substr(0, kNumberShown));
  writePlaced(screen, kMinusLabel);
  writeGlyphs(screen, dial.minusNumber.substr(0, kNumberShown));

  locate(screen, kColumnHeads);
  writeReverse(ctx,
               "   Name" + std::string(29, ' ') + "Phone #   Comm Param  Echo Mesg Strip Pace ");

  for (int entry = dial.firstEntry; entry <= dial.lastEntry; ++entry) {
    // Fifteen entries fill rows 5 to 19, just above the prompt area.
    writeGlyphsAt(screen, kFirstEntryRow + entry - dial.firstEntry, 1,
                  entryLine(entry, readEntry(ctx, entry)));
  }
  drawDialPromptArea(ctx);
}

}  // namespace meridox
