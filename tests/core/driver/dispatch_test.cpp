// The command keys the dispatcher runs itself.
#include <gtest/gtest.h>

#include "core/constants.h"
#include "golden/golden_screen.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// Presses command keys in a fresh terminal and checks the messages, the settings changed and the
// bytes sent. The cursor starts on row 2, so a toggle's message lands on row 3 and a second one on
// row 5. Typed answers are queued together with their key, and resume() runs the program through
// both. It returns -1 while the program goes on and 0 once it has ended.
TEST(Dispatch, KeysWithoutACommandDoNothing) {
  // Up and Down belong here because this is the dumb terminal, where only Left and Right have
  // characters to send.
  for (int scanCode : {scan::kUp, scan::kDown, scan::kEnd, scan::kInsert, scan::kDelete, 2, 200}) {
    SCOPED_TRACE(scanCode);
    TestPlatform tp;
    tp.startTerminal();
    tp.keyboard.press(scanCode);
    tp.resume();
    EXPECT_EQ(tp.line.received(), "");
    // Rows 1 to 24 must be blank. Row 25 is taken from the screen itself, so its wording plays no
    // part here.
    EXPECT_EQ(tp.screenText(), std::string(24 * 80, ' ') + tp.screen().rowText(25));
    EXPECT_EQ(tp.screen().row(), 2);
  }
}

TEST(Dispatch, ArrowsSendCursorCharactersAndMoveTheEchoedCursor) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.echoOn = true;
  // After "ab" the cursor is in column 3. Left takes it to 2, the X overwrites the b and moves it
  // to 3, and Right takes it to 4.
  tp.keyboard.type("ab").press(scan::kLeft).type("X").press(scan::kRight);
  tp.resume();
  EXPECT_EQ(tp.line.received(), "ab\x1dX\x1c");
  EXPECT_EQ(tp.row(2), "aX");
  EXPECT_EQ(tp.screen().column(), 4);
}

TEST(Dispatch, FunctionAndAltDigitKeysSendTheirStringsAsTyped) {
  TestPlatform tp;
  tp.startTerminal();
  // The function strings lie in groups of ten: plain keys from 1, Alt from 11, Shift from 21 and
  // Ctrl from 31. Shift-F5 is therefore 21 + 4 = 25 and Ctrl-F10 is 31 + 9 = 40. Alt-0 comes after
  // Alt-9 and uses temporary string 10.
  tp.state.keys.function[1] = "F1 text\r";
  tp.state.keys.function[11] = "alt-f1";
  tp.state.keys.function[25] = "shift-f5";
  tp.state.keys.function[40] = "ctrl-f10";
  tp.state.keys.temporary[10] = "alt-0";
  tp.keyboard.press(scan::kF1)
      .press(scan::kF1 + 1)  // empty: sends nothing
      .press(scan::kAltF1)
      .press(scan::kShiftF1 + 4)
      .press(scan::kCtrlF1 + 9)
      .press(scan::kAlt1 + 9);
  tp.resume();
  EXPECT_EQ(tp.line.received(), "F1 text\ralt-f1shift-f5ctrl-f10alt-0");
  EXPECT_EQ(tp.row(2), "");  // no echo
}

TEST(Dispatch, TogglesWriteTheirMessages) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kAltE).press(scan::kAltE).press(scan::kAltM).press(scan::kAltM);
  tp.resume();
  EXPECT_EQ(tp.row(3), "===ECHO ON===");
  EXPECT_EQ(tp.row(5), "===ECHO OFF===");
  EXPECT_EQ(tp.row(7), "===MESSAGES ON===");
  EXPECT_EQ(tp.row(9), "===MESSAGES OFF===");
  EXPECT_FALSE(tp.state.modes.echoOn);
}

TEST(Dispatch, PrintoutToggleOpensThePrinterWithItsInitAndKeepsTheBuffer) {
  // Both keys are the same toggle and must behave alike.
  for (int key : {scan::kCtrlPrtSc, scan::kCtrlPgUp}) {
    SCOPED_TRACE(key);
    TestPlatform tp;
    tp.startTerminal();
    tp.state.settings.printerInit = "INIT";
    // Text already waiting for the printer must outlast switching on and off. It is not printed by
    // the toggle either, so the file holds the init string alone.
    tp.state.channels.printBuffer = "held";
    tp.keyboard.press(key);
    tp.resume();
    EXPECT_EQ(tp.row(3), "===PRINTOUT ON===");
    EXPECT_TRUE(tp.state.modes.printoutOn);
    EXPECT_EQ(tp.dir.read("printer.prn"), "INIT");
    tp.keyboard.press(key);
    tp.resume();
    EXPECT_EQ(tp.row(5), "===PRINTOUT OFF===");
    EXPECT_FALSE(tp.state.modes.printoutOn);
    EXPECT_EQ(tp.state.channels.printBuffer, "held");
  }
}

TEST(Dispatch, ExitAsksAndEndsOnlyOnY) {
  for (std::string answer : {"y", "Y", "n", " "}) {
    SCOPED_TRACE(answer);
    TestPlatform tp;
    tp.startTerminal();
    // The answer is one key without Enter.
    tp.keyboard.press(scan::kAltX).press(answer);
    int status = tp.resume();
    EXPECT_EQ(tp.row(1), "===EXIT TO DOS===");
    EXPECT_EQ(tp.row(3), "WARNING!  If you proceed you will terminate the program.");
    EXPECT_EQ(tp.row(4), "Do you want to do this (y/n)?");
    // Either case of y ends the program and closes the serial port. Any other answer tested
    // returns to the terminal with the banner on row 5.
    if (answer == "y" || answer == "Y") {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(tp.row(6), "(returning to DOS)");
      EXPECT_FALSE(tp.serial.isOpen());
    } else {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(tp.row(5), kProceedBanner);
    }
  }
}

TEST(Dispatch, LoggedDriveTakesTheFirstCharacterAsTyped) {
  struct Case {
    // The drive is the first character plus a colon, with its case unchanged; "cde" gives "c:".
    // Enter alone keeps the current B:.
    std::string typed, drive;
  } cases[] = {{"a\r", "a:"}, {"\r", "B:"}, {"cde\r", "c:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestPlatform tp;
    tp.startTerminal();
    tp.keyboard.press(scan::kAltL).type(c.typed);
    tp.resume();
    EXPECT_EQ(tp.row(3), "===SPECIFY LOGGED DRIVE===");
    EXPECT_EQ(tp.row(4), "Current default for file specs: B:");
    EXPECT_EQ(tp.row(5).substr(0, 12), "New default:");
    EXPECT_EQ(tp.row(6), kProceedBanner);
    EXPECT_EQ(tp.state.settings.loggedDrive, c.drive);
  }
}

TEST(Dispatch, MarginWidthTakesANumberAndZeroOrTextSwitchesItOff) {
  struct Case {
    std::string typed;
    // The field takes three characters, so "1234" gives 123. Text without a number counts as 0,
    // while Enter alone keeps 70.
    int width;
  } cases[] = {{"35\r", 35}, {"0\r", 0}, {"abc\r", 0}, {"\r", 70}, {"1234\r", 123}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestPlatform tp;
    tp.startTerminal();
    tp.keyboard.press(scan::kAltW).type(c.typed);
    tp.resume();
    EXPECT_EQ(tp.row(2), "===SPECIFY WIDTH ALARM===");
    EXPECT_EQ(tp.row(3), "Current setting for right margin: 70");
    EXPECT_EQ(tp.state.settings.marginWidth, c.width);
  }
}

TEST(Dispatch, ClearScreenLeavesTheCursorOnRowTwoAndRedrawsLine25) {
  TestPlatform tp;
  tp.startTerminal();
  tp.line.send("text");
  // The later time lets the text reach the screen before Alt-C; otherwise there would be nothing
  // to clear.
  tp.keyboard.at(10).press(scan::kAltC);
  tp.resume();
  EXPECT_EQ(tp.row(2), "");
  EXPECT_EQ(tp.screen().row(), 2);
  EXPECT_EQ(tp.screen().column(), 1);
  EXPECT_EQ(tp.row(25).substr(0, 14), " ^PrtSc=prnt  ");
}

TEST(Dispatch, BreakHoldsTheLineForThreeTicksAndEndsIt) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kCtrlEnd);
  tp.resume();
  // Must stop the test when it fails, as the lines below index both entries.
  ASSERT_EQ(tp.line.breaks().size(), 2u);
  EXPECT_TRUE(tp.line.breaks()[0].on);
  EXPECT_FALSE(tp.line.breaks()[1].on);
  double held = (tp.line.breaks()[1].atUs - tp.line.breaks()[0].atUs) / 1e6;
  // A tick is 65536 / 1193182 s, about 55 ms. The break starts somewhere within a tick, so waiting
  // for three tick changes takes between two and three full ticks, about 110 to 165 ms. The last
  // 0.001 allows one millisecond more.
  EXPECT_GE(held, 2 * 65536.0 / 1193182);
  EXPECT_LE(held, 3 * 65536.0 / 1193182 + 0.001);
  EXPECT_FALSE(tp.serial.inBreak());
  // After the break the port must be back at the line's current settings.
  EXPECT_EQ(tp.serial.settings(), tp.line.current());
  EXPECT_EQ(tp.row(2), "");
}

TEST(Dispatch, BreakReachesAPortNamedInLowerCase) {
  TestPlatform tp;
  std::string defaults = builtInDefaultsFile();
  // The search includes the quotes, which makes the replaced piece 7 characters long. If the
  // defaults no longer held this name, find() would return npos and replace() would throw.
  defaults.replace(defaults.find("\"COM1:\""), 7, "\"com1:\"");
  // Has to be written before startTerminal(), so that the start finds the changed port name.
  tp.dir.write("meridox.def", defaults);
  tp.startTerminal();
  tp.keyboard.press(scan::kCtrlEnd);
  tp.resume();
  EXPECT_EQ(tp.line.breaks().size(), 2u);
}

TEST(Dispatch, ShiftTabShowsTheBuildStampAndAltQHasNothingToRedial) {
  TestPlatform tp;
  tp.startTerminal();
  // No number has been dialled in this fresh terminal, so Alt-Q reports that and returns with the
  // banner.
  tp.keyboard.press(scan::kShiftTab).press(scan::kAltQ);
  tp.resume();
  EXPECT_EQ(tp.row(2), "830326");
  EXPECT_EQ(tp.row(3), "(nothing to redial)");
  EXPECT_EQ(tp.row(4), kProceedBanner);
}

TEST(Dispatch, CommandSummaryIsDrawnOverTheScreenAndTheCursorStays) {
  TestPlatform tp;
  tp.startTerminal();
  tp.line.send("left side text");
  tp.keyboard.at(10).press(scan::kHome);
  tp.resume();
  const ScreenBuffer& s = tp.screen();
  EXPECT_EQ(s.row(), 2);
  // The 14 characters received leave the cursor in column 15, and drawing the summary must not
  // move it.
  EXPECT_EQ(s.column(), 15);
  // The drawn screen is compared with the stored one of this name, so an intended change to the
  // summary needs that golden screen updated too.
  EXPECT_TRUE(matchesGolden(s, "command_summary"));
}

}  // namespace
}  // namespace meridox::test
