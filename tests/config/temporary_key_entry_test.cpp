// The Alt-= entry of a temporary string on row 25, received data shown while it
// waits, and the temporary-key line it leaves there.
#include "config/temporary_key_entry.h"

#include <gtest/gtest.h>

#include "core/sites.h"
#include "core/status_line.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// Presses Alt-=, a digit, text and Enter in a simulated terminal and checks row 25, the stored
// strings and the bytes sent on the line. A test queues keys and line data first; resume() then
// runs the program on them, so the expectations follow it. The entry stage goes from
// ChoosingString to TakingText at the digit and to Off at Enter. The strings sit in
// state.keys.temporary under the number of their key, where some tests also preset them.
constexpr std::string_view kHelp =
    " ^PrtSc=prnt  Alt- T=tran R=recv V=view D=dial E=echo M=mesg X=exit <Home>=Help";

// The terminal with its cursor somewhere in the middle of the screen.
void startAt(TestPlatform& tp, int row, int column) {
  tp.startTerminal();
  drawStatusLine(tp.ctx());
  // The place must be set last, after the status line is drawn, because the tests expect the entry
  // to give the cursor back exactly here.
  tp.screen().locate(row, column);
}

TEST(TemporaryKeyEntry, AltEqualsPromptsOnRow25AndWaitsForADigitIgnoringOtherKeys) {
  TestPlatform tp;
  startAt(tp, 5, 9);
  tp.keyboard.press(scan::kAltEquals).type("a\r ").press(scan::kF1);
  tp.resume();
  // The prompt covers the first 19 columns and the help text goes on from its 20th character,
  // "T=tran".
  EXPECT_EQ(tp.row(25), "  set Alt-(1-0):  \xb5" + std::string(kHelp.substr(19)));
  EXPECT_EQ(tp.screen().row(), 25);
  EXPECT_EQ(tp.screen().column(), 17);
  EXPECT_EQ(tp.state.keys.entryStage, TemporaryEntry::ChoosingString);
  EXPECT_EQ(tp.line.received(), "");
}

TEST(TemporaryKeyEntry, ADigitChoosesTheStringAndTheTypedTextFollowsTheHeader) {
  // Digit 0 stands for key 10, which makes its header one column longer; the cursor is expected in
  // column 15 for both.
  struct Case {
    std::string digit;
    std::string header;
  };
  const Case cases[] = {
      {"5", "\x10\x10\x10\x10\x10 Alt- 5 \xc6    \xb5"},
      {"0", "\x10\x10\x10\x10\x10 Alt- 10 \xc6    \xb5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digit);
    TestPlatform tp;
    startAt(tp, 5, 9);
    tp.keyboard.press(scan::kAltEquals).type(c.digit);
    tp.resume();
    EXPECT_EQ(tp.row(25).substr(0, c.header.size()), c.header);
    EXPECT_EQ(tp.screen().column(), 15);
    EXPECT_EQ(tp.state.keys.entryStage, TemporaryEntry::TakingText);
  }
  TestPlatform tp;
  startAt(tp, 5, 9);
  tp.keyboard.press(scan::kAltEquals).type("3ab\x01");
  tp.resume();
  // Offset 14 is column 15, where the text begins: a, b, then byte 1 shown as the letter 64 codes
  // higher, "A". That puts the control byte in column 17 and the cursor in 18.
  EXPECT_EQ(tp.row(25).substr(14, 8), "abA    \xb5");
  EXPECT_EQ(tp.screen().cell(25, 17).foreground, 15);  // the control byte, highlighted
  EXPECT_EQ(tp.screen().column(), 18);
}

TEST(TemporaryKeyEntry, EnterStoresTheTextShowsTheKeyLineAndTheAltDigitSendsIt) {
  TestPlatform tp;
  startAt(tp, 5, 9);
  // A typed } is stored as a carriage return, since Enter itself ends the entry. The backspace
  // takes back the x, so y follows the return directly.
  tp.keyboard.press(scan::kAltEquals).type("2A\x01Z}x").press("\b").type("y\r");
  tp.keyboard.press(scan::kAlt1 + 1).press(scan::kAlt1);
  tp.resume();
  EXPECT_EQ(tp.state.keys.temporary[2], "A\x01Z\ry");
  EXPECT_EQ(tp.state.keys.entryStage, TemporaryEntry::Off);
  EXPECT_EQ(tp.line.received(), "A\x01Z\ry");  // Alt-1 is empty and sends nothing
  // Each key has eight columns, its digit first, so key 2 starts in column 9 and its text in
  // column 10. The stored return is shown as } again.
  std::string line = "1       2AAZ}y  3       4       5       6       7       8       9       0";
  EXPECT_EQ(tp.row(25), line);
  EXPECT_EQ(tp.screen().cell(25, 10), (Cell{'A', 0, 7}));   // reverse video
  EXPECT_EQ(tp.screen().cell(25, 11), (Cell{'A', 15, 7}));  // a control byte
  EXPECT_EQ(tp.screen().cell(25, 9).background, 0);
  EXPECT_EQ(tp.screen().codeAt(25, 80), ' ');
  EXPECT_EQ(tp.screen().row(), 5);
  EXPECT_EQ(tp.screen().column(), 9);
}

TEST(TemporaryKeyEntry, EmptyTextKeepsTheStringAndABlankClearsIt) {
  TestPlatform tp;
  startAt(tp, 5, 9);
  tp.state.keys.temporary[5] = "five";
  tp.state.keys.temporary[7] = "seven";
  tp.keyboard.press(scan::kAltEquals).type("5\r");
  tp.resume();
  EXPECT_EQ(tp.state.keys.temporary[5], "five");
  // A single blank is the way to clear a string, because Enter alone keeps the old one.
  tp.keyboard.press(scan::kAltEquals).type("5 \r");
  tp.resume();
  EXPECT_EQ(tp.state.keys.temporary[5], "");
  // Key 7 starts at offset (7 - 1) * 8 = 48. The key line stays as long as one string is left and
  // gives way to the help text when the last is cleared.
  EXPECT_EQ(tp.row(25).substr(48, 8), "7seven  ");
  tp.keyboard.press(scan::kAltEquals).type("7 \r");
  tp.resume();
  EXPECT_FALSE(tp.state.keys.anyTemporary());
  EXPECT_EQ(tp.row(25), kHelp);
  EXPECT_EQ(tp.screen().row(), 5);
  EXPECT_EQ(tp.screen().column(), 9);
}

TEST(TemporaryKeyEntry, FiftyBytesAreStoredAndTheKeyAfterA51stCutsTheTextTo49) {
  const std::string fifty(50, 'q');
  {
    TestPlatform tp;
    tp.startTerminal();
    tp.keyboard.press(scan::kAltEquals).type("1" + fifty + "\r");
    tp.resume();
    EXPECT_EQ(tp.state.keys.temporary[1], fifty);
  }
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kAltEquals).type("1" + fifty + "r");
  tp.resume();
  EXPECT_EQ(tp.state.keys.entryText, fifty + "r");  // the 51st is still taken
  // The text starts in column 15, so the 51st byte lands in column 15 + 50 = 65.
  EXPECT_EQ(tp.screen().codeAt(25, 65), 'r');
  TestPlatform cut;
  cut.startTerminal();
  // The s is the 52nd key: it is not stored itself, and it takes the text back from 51 bytes to
  // 49. Those fill columns 15 to 63, which leaves the cursor in column 64 with the limit message
  // after it.
  cut.keyboard.press(scan::kAltEquals).type("1" + fifty + "rs");
  cut.resume();
  EXPECT_EQ(cut.state.keys.entryText, std::string(49, 'q'));
  EXPECT_EQ(cut.row(25).substr(63), " \xb5(max 50 chrs.)");
  EXPECT_EQ(cut.screen().column(), 64);
  TestPlatform stored;
  stored.startTerminal();
  stored.keyboard.press(scan::kAltEquals).type("1" + fifty + "rs\r");
  stored.resume();
  EXPECT_EQ(stored.state.keys.temporary[1], std::string(49, 'q'));
}

TEST(TemporaryKeyEntry, ReceivedDataAreShownWhileTheEntryWaitsAndKeysStayWithIt) {
  TestPlatform tp;
  startAt(tp, 5, 1);
  tp.keyboard.press(scan::kAltEquals);
  // The at() times interleave both sources: data arrive once before the digit and once in the
  // middle of the text. The two pieces must join on row 5 as if no entry were open.
  tp.line.at(100).send("while choosing ");
  tp.keyboard.at(200).type("4ab");
  tp.line.at(300).send("and typing\r\nnext line");
  tp.keyboard.at(400).type("c\r").press(scan::kAlt1 + 3);
  tp.resume();
  EXPECT_EQ(tp.row(5), "while choosing and typing");
  EXPECT_EQ(tp.row(6), "next line");  // echo is off
  EXPECT_EQ(tp.state.keys.temporary[4], "abc");
  // The letters appear on the line once, from Alt-4 after the entry has ended; while typed into
  // the entry they are not sent.
  EXPECT_EQ(tp.line.received(), "abc");
  EXPECT_EQ(tp.row(25).substr(24, 8), "4abc    ");
}

TEST(TemporaryKeyEntry, AFailureWhileDataArriveLeavesTheEntryWithTheKeyboard) {
  TestPlatform tp;
  startAt(tp, 5, 1);
  // The read fails between the h and the i. The terminal shows its mark <<>> and then the data,
  // while the entry keeps the h and still takes the rest.
  tp.faults.failAt(site::kReadReceived, fail::kDeviceIoError);
  tp.keyboard.press(scan::kAltEquals).type("3h");
  tp.line.at(100).send("lost");
  tp.keyboard.at(200).type("i\r");
  tp.resume();
  EXPECT_EQ(tp.row(5), "<<>>lost");
  EXPECT_EQ(tp.state.keys.temporary[3], "hi");
  EXPECT_EQ(tp.line.received(), "");
  EXPECT_EQ(tp.row(25).substr(16, 8), "3hi     ");
}

TEST(TemporaryKeyEntry, EchoShowsTheSentStringAtTheTerminalCursorNotOnRow25) {
  TestPlatform tp;
  startAt(tp, 5, 1);
  tp.state.modes.echoOn = true;
  tp.keyboard.press(scan::kAltEquals).type("9hi\r").press(scan::kAlt1 + 8);
  tp.resume();
  // The entry has ended when Alt-9 is pressed, so the echo starts at the restored cursor, row 5,
  // column 1.
  EXPECT_EQ(tp.row(5), "hi");
  EXPECT_EQ(tp.row(25).substr(64, 8), "9hi     ");
}

}  // namespace
}  // namespace meridox::test
