// The terminal in ANSI mode: Alt-A, the received sequences on rows 1 to 24, the
// answers on the line, the keys, capture, printer, screen dump and the dialogs.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// Starts a terminal, switches it to ANSI mode with Alt-A and lets a test feed it host bytes
// through receive(), which also runs the program on them. The Alt-A message takes row 3, so a test
// that does not move the cursor begins on row 4. Tests then read the screen, the bytes sent on the
// line or the files written. Those that need the switch itself, or the dumb terminal, set up a
// TestPlatform of their own.
struct InAnsiMode {
  TestPlatform tp;
  InAnsiMode() {
    tp.startTerminal();
    tp.keyboard.press(scan::kAltA);
    tp.resume();
  }
  void receive(const std::string& bytes) {
    tp.line.send(bytes);
    tp.resume();
  }
};

TEST(AnsiMode, AltATogglesWithItsMessagesOnLinesOfTheirOwn) {
  TestPlatform tp;
  tp.startTerminal();
  tp.line.send("abc");
  tp.resume();
  tp.keyboard.press(scan::kAltA);
  tp.resume();
  EXPECT_TRUE(tp.state.modes.ansiOn);
  EXPECT_EQ(tp.row(2), "abc");
  // The message first leaves the row that holds "abc" and ends with a line end of its own, so the
  // next data start on row 4.
  EXPECT_EQ(tp.row(3), "===ANSI TERMINAL ON===");
  tp.line.send("\x1b[1mx");
  tp.resume();
  EXPECT_EQ(tp.row(4), "x");
  tp.keyboard.press(scan::kAltA);
  tp.resume();
  EXPECT_FALSE(tp.state.modes.ansiOn);
  EXPECT_EQ(tp.row(5), "===ANSI TERMINAL OFF===");
  tp.line.send("\x1b[1m");
  tp.resume();
  EXPECT_EQ(tp.row(6), "\x1b[1m");  // the dumb terminal again: glyphs
}

TEST(AnsiMode, SequencesDrawRows1To24AndLeaveLine25) {
  InAnsiMode t;
  const std::string status = t.tp.row(25);
  // "end" fills columns 78 to 80 of row 24 without scrolling; the line end then scrolls once,
  // which moves it to row 23. Rows 25 and 99 are both held to row 24, so the z overwrites the b of
  // "bottom". The colour reset before "end" explains the foreground 7 expected below.
  t.receive("\x1b[2J\x1b[H\x1b[31mred\x1b[0m\x1b[24;78Hend\r\n\x1b[25;1Hbottom\x1b[99;1Hz");
  EXPECT_EQ(t.tp.row(25), status);
  EXPECT_EQ(t.tp.row(1), "");  // scrolled away by the line end on row 24
  EXPECT_EQ(t.tp.row(23), std::string(77, ' ') + "end");
  EXPECT_EQ(t.tp.row(24), "zottom");
  EXPECT_EQ(t.tp.screen().cell(23, 78).foreground, 7);
}

TEST(AnsiMode, AnswersGoOnTheLineAndNothingElseDoes) {
  InAnsiMode t;
  // Clears what was sent earlier, so that the comparison covers the answers alone.
  t.tp.line.clearReceived();
  // The cursor report must give the position set just before it, 5;7. The title string and the
  // final window request get no answer.
  t.receive("\x1b[5;7H\x1b[6n\x1b[5n\x1b[c\x1b]0;title\x07\x1b[21t");
  EXPECT_EQ(t.tp.line.received(), "\x1b[5;7R\x1b[0n\x1b[?6c");
}

TEST(AnsiMode, ArrowsSendCursorSequencesAsTheHostAsks) {
  InAnsiMode t;
  t.tp.line.clearReceived();
  t.tp.keyboard.press(scan::kUp).press(scan::kDown).press(scan::kRight).press(scan::kLeft);
  t.tp.resume();
  EXPECT_EQ(t.tp.line.received(), "\x1b[A\x1b[B\x1b[C\x1b[D");
  // This sequence turns on application cursor keys: from here an arrow sends ESC O and its letter
  // instead of ESC [ and its letter.
  t.receive("\x1b[?1h");
  t.tp.line.clearReceived();
  t.tp.keyboard.press(scan::kUp).press(scan::kLeft);
  t.tp.resume();
  EXPECT_EQ(t.tp.line.received(), "\x1bOA\x1bOD");
}

TEST(AnsiMode, CaptureKeepsTheSequencesAfterTheStripTable) {
  InAnsiMode t;
  t.tp.state.settings.stripTable[0] = StripPair{'Q', ""};
  // The count has to go with the entry, as it tells how much of the table is in use. The pair
  // replaces Q with nothing, so the file lacks the Q but keeps the escape sequences around it.
  t.tp.state.settings.stripCount = 1;
  t.tp.state.modes.captureOn = true;
  t.tp.state.channels.channel2 = t.tp.files->open("CAP.TXT", OpenMode::Append, Site{1});
  t.receive("\x1b[1;31mQred\x1b[0m\r\n");
  EXPECT_EQ(t.tp.dir.read("CAP.TXT"), "\x1b[1;31mred\x1b[0m\r\n");
}

TEST(AnsiMode, PrinterTakesTheTextWithoutTheSequences) {
  InAnsiMode t;
  t.tp.state.modes.printoutOn = true;
  // Printout is set up by hand here, without the toggle key, so no message or printer init string
  // gets into the file. The blank between the two sequences is text and must be printed.
  t.tp.printer->setWidth("LPT1:", 255, Site{1});
  t.tp.state.channels.printer = t.tp.printer->open("LPT1:", Site{1});
  t.receive("\x1b[1;31mred\x1b[0m \x1b[4mline\x1b[24m\r\n");
  EXPECT_EQ(t.tp.dir.read("printer.prn"), "red line\r\n");
}

TEST(AnsiMode, ScreenDumpWritesTheEmulatedScreen) {
  InAnsiMode t;
  // After ESC ( 0 the letters l, q and k stand for line graphics, and the dump must hold those
  // glyphs, not the letters. Row 3 starts after two rows of 81 bytes; 4 blanks, 5 letters, 3
  // glyphs and 67 blanks make its 79 columns.
  t.receive("\x1b[2J\x1b[3;5H\x1b[7mboxed\x1b[0m\x1b(0lqk\x1b(B");
  t.tp.keyboard.press(scan::kAltS);
  t.tp.resume();
  const std::string dump = t.tp.dir.read("SCRNDUMP.MDX");
  // The dump's rows are 79 columns, each ended by CR LF.
  EXPECT_EQ(dump.substr(2 * 81, 81), "    boxed\xda\xc4\xbf" + std::string(67, ' ') + "\r\n");
}

TEST(AnsiMode, ADialogGivesTheEmulatedScreenBackWhole) {
  InAnsiMode t;
  t.receive("\x1b[2J\x1b[1;1Htop\x1b[12;40H\x1b[44mmiddle\x1b[0m\x1b[24;1Hbottom\x1b[10;10H");
  const ScreenBuffer::UpperRows before = t.tp.screen().upperRows();
  t.tp.keyboard.press(scan::kAltP).type("x");
  t.tp.resume();
  EXPECT_TRUE(t.tp.screen().upperRows() == before);
  EXPECT_EQ(t.tp.screen().row(), 10);
  EXPECT_EQ(t.tp.screen().column(), 10);
  // The next character shows that the terminal itself also goes on from column 10, not just the
  // visible cursor.
  t.receive("Z");
  EXPECT_EQ(t.tp.row(10), "         Z");
}

TEST(AnsiMode, EchoGoesThroughTheTerminal) {
  InAnsiMode t;
  t.tp.state.modes.echoOn = true;
  // The return goes back to column 1 but stays on row 4, so the Up key must end on row 3.
  t.tp.keyboard.type("ab\r");
  t.tp.resume();
  t.tp.keyboard.press(scan::kUp);
  t.tp.resume();
  EXPECT_EQ(t.tp.row(4), "ab");  // the cursor went up a row, no glyphs of ESC [ A
  EXPECT_EQ(t.tp.screen().row(), 3);
}

TEST(AnsiMode, AltUSwitchesTheHostCharacterSetWithItsMessages) {
  InAnsiMode t;
  t.tp.keyboard.press(scan::kAltU);
  t.tp.resume();
  EXPECT_TRUE(t.tp.state.ansi.utf8());
  EXPECT_EQ(t.tp.row(5), "===UTF-8 ON===");
  // A box corner, an e with acute and a euro sign. The first two have glyphs in the PC character
  // set; the euro has none and is shown as FE.
  t.receive("\xE2\x94\x8C\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(t.tp.row(6), "\xDA\x82\xFE");
  t.tp.keyboard.press(scan::kAltU);
  t.tp.resume();
  EXPECT_FALSE(t.tp.state.ansi.utf8());
  EXPECT_EQ(t.tp.row(7), "===UTF-8 OFF===");
  // With UTF-8 off the same two bytes are two separate glyphs again.
  t.receive("\xC3\xA9");
  EXPECT_EQ(t.tp.row(8), "\xC3\xA9");
}

// In the dumb terminal Alt-U only sets what the ANSI terminal takes when it comes on.
TEST(AnsiMode, AltUInTheDumbTerminalKeepsTheSettingForLater) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kAltU);
  tp.resume();
  EXPECT_EQ(tp.row(3), "===UTF-8 ON===");
  tp.line.send("\xC3\xA9");
  tp.resume();
  EXPECT_EQ(tp.row(4), "\xC3\xA9");  // glyphs, as always
  tp.keyboard.press(scan::kAltA);
  tp.resume();
  tp.line.send("\xC3\xA9");
  tp.resume();
  EXPECT_EQ(tp.row(6), "\x82");
}

TEST(AnsiMode, TypedCharactersGoOutInUtf8AndFunctionKeysAsStored) {
  struct Case {
    bool ansi;
    bool utf8;
    std::string sent;
  };
  // Only ANSI mode and UTF-8 together turn the typed byte 82 into C3 A9. The function key string,
  // which also holds an 82, goes out unchanged in all four cases.
  const Case cases[] = {
      {false, false, "a\x82\x01"},
      {false, true, "a\x82\x01"},  // the dumb terminal sends the byte
      {true, false, "a\x82\x01"},
      {true, true, "a\xC3\xA9\x01"},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    tp.startTerminal();
    tp.state.modes.ansiOn = c.ansi;
    tp.state.ansi.setUtf8(c.utf8);
    tp.state.keys.function[1] = "\x82x";
    tp.line.clearReceived();
    tp.keyboard.type("a\x82\x01");
    tp.resume();
    EXPECT_EQ(tp.line.received(), c.sent) << c.ansi << c.utf8;
    tp.line.clearReceived();
    tp.keyboard.press(scan::kF1);
    tp.resume();
    EXPECT_EQ(tp.line.received(), "\x82x") << c.ansi << c.utf8;
  }
}

TEST(AnsiMode, EchoOfATypedCharacterShowsItsGlyph) {
  InAnsiMode t;
  t.tp.state.ansi.setUtf8(true);
  t.tp.state.modes.echoOn = true;
  t.tp.keyboard.type("\x82\x9C");
  t.tp.resume();
  // Each typed character takes one column, although it goes out as two bytes.
  EXPECT_EQ(t.tp.row(4), "\x82\x9C");
}

}  // namespace
}  // namespace meridox::test
