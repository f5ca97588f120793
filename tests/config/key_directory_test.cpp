// The function-key directory: its box and pages, revising a key by its function key,
// and the key file agreeing with the strings in memory afterwards.
#include "config/key_directory.h"

#include <gtest/gtest.h>

#include "config/key_file.h"
#include "core/sites.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// Drives the function-key directory with scripted key presses and checks the screen, the strings
// in memory, meridox.key and what is sent on the line. A test queues keys, then tp.resume() runs
// the program until they are used up, so the checks see the state in which the script stopped.
// Expected box rows are put together by rep and boxed and compared with what boxPart cuts from the
// screen. Key k, from 1 to 40, is function[k] in memory and the record at byte k * 128 in the
// file, with ten keys to a page.
std::string rep(int code, int n) { return std::string(n, static_cast<char>(code)); }
std::string boxed(std::string_view inside) { return "\xb3" + std::string(inside) + "\xb3"; }

// Columns 39 to 80 of a row.
std::string boxPart(TestPlatform& tp, int row) { return tp.screen().rowText(row).substr(38); }

// The terminal with text in every row to the left of where the box goes.
void startWithText(TestPlatform& tp) {
  tp.startTerminal();
  for (int r = 1; r <= 24; ++r) {
    tp.screen().locate(r, 1);
    tp.screen().write("text of row " + std::to_string(r));
  }
  // Set after the loop, whose writing moves the cursor. The exit test expects the cursor back at
  // exactly this place.
  tp.screen().locate(7, 5);
}

TEST(KeyDirectory, FirstVisitDrawsTheBoxOnPage1OverTheTerminalText) {
  TestPlatform tp;
  startWithText(tp);
  tp.state.keys.function[1] = "ATDT5551234\r";
  tp.state.keys.function[10] = std::string(40, 'x');
  tp.keyboard.press(scan::kAltK);
  tp.resume();
  // Each row is 42 characters, columns 39 to 80: the frame, 38 cells inside it, the frame again
  // and two blanks.
  const std::vector<std::string> box = {
      "\xd5" + rep(205, 38) + "\xb8  ",
      boxed("     ===FUNCTION KEY DIRECTORY===     ") + "  ",
      boxed(std::string(15, ' ') + "Func F1-10" + std::string(13, ' ')) + "  ",
      boxed("F-   Input String" + std::string(21, ' ')) + "  ",
      boxed(" 1 = ATDT5551234}" + std::string(21, ' ')) + "  ",
      boxed(" 2 = " + std::string(33, ' ')) + "  ",
  };
  for (size_t i = 0; i < box.size(); ++i) EXPECT_EQ(boxPart(tp, i + 1), box[i]) << i + 1;
  // Key n of a page stands on row n + 4. The label takes 5 of the 38 inner cells, so 33 of the 40
  // stored characters are shown.
  EXPECT_EQ(boxPart(tp, 14), boxed("10 = " + std::string(33, 'x')) + "  ");
  EXPECT_EQ(boxPart(tp, 15), "\xc6" + rep(205, 38) + "\xb5  ");
  EXPECT_EQ(boxPart(tp, 16), boxed("Press:  R to revise Func-F assignments") + "  ");
  EXPECT_EQ(boxPart(tp, 17), boxed("    F / B to page through directory   ") + "  ");
  EXPECT_EQ(boxPart(tp, 18), boxed("        X to exit to terminal         ") + "  ");
  EXPECT_EQ(boxPart(tp, 19), "\xd4" + rep(205, 38) + "\xbe  ");
  // The text beside the box must survive on the rows next to it and on those below it.
  for (int r = 1; r <= 24; ++r) {
    std::string left = "text of row " + std::to_string(r);
    left.resize(38, ' ');
    EXPECT_EQ(tp.screen().rowText(r).substr(0, 38), left) << r;
  }
  EXPECT_EQ(tp.screen().cell(3, 55).foreground, 15);  // the page label
  EXPECT_EQ(tp.screen().cell(4, 40).background, 7);   // the reverse heading
  EXPECT_EQ(tp.screen().row(), 16);
  // The inside of the box starts at column 40, so "Press:" ends at 45 and the cursor waits just
  // after it.
  EXPECT_EQ(tp.screen().column(), 46);
  EXPECT_TRUE(tp.screen().cursorVisible());
}

TEST(KeyDirectory, ExitLeavesTheBoxWithProceedAndTheCursorWhereTheTerminalHadIt) {
  TestPlatform tp;
  startWithText(tp);
  // Alt-J opens the directory as Alt-K does. The "q" is no choice here and must be swallowed:
  // received() stays empty below.
  tp.keyboard.press(scan::kAltJ).type("qx");
  tp.resume();
  EXPECT_EQ(boxPart(tp, 16), boxed("===Proceed ..." + std::string(24, ' ')) + "  ");
  EXPECT_EQ(boxPart(tp, 17), boxed(std::string(38, ' ')) + "  ");
  EXPECT_EQ(tp.screen().row(), 7);
  EXPECT_EQ(tp.screen().column(), 5);
  EXPECT_EQ(tp.line.received(), "");
  // Keys reach the line again, which shows that the exit gave the keyboard back to the terminal.
  tp.keyboard.type("typed");
  tp.resume();
  EXPECT_EQ(tp.line.received(), "typed");
}

TEST(KeyDirectory, PagesTurnRoundAndTheLastPageIsKeptForTheNextVisit) {
  struct Case {
    std::string keys;
    std::string label;
    int firstKey;
  };
  const Case cases[] = {
      {"", "Func", 1},    {"b", "Ctrl", 31},   {"bf", "Func", 1},   {"F", " Alt", 11},
      {"ff", "Shft", 21}, {"fff", "Ctrl", 31}, {"ffff", "Func", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    tp.startTerminal();
    for (int k = 1; k <= 40; ++k) tp.state.keys.function[k] = "string " + std::to_string(k);
    // The box is read on the second visit, so a case fails if the paging is wrong or if the page
    // is forgotten at the exit. With "b" page 1 turns back to page 4, whose first key is 3 * 10 +
    // 1 = 31.
    tp.keyboard.press(scan::kAltK).type(c.keys).type("x").press(scan::kAltK);
    tp.resume();
    EXPECT_EQ(tp.row(3).substr(54, 10), c.label + " F1-10");
    // Index 39 skips the 38 columns left of the box and its frame. " 1 = string 1" fills 13 of the
    // 38 cells and needs 25 blanks; a two-digit key number needs 24.
    EXPECT_EQ(tp.row(5).substr(39), " 1 = string " + std::to_string(c.firstKey) +
                                        std::string(c.firstKey < 10 ? 25 : 24, ' ') + "\xb3");
    EXPECT_EQ(boxPart(tp, 16), boxed("Press:  R to revise " + c.label + "-F assignments") + "  ");
  }
}

TEST(KeyDirectory, StoredBytesAreDrawnAsGlyphsInThirtyThreeCells) {
  TestPlatform tp;
  startWithText(tp);
  // Seven special bytes and 40 letters make 47, of which 33 are drawn: the seven and 26 of the
  // "y". A carriage return shows as "}", the other control bytes as the letter 64 above them: 1 is
  // A, 12 is L, 7 is G and 27 is "[".
  tp.state.keys.function[3] = std::string("a\rb\x01\x0c\x07\x1b", 7) + std::string(40, 'y');
  tp.keyboard.press(scan::kAltK);
  tp.resume();
  EXPECT_EQ(boxPart(tp, 7), boxed(" 3 = a}bALG[" + std::string(26, 'y')) + "  ");
  EXPECT_EQ(tp.screen().cell(7, 48).foreground, 15);  // "A" for byte 1, highlighted
  EXPECT_EQ(tp.screen().cell(7, 48).background, 0);
  EXPECT_EQ(tp.screen().cell(7, 47).foreground, 7);
  EXPECT_EQ(tp.row(8).substr(0, 13), "text of row 8");  // nothing cleared or moved
  // Byte 7 rings the bell when it is acted on; here it may only appear as a "G".
  EXPECT_EQ(tp.console.beeps(), 0);
}

TEST(KeyDirectory, FunctionKeysChooseTheStringAndItsLabel) {
  struct Case {
    int scanCode;
    int page;
    int number;
    std::string label;
  };
  // A plain function key belongs to the page on show: F2 on page 3 is 2 * 10 + 2 = 22. With Alt,
  // Shift or Ctrl the key names its own page whatever is shown, so Alt-F3 on page 1 is 13.
  const Case cases[] = {
      {scan::kF1, 1, 1, "Func-F 1"},          {scan::kF1 + 1, 3, 22, "Shft-F 2"},
      {scan::kF1 + 9, 2, 20, " Alt-F 10"},    {scan::kF1 + 9, 4, 40, "Ctrl-F 10"},
      {scan::kAltF1 + 2, 1, 13, " Alt-F 3"},  {scan::kShiftF1, 4, 21, "Shft-F 1"},
      {scan::kCtrlF1 + 1, 1, 32, "Ctrl-F 2"}, {scan::kCtrlF1 + 9, 3, 40, "Ctrl-F 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(revisedKeyOf(c.scanCode, c.page), (RevisedKey{c.number, c.label}));
  }
  // The first three codes lie directly beside a block of ten function keys, where an off-by-one
  // range check would let them in.
  for (int scanCode : {scan::kF1 - 1, scan::kF1 + 10, scan::kAltF1 + 10, scan::kHome, 0}) {
    EXPECT_EQ(revisedKeyOf(scanCode, 1), std::nullopt) << scanCode;
  }
}

TEST(KeyDirectory, ReviseDrawsTheEditingAreaBelowTheBox) {
  TestPlatform tp;
  tp.startTerminal();
  // Two "f" turn to the third page, so the plain F2 that follows means Shft-F 2.
  tp.keyboard.press(scan::kAltK).type("ffr").press(scan::kF1 + 1);
  tp.resume();  // the script ends in the line input
  EXPECT_EQ(tp.row(15), rep(205, 80));
  EXPECT_EQ(tp.row(16), "New input string for Shft-F 2:");
  EXPECT_EQ(tp.row(17), "\x10");
  EXPECT_EQ(tp.row(18), "");
  EXPECT_EQ(tp.row(20), rep(196, 80));
  EXPECT_EQ(tp.row(21), "Use } as substitute for carriage returns");
  EXPECT_EQ(tp.row(22), "       \x11\xc4\xd9 to leave key unchanged");
  EXPECT_EQ(tp.row(23), "<space>\x11\xc4\xd9 to clear key");
  EXPECT_EQ(tp.screen().row(), 17);
  // Column 1 holds the prompt glyph, so typing starts at column 2.
  EXPECT_EQ(tp.screen().column(), 2);
}

TEST(KeyDirectory, ARevisedLineIsStoredInFileAndMemoryAndTheBoxRedrawnOnItsPage) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kAltK).type("ffr").press(scan::kF1 + 1);
  // The first "}" is part of the typed string; the real Enter ends the entry, and "x" then leaves
  // the redrawn box.
  tp.keyboard.type("ATZ}ATDT 555").press("\r").type("x");
  tp.resume();
  EXPECT_EQ(tp.state.keys.function[22], "ATZ\rATDT 555");
  // Record 0 is the header, so key 22 starts at byte 22 * 128 = 2816. File and memory both hold a
  // carriage return where "}" was typed.
  EXPECT_EQ(tp.dir.read("meridox.key").substr(22 * 128, 128), keyRecord("ATZ\rATDT 555"));
  EXPECT_EQ(tp.row(3).substr(54, 4), "Shft");
  EXPECT_EQ(boxPart(tp, 6), boxed(" 2 = ATZ}ATDT 555" + std::string(21, ' ')) + "  ");
  // The editing area is cleared and the box drawn again.
  EXPECT_EQ(tp.row(15), std::string(38, ' ') + "\xc6" + rep(205, 38) + "\xb5");
  EXPECT_EQ(tp.row(17).substr(0, 38), std::string(38, ' '));
  EXPECT_EQ(tp.row(20), "");
  EXPECT_EQ(tp.row(23), "");

  // Shift-F2 in the terminal sends key 22, which shows that the new string is in use without a
  // restart.
  tp.keyboard.press(scan::kShiftF1 + 1);
  tp.resume();
  EXPECT_EQ(tp.line.received(), "ATZ\rATDT 555");
}

TEST(KeyDirectory, EnterLeavesAKeyAndItsRecordAsTheyWere) {
  TestPlatform tp;
  KeyStrings keys;
  keys.function[5] = "five";
  tp.dir.write("meridox.key", keyFileImage(keys));
  tp.startTerminal();
  // Read after start-up, which loads the file, so that the comparison covers the revision alone.
  const std::string before = tp.dir.read("meridox.key");
  tp.keyboard.press(scan::kAltK).type("r").press(scan::kF1 + 4).press("\r").type("x");
  // Back in the terminal, F5 must still send the old string.
  tp.keyboard.press(scan::kF1 + 4);
  tp.resume();
  EXPECT_EQ(tp.dir.read("meridox.key"), before);
  EXPECT_EQ(tp.line.received(), "five");
}

TEST(KeyDirectory, ABlankClearsAKeyChosenByCtrlFOnAnyPageForThisRunAndTheNext) {
  TestPlatform tp;
  KeyStrings keys;
  keys.function[32] = "ctrl two";
  keys.function[5] = "five";
  tp.dir.write("meridox.key", keyFileImage(keys));
  tp.startTerminal();
  // The box is on the Alt page when Ctrl-F2 is pressed, yet key 32 is meant. A single blank clears
  // the key, where a bare Enter would keep it.
  tp.keyboard.press(scan::kAltK).type("fr").press(scan::kCtrlF1 + 1).type(" ").press("\r");
  // The cleared Ctrl-F2 sends nothing, so "five" from F5 is all that arrives.
  tp.keyboard.type("x").press(scan::kCtrlF1 + 1).press(scan::kF1 + 4);
  tp.resume();
  EXPECT_EQ(tp.state.keys.function[32], "");
  EXPECT_EQ(tp.dir.read("meridox.key").substr(32 * 128, 128),
            std::string(126, ' ') + std::string(2, '\0'));
  EXPECT_EQ(tp.line.received(), "five");

  // A second platform plays the next run. It gets nothing but the file, so equal strings show that
  // file and memory agree.
  TestPlatform next;
  next.dir.write("meridox.key", tp.dir.read("meridox.key"));
  loadKeyStrings(next.ctx());
  EXPECT_EQ(next.state.keys.function, tp.state.keys.function);
}

TEST(KeyDirectory, TheLineTakes126CharactersAndRefusesThe127th) {
  TestPlatform tp;
  tp.startTerminal();
  // A record has 126 bytes for text. The last "k" is dropped, and the Enter after it still ends
  // the entry normally.
  tp.keyboard.press(scan::kAltK).type("r").press(scan::kF1).type(std::string(127, 'k'));
  tp.keyboard.press("\r").type("x");
  tp.resume();
  EXPECT_EQ(tp.state.keys.function[1], std::string(126, 'k'));
  EXPECT_EQ(keyStringOf(tp.dir.read("meridox.key").substr(128, 128)), std::string(126, 'k'));
}

TEST(KeyDirectory, OnlyFunctionKeysAndXCountWhileChoosing) {
  TestPlatform tp;
  tp.startTerminal();
  // After "r" the menu letters lose their meaning: "f" must not turn the page here.
  tp.keyboard.press(scan::kAltK).type("r").type("q1f").press(scan::kHome).press(scan::kAltR);
  tp.resume();
  EXPECT_EQ(boxPart(tp, 16), boxed("Press Func. key to revise:" + std::string(12, ' ')) + "  ");
  EXPECT_EQ(boxPart(tp, 18), boxed("   or X to exit to terminal" + std::string(11, ' ')) + "  ");
  EXPECT_EQ(tp.screen().row(), 16);
  // The 26 characters of the prompt fill columns 40 to 65, and the cursor waits in the next one.
  EXPECT_EQ(tp.screen().column(), 66);
  EXPECT_EQ(tp.row(20), "");  // no editing area
}

TEST(KeyDirectory, ADamagedFileAtReviseIsKeptAndRewrittenFromTheStringsHeld) {
  TestPlatform tp;
  tp.startTerminal();
  // Set after start-up, because loading the key file would overwrite them.
  for (int k = 1; k <= 40; ++k) tp.state.keys.function[k] = "held " + std::to_string(k);
  // The file is spoiled while the program runs, so the damage is met when the file is opened to
  // revise and not at loading.
  tp.dir.write("meridox.key", "scribbled over");
  tp.keyboard.press(scan::kAltK).type("r");
  tp.resume();
  EXPECT_EQ(boxPart(tp, 17), boxed("*** Old file kept as meridox.key.bak  ") + "  ");
  EXPECT_EQ(tp.dir.read("meridox.key.bak"), "scribbled over");
  tp.keyboard.press(scan::kAltK).type("r").press(scan::kF1 + 2).type("three").press("\r");
  tp.resume();
  KeyStrings expected;
  // Taken from memory after the revision: the file must hold the new key 3 and also the 39 strings
  // that the damaged file could not supply.
  expected.function = tp.state.keys.function;
  EXPECT_EQ(tp.state.keys.function[3], "three");
  EXPECT_EQ(tp.state.keys.function[4], "held 4");
  EXPECT_EQ(tp.dir.read("meridox.key"), keyFileImage(expected));
}

TEST(KeyDirectory, AKeyFileThatCantBeWrittenStillRevisesTheStringInMemory) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.keys.function[2] = "two";
  // The open for revising fails. The directory must say so on row 17 and still offer the keys.
  tp.faults.failAt(site::kOpenKeyFileToRevise, fail::kWriteProtected);
  tp.keyboard.press(scan::kAltK).type("r");
  tp.resume();
  EXPECT_EQ(boxPart(tp, 17), boxed("*** Can't write meridox.key" + std::string(11, ' ')) + "  ");
  tp.faults.failAt(site::kOpenKeyFileToRevise, fail::kWriteProtected);
  tp.keyboard.press(scan::kAltK).type("r").press(scan::kF1).type("one").press("\r").type("x");
  tp.keyboard.press(scan::kF1);
  tp.resume();
  EXPECT_EQ(tp.state.keys.function[1], "one");
  EXPECT_EQ(tp.state.keys.function[2], "two");
  EXPECT_EQ(tp.line.received(), "one");

  SCOPED_TRACE("a file that can no longer be written when the key is stored");
  // Another point of failure: this fault strikes when the revised string is written, after the
  // choice and the typing.
  tp.faults.failAt(site::kWriteRevisedKeyFile, fail::kWriteProtected);
  tp.keyboard.press(scan::kAltK).type("r").press(scan::kF1 + 2).type("three").press("\r");
  // A second revision in the same visit must work after the first could not be written.
  tp.keyboard.type("r").press(scan::kF1 + 3).type("four").press("\r").type("x");
  tp.keyboard.press(scan::kF1 + 2).press(scan::kF1 + 3);
  tp.resume();
  EXPECT_EQ(tp.state.keys.function[3], "three");
  EXPECT_EQ(tp.state.keys.function[4], "four");
  // received() gathers what was sent during the whole test, so the "one" from before leads.
  EXPECT_EQ(tp.line.received(), "onethreefour");
}

TEST(KeyDirectory, TheCaptureFileGetsChannel2BackAfterARevision) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.captureOn = true;
  tp.state.transfer.receiveFileName = "CAP.TXT";
  // The key file is opened on channel 2 as well, so a revision has to take the channel from the
  // capture file and hand it back.
  tp.state.channels.channel2 = tp.files->open("CAP.TXT", OpenMode::Append, Site{1});
  tp.line.send("before ");
  tp.resume();
  tp.keyboard.press(scan::kAltK).type("r").press(scan::kF1).type("k").press("\r").type("x");
  tp.resume();
  tp.line.send("after");
  tp.resume();
  // "before " must survive the reopening, and "after" must land in the capture file and not in the
  // key file.
  EXPECT_EQ(tp.dir.read("CAP.TXT"), "before after");
  EXPECT_EQ(tp.state.keys.function[1], "k");
}

}  // namespace
}  // namespace meridox::test
