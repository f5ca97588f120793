// An entry's line on the directory page, column for column.
#include "dial/directory_page.h"

#include <gtest/gtest.h>

namespace meridox {
namespace {

// Checks the text that entryLine makes of a record, the cutting of numberColumn and the drawing of
// writeGlyphsAt, without opening a dialog or a file. The fields have fixed columns and the line is
// 79 characters long, so the expected values are cut out by position. Stored text is drawn as
// glyphs, since a damaged or odd record must not move the cursor on the page.
TEST(DirectoryPage, TheBlankEntryLine) {
  std::string line = entryLine(7, blankEntry());
  EXPECT_EQ(line,
            " 7-------------------------  - --- --- ----    300-E-7-1    N    N    N     N  ");
  EXPECT_EQ(line.size(), 79u);
}

TEST(DirectoryPage, AFilledEntryLine) {
  DirectoryRecord r = blankEntry();
  r.name = leftJustified("Test board", 24);
  r.setNumber("1-800-555-1212-99");  // 17 characters: the last 14 show
  r.baudRate = "1200";
  r.parity = 'N';
  r.dataBits = '8';
  r.echo = 'Y';
  r.stripCount = 2;
  r.pacing = "ab ";
  r.pacingLength = 2;
  std::string line = entryLine(60, r);
  EXPECT_EQ(line.substr(0, 3), "60-");
  EXPECT_EQ(line.substr(3, 24), "Test board              ");
  // Cutting drops "1-8" from the front, so that the end of the number stays visible.
  EXPECT_EQ(line.substr(29, 14), "00-555-1212-99");
  EXPECT_EQ(line.substr(46, 10), "1200-N-8-1");
  EXPECT_EQ(line.substr(60, 1), "Y");
  EXPECT_EQ(line.substr(69, 3), " 2 ");
  EXPECT_EQ(line.substr(74, 5), "p=ab ");
  // Still 79: a number too long for its column does not push the later columns along.
  EXPECT_EQ(line.size(), 79u);
}

TEST(DirectoryPage, NumberColumn) {
  EXPECT_EQ(numberColumn("555-1212"), "      555-1212");
  EXPECT_EQ(numberColumn("12345678901234567890"), "78901234567890");
  EXPECT_EQ(numberColumn(""), std::string(14, ' '));
}

TEST(DirectoryPage, StoredControlCharactersAreDrawnAsGlyphs) {
  ScreenBuffer screen;
  screen.locate(5, 1);
  screen.write("keep");
  writeGlyphsAt(screen, 5, 10, std::string("a\x0c\x0d\x07\x1d", 5));
  EXPECT_EQ(screen.rowText(5).substr(0, 14), "keep     a\x0c\x0d\x07\x1d");
  // The cursor stays on the row where it was, and the bell character does not ring.
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.takeBeeps(), 0);
}

}  // namespace
}  // namespace meridox
