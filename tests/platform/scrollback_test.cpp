// The scrollback: a bounded ring of the rows that left row 1, fed by the screen's one
// scrolling function, and the case-blind search in a row.
#include "platform/scrollback.h"

#include <gtest/gtest.h>

#include "platform/screen_buffer.h"

namespace meridox {
namespace {

Scrollback::Row rowOf(std::string_view text, uint8_t foreground = 7) {
  Scrollback::Row row{};
  for (size_t i = 0; i < row.size(); ++i)
    row[i] = Cell{static_cast<uint8_t>(i < text.size() ? text[i] : ' '), foreground, 0};
  return row;
}

TEST(Scrollback, KeepsTheNewestRowsUpToItsCapacityUnderStableNumbers) {
  Scrollback ring(3);
  for (int i = 0; i < 5; ++i) {
    Scrollback::Row row = rowOf("row " + std::to_string(i), static_cast<uint8_t>(i));
    ring.keep(row.data());
    EXPECT_LE(ring.size(), 3u);
  }
  EXPECT_EQ(ring.first(), 2u);
  EXPECT_EQ(ring.end(), 5u);
  for (uint64_t n = 2; n < 5; ++n) {
    EXPECT_TRUE(ring.rowText(n).starts_with("row " + std::to_string(n))) << n;
    EXPECT_EQ(ring.row(n)[0].foreground, n) << "colours kept";
  }
}

TEST(Scrollback, HoldsTenThousandRowsByDefault) {
  Scrollback ring;
  Scrollback::Row row = rowOf("x");
  for (int i = 0; i < 12345; ++i) ring.keep(row.data());
  EXPECT_EQ(ring.size(), 10000u);
  EXPECT_EQ(ring.first(), 2345u);
}

TEST(Scrollback, TheScreenKeepsEachRowThatLeavesRowOneAndOnlyThose) {
  ScreenBuffer screen;
  for (int i = 1; i <= 30; ++i) {
    screen.setColours(i % 16, 0);
    screen.writeLine("line " + std::to_string(i));
  }
  // 30 line ends from row 1: rows 1 to 24 hold lines 8 to 30 and the empty row.
  const Scrollback& kept = screen.scrollback();
  ASSERT_EQ(kept.size(), 7u);
  for (uint64_t n = 0; n < 7; ++n) {
    EXPECT_TRUE(kept.rowText(n).starts_with("line " + std::to_string(n + 1) + " ")) << n;
    EXPECT_EQ(kept.row(n)[0].foreground, (n + 1) % 16);
  }
  EXPECT_TRUE(screen.rowText(1).starts_with("line 8 "));
  // Clearing keeps nothing; a scroll of rows below row 1 keeps nothing.
  screen.write("\x0c");
  screen.scrollRowsUp(5, 10);
  EXPECT_EQ(kept.size(), 7u);
  screen.scrollRowsUp();
  EXPECT_EQ(kept.size(), 8u);
}

TEST(Scrollback, ScrollingPartOfTheScreenMovesOnlyThoseRows) {
  ScreenBuffer screen;
  for (int r = 1; r <= 24; ++r) {
    screen.locate(r, 1);
    screen.write(std::string(1, static_cast<char>('A' + r - 1)));
  }
  screen.scrollRowsUp(3, 5);
  EXPECT_EQ(screen.codeAt(2, 1), 'B');
  EXPECT_EQ(screen.codeAt(3, 1), 'D');
  EXPECT_EQ(screen.codeAt(4, 1), 'E');
  EXPECT_EQ(screen.codeAt(5, 1), ' ');
  EXPECT_EQ(screen.codeAt(6, 1), 'F');
}

TEST(Scrollback, FindIgnoresCase) {
  EXPECT_EQ(findIgnoringCase("Hello World", "world"), 6);
  EXPECT_EQ(findIgnoringCase("Hello World", "HELLO"), 0);
  EXPECT_EQ(findIgnoringCase("Hello", "xyz"), std::nullopt);
  EXPECT_EQ(findIgnoringCase("Hello", ""), std::nullopt);
  EXPECT_EQ(findIgnoringCase("ab", "abc"), std::nullopt);
}

}  // namespace
}  // namespace meridox
