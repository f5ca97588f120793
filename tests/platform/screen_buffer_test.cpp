// The cell screen: wrapping, scrolling, and the control characters it acts on.
#include "platform/screen_buffer.h"

#include <gtest/gtest.h>

namespace meridox {
namespace {

// Drops only the blanks at the end, so text that starts in column 2 keeps its leading space.
std::string trimmed(const ScreenBuffer& s, int row) {
  std::string text = s.rowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(ScreenBuffer, WrapsOnlyAfterColumn80) {
  ScreenBuffer s;
  s.locate(3, 79);
  // The a lands in column 79 and the b in column 80. The cursor moves to the next row at once, not
  // when the c comes.
  s.write("ab");
  EXPECT_EQ(s.row(), 4);
  EXPECT_EQ(s.column(), 1);
  s.write("c");
  EXPECT_EQ(s.codeAt(3, 80), 'b');
  EXPECT_EQ(s.codeAt(4, 1), 'c');
}

TEST(ScreenBuffer, FormFeedClearsRows1To24AndKeepsTheStatusLine) {
  ScreenBuffer s;
  s.locate(25, 2);
  s.write("status");
  s.locate(3, 3);
  s.write("text");
  s.put(12);
  EXPECT_EQ(trimmed(s, 3), "");
  EXPECT_EQ(trimmed(s, 25), " status");
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.column(), 1);
}

TEST(ScreenBuffer, LineEndOnRow24ScrollsRows1To24AndLeavesRow25) {
  ScreenBuffer s;
  s.locate(1, 1);
  s.write("top");
  s.locate(25, 1);
  s.write("status");
  s.locate(24, 1);
  // The CR scrolls, so the text just written moves up to row 23 and the top row is lost.
  s.write("last\r");
  EXPECT_EQ(trimmed(s, 23), "last");
  EXPECT_EQ(trimmed(s, 24), "");
  EXPECT_EQ(trimmed(s, 1), "");
  EXPECT_EQ(trimmed(s, 25), "status");
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 1);
}

TEST(ScreenBuffer, ControlCharactersItActsOnAndGlyphsForTheRest) {
  ScreenBuffer s;
  s.locate(5, 1);
  // The length is given because the text ends in a zero byte. The literal is cut before b and c,
  // which would otherwise be read as further hex digits.
  s.write(
      std::string("a\x1d\x1d"
                  "b\x1c"
                  "c\x07\x1b\x0a\x00",
                  10));
  EXPECT_EQ(s.codeAt(5, 1), 'b');  // 29 stops at column 1
  EXPECT_EQ(s.codeAt(5, 2), ' ');  // 28 moved over it
  EXPECT_EQ(s.codeAt(5, 3), 'c');
  EXPECT_EQ(s.codeAt(5, 4), 27);
  EXPECT_EQ(s.codeAt(5, 5), 10);
  EXPECT_EQ(s.codeAt(5, 6), 0);
  // Taking the beeps sets the count back to zero.
  EXPECT_EQ(s.takeBeeps(), 1);
  EXPECT_EQ(s.takeBeeps(), 0);
  s.write("\x0c");
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.column(), 1);
  EXPECT_EQ(trimmed(s, 5), "");
}

TEST(ScreenBuffer, CellsKeepTheirColoursAndDirtyRowsAreReported) {
  ScreenBuffer s;
  (void)s.takeDirtyRows();
  s.setColours(15, 1);
  s.locate(7, 10);
  s.put('X');
  EXPECT_EQ(s.cell(7, 10), (Cell{'X', 15, 1}));
  // Row r is bit r - 1, so row 7 is bit 6. Setting colours and moving the cursor mark no row.
  EXPECT_EQ(s.takeDirtyRows(), 1u << 6);
  s.clear();
  EXPECT_EQ(s.cell(7, 10), (Cell{' ', 15, 1}));  // cleared in the current colours
  // Bits 0 to 24: clear() marks the status line as well.
  EXPECT_EQ(s.takeDirtyRows(), (1u << 25) - 1);
}

}  // namespace
}  // namespace meridox
