// Alt-Z: whole clock minutes since the call began, and the box that shows them.
#include "dial/elapsed_time.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace meridox::test {
namespace {

// Compares minute counts for pairs of clock texts, then draws the elapsed-time box over a prepared
// screen and reads the rows back. The second test first fills row 2 with dots and puts a word on
// row 3, so text the box leaves alone can be told from what it draws. The call's start, the clock
// and the saved cursor are set before the draw, which uses all three.
TEST(ElapsedTime, WholeClockMinutes) {
  struct Case {
    const char* start;
    const char* now;
    int minutes;
  };
  // Seconds are dropped before subtracting, so 10:59:59 to 11:00:00 is 660 - 659 = 1. An earlier
  // now belongs to the next day: 23:50 to 00:10 is 10 - 1430 + 1440 = 20.
  const Case cases[] = {
      {"--", "10:00:00", 0},         {"10:00:00", "10:00:59", 0},    {"10:59:59", "11:00:00", 1},
      {"08:15:30", "10:00:05", 105}, {"23:50:00", "00:10:00", 20},   {"00:00:00", "23:59:59", 1439},
      {"12:00:00", "12:00:00", 0},   {"12:01:00", "12:00:00", 1439},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(elapsedMinutes(c.start, c.now), c.minutes) << c.start << " to " << c.now;
  }
}

std::string glyphs(int code, int count) { return std::string(count, static_cast<char>(code)); }

TEST(ElapsedTime, TheBoxStaysInItsPlaceWhateverTheCount) {
  struct Case {
    const char* start;
    const char* now;
    std::string row2;  // columns 39 to 80
  };
  const std::string label = "\xb3  Elapsed time this call = ";
  const Case cases[] = {
      // Columns 79 and 80 keep the terminal text while the count leaves them alone.
      {"--", "10:00:00", label + " 0  min    \xb3.."},
      {"08:15:30", "10:00:05", label + " 105  min  \xb3  "},
      {"00:00:00", "23:59:00", label + " 1439  min \xb3  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    TestPlatform tp;
    tp.startTerminal();
    tp.screen().locate(2, 1);
    tp.screen().write(std::string(80, '.'));
    tp.screen().write("next");
    tp.state.dial.callStartTime = c.start;
    tp.clock.setTimeOfDay(c.now);
    tp.state.dialog.savedRow = 12;
    tp.state.dialog.savedColumn = 7;
    EXPECT_EQ(showElapsedTime(tp.ctx()), Next::LoopTop);
    ScreenBuffer& screen = tp.screen();
    EXPECT_EQ(screen.rowText(1).substr(38), "\xd5" + glyphs(205, 38) + "\xb8  ");
    std::string row2 = screen.rowText(2);
    EXPECT_EQ(row2.substr(0, 38), std::string(38, '.'));
    EXPECT_EQ(row2.substr(38), c.row2);
    EXPECT_EQ(screen.rowText(3).substr(0, 4), "next");
    EXPECT_EQ(screen.rowText(3).substr(38, 40), "\xc0" + glyphs(205, 38) + "\xd9");
    // Column 78 is the box's right edge; the count's field starts at column 67 in a colour of its
    // own.
    EXPECT_EQ(screen.cell(2, 78).foreground, 7);
    EXPECT_EQ(screen.cell(2, 67).foreground, 15);
    EXPECT_EQ(screen.row(), 12);
    EXPECT_EQ(screen.column(), 7);
  }
}

}  // namespace
}  // namespace meridox::test
