// Line input, messages, line 25 and tick waits.
#include "core/screen_helpers.h"

#include <gtest/gtest.h>

#include "core/line_input.h"
#include "core/status_line.h"
#include "core/ticks.h"
#include "platform/keyboard.h"
#include "platform/letters.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// With a limit of 2, "a" and "b" fill the line and "c" is dropped. Backspace then removes "b",
// which makes room for "d".
TEST(ReadLine, HonoursTheLimitButStillTakesBackspaceAndEnter) {
  TestPlatform tp;
  tp.keyboard.type("abc\bd\r");
  EXPECT_EQ(readLine(tp.ctx(), 2), "ad");
  EXPECT_EQ(tp.row(1), "ad");
}

TEST(ReadLine, EmptyLinesAndBackspaceOnNothing) {
  TestPlatform tp;
  tp.keyboard.type("\b\r");
  EXPECT_EQ(readLine(tp.ctx(), 0), "");
  EXPECT_EQ(tp.screen().column(), 1);
}

// From column 79, "a" and "b" fill row 5 and "c" wraps to row 6. Two backspaces erase "c" and then
// "b" across the row boundary, so "X" lands in column 80.
TEST(ReadLine, BackspaceAcrossAWrappedRowErasesWhatTheTextLoses) {
  TestPlatform tp;
  tp.screen().locate(5, 79);
  tp.keyboard.type("abc\b\bX\r");
  EXPECT_EQ(readLine(tp.ctx(), 0), "aX");
  EXPECT_EQ(tp.row(5), std::string(78, ' ') + "aX");
  EXPECT_EQ(tp.row(6), "");
}

TEST(ReadLine, NoLimitTakes255Characters) {
  TestPlatform tp;
  // One character more than fits: the 256th is dropped, and Enter is still accepted.
  tp.keyboard.type(std::string(256, 'x') + "\r");
  EXPECT_EQ(readLine(tp.ctx(), 0), std::string(255, 'x'));
}

TEST(ReadLine, ControlCharactersShowAsHighlightedLettersEscapeAsItself) {
  TestPlatform tp;
  tp.keyboard.type("\x01\x1b}").press(scan::kCtrl2).press(scan::kF1).type("\r");
  // A typed "}" is stored as a carriage return and Ctrl-2 as a zero byte, while F1 adds nothing.
  // The explicit length of 4 is needed because of that zero.
  EXPECT_EQ(readLine(tp.ctx(), 0), std::string("\x01\x1b\r\0", 4));
  EXPECT_EQ(tp.row(1), "A\x1b}@");
  EXPECT_EQ(tp.screen().cell(1, 1).foreground, 15);
  EXPECT_EQ(tp.screen().cell(1, 2).foreground, 7);
  EXPECT_EQ(tp.screen().cell(1, 4).foreground, 15);
}

TEST(ToUpper, OnlyLettersChange) {
  // The characters next to the letters in ASCII and a byte above 127 must come through unchanged.
  EXPECT_EQ(upperCaseLetters("b:foo-1.txt\xe9z{`@"), "B:FOO-1.TXT\xe9Z{`@");
}

TEST(StatusMessage, IsCutTo78AndTheCursorGoesBack) {
  TestPlatform tp;
  tp.screen().locate(7, 12);
  showStatusMessage(tp.ctx(), std::string(100, 'm'));
  // The arrow and 78 characters fill columns 1 to 79, leaving column 80 alone.
  EXPECT_EQ(tp.row(25), "\x10" + std::string(78, 'm'));
  EXPECT_EQ(tp.screen().codeAt(25, 1), 16);
  EXPECT_EQ(tp.screen().cell(25, 1).foreground, 15);
  EXPECT_EQ(tp.screen().cell(25, 79), (Cell{'m', 0, 7}));
  EXPECT_EQ(tp.screen().cell(25, 80), Cell{});
  EXPECT_EQ(tp.screen().row(), 7);
  EXPECT_EQ(tp.screen().column(), 12);
}

TEST(MessageLine, EmptyTextShowsTheBracketsAlone) {
  TestPlatform tp;
  showMessage(tp.ctx(), "");
  EXPECT_EQ(tp.row(1), "<<>>");
  EXPECT_EQ(tp.screen().column(), 5);
  EXPECT_EQ(tp.screen().cell(1, 1).foreground, 15);
}

TEST(Line25, HelpLineOffIs79BlanksAndColumn80IsNeverWritten) {
  TestPlatform tp;
  tp.screen().locate(25, 80);
  // The mark in column 80 would vanish if the blanking went one cell too far.
  tp.screen().putGlyph('#');
  tp.screen().locate(3, 3);
  tp.state.modes.helpLineOn = false;
  refreshLine25(tp.ctx());
  EXPECT_EQ(tp.screen().rowText(25), std::string(79, ' ') + "#");
  EXPECT_EQ(tp.screen().row(), 3);
}

TEST(Line25, TheTenthTemporaryStringAloneStillDrawsTheTemporaryKeyLine) {
  TestPlatform tp;
  tp.state.keys.temporary[10] = "ab\rcdefgh\x01";
  refreshLine25(tp.ctx());
  std::string row = tp.screen().rowText(25);
  EXPECT_EQ(row.substr(0, 9), "1       2");
  // The tenth key is labelled 0 in column 73, leaving columns 74 to 79 for six characters of its
  // string. The carriage return among them is shown as "}".
  EXPECT_EQ(row.substr(72, 7), "0ab}cde");
  EXPECT_EQ(row[79], ' ');
  EXPECT_EQ(tp.screen().cell(25, 74).background, 7);  // reverse
  EXPECT_TRUE(tp.screen().cursorVisible());
}

TEST(WaitTicks, WaitsTheFullCountAcrossTheWrapOfTheCounter) {
  // From 65534, three ticks pass through 65535, 0 and 1, so comparing raw counter values would
  // fail. The lower bound is 2 because a wait can begin partway through a tick.
  for (uint16_t start : {0, 65534}) {
    SCOPED_TRACE(start);
    TestPlatform tp(start);
    waitTicks(tp.ctx(), 3);
    int64_t waited = tp.clock.elapsedTicks();
    EXPECT_GE(waited, 2);
    EXPECT_LE(waited, 3);
  }
}

}  // namespace
}  // namespace meridox::test
