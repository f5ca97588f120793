// Viewing a file: pages of 20 screen lines, the wait between them, and channel 3
// given back afterwards.
#include "transfer/view_command.h"

#include <gtest/gtest.h>

#include "core/sites.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

std::string numberedLines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += prefix + (i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  }
  return text;
}

// Finds the text on any row, so checks that depend on position use tp.row() instead.
bool shows(TestPlatform& tp, const std::string& text) {
  return tp.screenText().find(text) != std::string::npos;
}

// Only queues the keys. They are acted on when the test calls tp.resume(), so further blanks, keys
// or even a second view can be lined up first.
void view(TestPlatform& tp, const std::string& name) {
  tp.keyboard.press(scan::kAltV).type(name + "\r");
}

TEST(View, AFileOf45LinesTakesThreePagesAndTheEndNeedsOneMoreBlank) {
  struct Case {
    int blanks;
    const char* lastShown;
    // Null when the whole file and its end line are out and nothing is left to hide.
    const char* firstHidden;
    bool ended;
  } cases[] = {
      {0, "line 20", "line 21", false},
      {1, "line 40", "line 41", false},
      {2, "line 45", "===END OF FILE", false},
      {3, "line 45", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blanks);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("LONG.TXT", numberedLines(45));
    // Typed in lower case without a drive, yet the checks below expect B:LONG.TXT on the screen.
    view(tp, "long.txt");
    tp.keyboard.type(std::string(c.blanks, ' '));
    tp.resume();
    EXPECT_TRUE(shows(tp, c.lastShown));
    if (c.firstHidden) {
      EXPECT_FALSE(shows(tp, c.firstHidden));
    }
    if (c.ended) {
      // The cursor rests on the row below the last one written, so row() - 1 is the end line and
      // row() - 2 the empty row that sets it off from the text.
      EXPECT_EQ(tp.row(tp.screen().row() - 1), "===END OF FILE B:LONG.TXT ===");
      EXPECT_EQ(tp.row(tp.screen().row() - 2), "");
      EXPECT_EQ(tp.row(25).substr(1, 12), "^PrtSc=prnt ");
    } else {
      // The space after \x10 also ends the hex escape; a hex digit in its place would be read as
      // part of it.
      EXPECT_EQ(tp.row(25),
                "\x10 Viewing B:LONG.TXT  Hit <space> to continue  (Alt-V to terminate)");
    }
  }
}

TEST(View, OnlyTheBlankAndAltVEndTheWait) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("LONG.TXT", numberedLines(45));
  view(tp, "long.txt");
  // A plain v must not pass for Alt-V, and neither Enter nor another Alt key may turn the page or
  // end the view.
  tp.keyboard.type("x/v\r").press(scan::kAltX).press(scan::kAltT);
  tp.resume();
  EXPECT_EQ(tp.row(tp.screen().row() - 1), "line 20");
  EXPECT_EQ(tp.row(25).substr(0, 10), "\x10 Viewing ");

  // Ends the first view. Without it, the Alt-V that view() sends next would do so, and the file
  // name would not follow a fresh command.
  tp.keyboard.press(scan::kAltV);
  view(tp, "long.txt");
  tp.keyboard.type(" ").press(scan::kAltV);
  tp.resume();
  EXPECT_TRUE(shows(tp, "line 40"));
  EXPECT_FALSE(shows(tp, "line 41"));
  EXPECT_EQ(tp.row(tp.screen().row() - 1), "===VIEWING OF FILE B:LONG.TXT TERMINATED===");
}

// A page is 20 rows of 80 columns, not 20 lines. 200 characters fill three rows and leave 17 for
// short lines, so s17 is the last; exactly 80 fill one row and leave 19.
TEST(View, LongLinesCountTheRowsTheyTake) {
  struct Case {
    const char* name;
    std::string first;  // the first line; short lines follow
    const char* lastOnPage;
    const char* firstOnNext;
  } cases[] = {
      {"200 characters take three rows", std::string(200, 'a'), "s17", "s18"},
      {"80 characters take one row", std::string(80, 'b'), "s19", "s20"},
      {"160 characters take two rows", std::string(160, 'c'), "s18", "s19"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("WIDE.TXT", c.first + "\r\n" + numberedLines(30, "s"));
    view(tp, "wide.txt");
    tp.resume();
    EXPECT_TRUE(shows(tp, c.lastOnPage));
    EXPECT_FALSE(shows(tp, c.firstOnNext));
    // The line after the long one starts a row of its own.
    int row = 1;
    while (row < 25 && tp.row(row) != "s01") ++row;
    ASSERT_LT(row, 25);
    // The row just above s01 must begin with the long line's letter. An empty row there would mean
    // that a line filling its last row exactly, as 80 or 160 characters do, had moved the cursor
    // down twice.
    EXPECT_EQ(tp.screen().codeAt(row - 1, 1), static_cast<uint8_t>(c.first[0]));
  }
}

TEST(View, UnixLineEndsAndAnEmptyFile) {
  TestPlatform tp;
  tp.startTerminal();
  // Bare LF ends, an empty line in the middle and no line end after the last line.
  tp.dir.write("UNIX.TXT", "one\ntwo\n\nfour");
  tp.dir.write("EMPTY.TXT", "");
  view(tp, "unix.txt");
  tp.keyboard.type(" ");
  // No blank follows this one: an empty file goes straight to its end line without a wait.
  view(tp, "empty.txt");
  tp.resume();
  int end = tp.screen().row();
  EXPECT_EQ(tp.row(end - 1), "===END OF FILE B:EMPTY.TXT ===");
  EXPECT_TRUE(shows(tp, "===END OF FILE B:UNIX.TXT ==="));
  int one = 1;
  while (one < 25 && tp.row(one) != "one") ++one;
  // Keeps one + 3 at 24 or less, so the rows checked below stay clear of row 25.
  ASSERT_LT(one, 22);
  EXPECT_EQ(tp.row(one + 1), "two");
  EXPECT_EQ(tp.row(one + 2), "");
  EXPECT_EQ(tp.row(one + 3), "four");
}

TEST(View, AReadPastTheEndCountsALineAndTheViewGoesOn) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("LONG.TXT", numberedLines(25));
  tp.faults.failAt(site::kReadViewedLine, fail::kInputPastEnd, 1, 1);
  view(tp, "long.txt");
  tp.resume();
  EXPECT_TRUE(shows(tp, "line 19"));
  EXPECT_FALSE(shows(tp, "line 20"));
  EXPECT_FALSE(shows(tp, "NON-RECOVERABLE"));
}

TEST(View, TheChannelsOfTheTransmittedFileAndThePrinterStayAsTheyWere) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("SEND.TXT", "being sent");
  tp.dir.write("LOOK.TXT", "looked at\r\n");
  tp.state.channels.transmit = tp.files->open("B:SEND.TXT", OpenMode::Records, Site{1});
  tp.state.modes.printoutOn = true;
  tp.state.channels.printer = tp.printer->open("LPT1:", Site{1});
  // The raw pointers are only compared afterwards, never followed; a channel closed or replaced by
  // the view would give a different one.
  const File* sending = tp.state.channels.transmit.get();
  const File* printing = tp.state.channels.printer.get();
  view(tp, "look.txt");
  tp.keyboard.type(" ");
  tp.resume();
  EXPECT_TRUE(shows(tp, "===END OF FILE B:LOOK.TXT ==="));
  EXPECT_EQ(tp.state.channels.transmit.get(), sending);
  EXPECT_EQ(tp.state.channels.printer.get(), printing);
}

TEST(View, ATransmissionGoesOnWithItsNextRecordAfterAView) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.settings.lineDataBits = "8";
  std::string sent = numberedLines(60) + "end";  // seven records and a bit
  tp.dir.write("SEND.TXT", sent);
  tp.dir.write("LOOK.TXT", "looked at\r\n");
  tp.keyboard.press(scan::kAltT).type("send.txt=b\r");
  view(tp, "look.txt");
  tp.keyboard.type(" ");
  tp.resume();
  // The received bytes match the file exactly, so the view made the transmission neither skip nor
  // repeat a record.
  EXPECT_EQ(tp.line.received(), sent);
  std::string screen = tp.screenText();
  size_t viewed = screen.find("===END OF FILE B:LOOK.TXT ===");
  ASSERT_NE(viewed, std::string::npos);
  // Searching from the view's end line onwards proves the order: the transmission finished after
  // the view, not before it.
  EXPECT_NE(screen.find("===END OF FILE B:SEND.TXT===", viewed), std::string::npos);
}

}  // namespace
}  // namespace meridox::test
