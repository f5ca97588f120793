// The ANSI terminal: sequences from VT102 and ANSI-BBS hosts and the cells, cursor
// and answers they leave.
#include "platform/ansi_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vt_parser.h"

namespace meridox {
namespace {

// Feeds host bytes to AnsiTerminal and compares what they leave in a ScreenBuffer, in the answer
// string and in the printer text. Each test builds its own fixture, so no cursor, pen or parser
// state passes from one test to the next. Three tables of cases cover screen layout, answers and
// colours, and the layout table's type serves a second suite with UTF-8 switched on. The single
// tests take what a table row can't express: input split over several feeds, changes the program
// makes to the screen between feeds, scrollback, beeps and dirty rows. The last two drive VtParser
// alone, a byte at a time.
struct Terminal {
  ScreenBuffer screen;
  AnsiTerminal ansi;
  std::string answers;
  std::string printed;

  // Row 25 gets a text of its own before any input, so a scroll, erase or cursor move that reaches
  // below row 24 shows up as a changed status line. The cursor then goes home, because the
  // terminal writes from wherever the screen's cursor stands.
  Terminal() {
    screen.locate(25, 1);
    screen.write("status line");
    screen.locate(1, 1);
  }
  // May be called repeatedly: the terminal keeps its state between calls, and the printer text of
  // later chunks is added to that of earlier ones.
  void feed(std::string_view bytes) { ansi.feed(screen, bytes, answers, &printed); }
  // Trailing blanks go, so an erased row compares equal to "". Blanks hide their colours here; a
  // test that cares about the background of an erased cell has to look at the cell itself.
  std::string row(int r) const {
    std::string text = screen.rowText(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  std::string cursor() const {
    return std::to_string(screen.row()) + "," + std::to_string(screen.column());
  }
};

// A row of the expected screen: the row number and its text without trailing blanks.
struct RowText {
  int row;
  std::string text;
};

struct ScreenCase {
  // Becomes part of the test's name through the lambda at the end of the table, so it must be
  // unique in its table and hold nothing but letters, digits and underscores, as GoogleTest
  // demands.
  const char* name;
  std::string input;
  // Rows not listed are not compared. A case that needs a row to have stayed or become blank lists
  // it with an empty text, as the wrap cases do for row 2.
  std::vector<RowText> rows;
  std::string cursor;  // "row,column" after the input
};

class AnsiScreen : public ::testing::TestWithParam<ScreenCase> {};

// The cursor is checked beside the rows because many faults show there first: after a glyph in
// column 80 the rows look the same whether or not the wrap was already carried out.
TEST_P(AnsiScreen, LeavesTheRowsAndTheCursor) {
  const ScreenCase& c = GetParam();
  Terminal t;
  t.feed(c.input);
  for (const RowText& r : c.rows) EXPECT_EQ(t.row(r.row), r.text) << "row " << r.row;
  EXPECT_EQ(t.cursor(), c.cursor);
  // Checked in each case, including those that scroll at row 24, erase the whole display or fill
  // it with the alignment pattern.
  EXPECT_EQ(t.row(25), "status line");
  EXPECT_EQ(t.answers, "");
}

// Kept apart from the letters that follow it: a hex escape in a literal takes in all hex digits
// after it, so ESC and "D" written as one literal would be read as a single number. Being a
// std::string, it also lets the literals be joined with +.
const std::string kEsc = "\x1b";
const std::string kCsi = "\x1b[";

// Wrap: from column 79, "abc" puts a in 79 and b in 80, where the cursor stays until c goes to row
// 2, leaving 2,2. Region 2;4: a line feed on row 4 moves rows 3 and 4 up and leaves 1 and 5 alone.
// CSI M is both delete line and the start of music, so what follows decides. In the long music
// case the 2000 letters come out as text: they fill 25 lines of 80, and x starts the next one, on
// row 24 after scrolling.
INSTANTIATE_TEST_SUITE_P(
    Sequences, AnsiScreen,
    ::testing::Values(
        ScreenCase{"PlainTextAndLineFeedKeepsTheColumn", "ab\ncd", {{1, "ab"}, {2, "  cd"}}, "2,5"},
        ScreenCase{"CarriageReturnLineFeed", "ab\r\ncd", {{1, "ab"}, {2, "cd"}}, "2,3"},
        ScreenCase{"CursorPosition",
                   kCsi + "5;10Hx" + kCsi + "H" + "y",
                   {{1, "y"}, {5, "         x"}},
                   "1,2"},
        ScreenCase{"CursorPositionIsClamped",
                   kCsi + "99;99Hz",
                   {{24, std::string(79, ' ') + "z"}},
                   "24,80"},
        ScreenCase{
            "RelativeMoves",
            kCsi + "10;10H" + kCsi + "3A" + kCsi + "2D" + "a" + kCsi + "B" + kCsi + "4C" + "b",
            {{7, "       a"}, {8, "            b"}},
            "8,14"},
        ScreenCase{"MovesStopAtTheEdges",
                   kCsi + "50A" + kCsi + "50D" + "a" + kCsi + "99B" + kCsi + "99C" + "b",
                   {{1, "a"}, {24, std::string(79, ' ') + "b"}},
                   "24,80"},
        ScreenCase{
            "DeferredWrap", kCsi + "1;79Habc", {{1, std::string(78, ' ') + "ab"}, {2, "c"}}, "2,2"},
        ScreenCase{"WrapWaitsForTheNextGlyph",
                   kCsi + "1;79Hab",
                   {{1, std::string(78, ' ') + "ab"}},
                   "1,80"},
        ScreenCase{"CarriageReturnCancelsThePendingWrap",
                   kCsi + "1;79Hab\rX",
                   {{1, "X" + std::string(77, ' ') + "ab"}, {2, ""}},
                   "1,2"},
        ScreenCase{"NoAutoWrapOverwritesColumn80",
                   kCsi + "?7l" + kCsi + "1;79Habc",
                   {{1, std::string(78, ' ') + "ac"}, {2, ""}},
                   "1,80"},
        ScreenCase{"LineFeedOnRow24Scrolls",
                   "top" + kCsi + "24H" + "end\n",
                   {{1, ""}, {23, "end"}, {24, ""}},
                   "24,4"},
        ScreenCase{"ScrollingRegion",
                   "1\r\n2\r\n3\r\n4\r\n5" + kCsi + "2;4r" + kCsi + "4H\nX",
                   {{1, "1"}, {2, "3"}, {3, "4"}, {4, "X"}, {5, "5"}},
                   "4,2"},
        ScreenCase{"RegionHomesTheCursor", kCsi + "10;10H" + kCsi + "3;5rQ", {{1, "Q"}}, "1,2"},
        ScreenCase{"OriginMode",
                   kCsi + "3;5r" + kCsi + "?6h" + "a" + kCsi + "9;1Hb",
                   {{3, "a"}, {5, "b"}},
                   "5,2"},
        ScreenCase{"ReverseIndexAtTheTopScrollsDown",
                   "1\r\n2" + kCsi + "H" + kEsc + "MX",
                   {{1, "X"}, {2, "1"}, {3, "2"}},
                   "1,2"},
        ScreenCase{"IndexAndNextLine",
                   "a" + kEsc + "Db" + kEsc + "Ec",
                   {{1, "a"}, {2, " b"}, {3, "c"}},
                   "3,2"},
        ScreenCase{"InsertLine",
                   "1\r\n2\r\n3" + kCsi + "2H" + kCsi + "L" + "X",
                   {{1, "1"}, {2, "X"}, {3, "2"}, {4, "3"}},
                   "2,2"},
        ScreenCase{"DeleteLines",
                   "1\r\n2\r\n3\r\n4" + kCsi + "2H" + kCsi + "2M",
                   {{1, "1"}, {2, "4"}, {3, ""}},
                   "2,1"},
        ScreenCase{"InsertAndDeleteLineStayInTheRegion",
                   "1\r\n2\r\n3\r\n4\r\n5" + kCsi + "2;3r" + kCsi + "2H" + kCsi + "L",
                   {{1, "1"}, {2, ""}, {3, "2"}, {4, "4"}, {5, "5"}},
                   "2,1"},
        ScreenCase{"InsertAndDeleteCharacters",
                   "abcdef" + kCsi + "1;2H" + kCsi + "2@XY" + kCsi + "P",
                   {{1, "aXYcdef"}},
                   "1,4"},
        ScreenCase{"InsertModePushesTheRow",
                   "abc" + kCsi + "1;2H" + kCsi + "4hXY" + kCsi + "4lZ",
                   {{1, "aXYZc"}},
                   "1,5"},
        ScreenCase{
            "EraseCharacters", "abcdef" + kCsi + "1;2H" + kCsi + "3X", {{1, "a   ef"}}, "1,2"},
        ScreenCase{"EraseInLine",
                   "abcdef" + kCsi + "1;3H" + kCsi + "K\r\nabcdef" + kCsi + "2;3H" + kCsi +
                       "1K\r\nabcdef" + kCsi + "2K",
                   {{1, "ab"}, {2, "   def"}, {3, ""}},
                   "3,7"},
        ScreenCase{"EraseInDisplay",
                   "1\r\n2\r\n3\r\n4" + kCsi + "2;1H" + kCsi + "J",
                   {{1, "1"}, {2, ""}, {3, ""}},
                   "2,1"},
        ScreenCase{"EraseAboveTheCursor",
                   "1\r\n2\r\n345" + kCsi + "3;2H" + kCsi + "1J",
                   {{1, ""}, {2, ""}, {3, "  5"}},
                   "3,2"},
        ScreenCase{"EraseAll", "1\r\n2" + kCsi + "2J", {{1, ""}, {2, ""}}, "2,2"},
        ScreenCase{"TabStops", "\ta\tb", {{1, "        a       b"}}, "1,18"},
        ScreenCase{"TabSetAndClear",
                   kCsi + "3g" + kCsi + "1;5H" + kEsc + "H\r\tx\tY",
                   {{1, "    x" + std::string(74, ' ') + "Y"}},
                   "1,80"},
        ScreenCase{"BackTab", kCsi + "1;20H" + kCsi + "2Zx", {{1, "        x"}}, "1,10"},
        ScreenCase{"SaveAndRestoreCursor",
                   kCsi + "5;5H" + kEsc + "7" + kCsi + "H" + kEsc + "8x",
                   {{5, "    x"}},
                   "5,6"},
        ScreenCase{"PcSaveAndRestoreCursor",
                   kCsi + "3;3H" + kCsi + "s" + kCsi + "20H" + kCsi + "ux",
                   {{3, "  x"}},
                   "3,4"},
        ScreenCase{"BackspaceStopsAtColumn1", "ab\b\b\bX", {{1, "Xb"}}, "1,2"},
        ScreenCase{"AlignmentPattern",
                   kEsc + "#8",
                   {{1, std::string(80, 'E')}, {24, std::string(80, 'E')}},
                   "1,1"},
        ScreenCase{"HighBytesAreGlyphs",
                   "\xc9\xcd\xbb\x80\x9b\x9d",
                   {{1, "\xc9\xcd\xbb\x80\x9b\x9d"}},
                   "1,7"},
        ScreenCase{"DecGraphics",
                   kEsc + "(0lqkxa" + kEsc + "(Blq",
                   {{1, "\xda\xc4\xbf\xb3\xb1lq"}},
                   "1,8"},
        ScreenCase{"ShiftOutSelectsG1", kEsc + ")0q\x0eq\x0fq", {{1, "q\xc4q"}}, "1,4"},
        ScreenCase{"BritishPound", kEsc + "(A#" + kEsc + "(B#", {{1, "\x9c#"}}, "1,3"},
        ScreenCase{"OscDcsApcPmAreDropped",
                   kEsc + "]0;title\x07" + "a" + kEsc + "]2;x" + kEsc + "\\" + "b" + kEsc +
                       "Pq#0;1\x1b\\" + "c" + kEsc + "_apc" + kEsc + "\\" + "d" + kEsc + "^pm" +
                       kEsc + "\\" + "e",
                   {{1, "abcde"}},
                   "1,6"},
        ScreenCase{"CancelEndsASequence",
                   kCsi + "12\x18" + "A" + kCsi + "5\x1a" + "B",
                   {{1, "AB"}},
                   "1,3"},
        ScreenCase{"ControlInsideASequenceActs", kCsi + "2\rC", {{1, ""}}, "1,3"},
        ScreenCase{"PcModesAreIgnored", kCsi + "=7h" + kCsi + "=255l" + "ok", {{1, "ok"}}, "1,3"},
        ScreenCase{"MusicIsDropped",
                   "a" + kCsi + "MFT120O3L8CDEFGAB\x0e" + "b" + kCsi + "NC D E\x0e" + "c",
                   {{1, "abc"}},
                   "1,4"},
        ScreenCase{"BareDeleteLineBeforeText",
                   "1\r\n2\r\n3" + kCsi + "2H" + kCsi + "Mzz",
                   {{1, "1"}, {2, "zz"}, {3, ""}},
                   "2,3"},
        ScreenCase{"BareDeleteLineBeforeASequence",
                   "1\r\n2\r\n3" + kCsi + "2H" + kCsi + "M" + kCsi + "5HA",
                   {{1, "1"}, {2, "3"}, {3, ""}, {5, "A"}},
                   "5,2"},
        ScreenCase{"LongMusicIsBounded",
                   kCsi + "M" + std::string(2000, 'C') + "x",
                   {{1, std::string(80, 'C')}, {24, "x"}},
                   "24,2"},
        ScreenCase{"EndlessParametersAreCutOff",
                   kCsi + std::string(10000, '9') + ";" + std::string(5000, ';') + "Hq",
                   {{24, "q"}},
                   "24,2"},
        ScreenCase{"UnknownSequencesAreSwallowed",
                   kCsi + "?1049h" + kCsi + ">c" + kCsi + "1 q" + kEsc + "=" + kEsc + ">" + "x",
                   {{1, "x"}},
                   "1,2"},
        ScreenCase{"FullResetClearsAndHomes",
                   "abc" + kCsi + "5;5r" + kEsc + "c" + "d",
                   {{1, "d"}},
                   "1,2"}),
    [](const ::testing::TestParamInfo<ScreenCase>& each) { return std::string(each.param.name); });

struct AnswerCase {
  const char* name;
  std::string input;
  // The complete output, in order, for the whole input; an empty text means that the terminal must
  // stay silent.
  std::string answers;
};

class AnsiAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnsiAnswers, AnswerWhatTheHostAsks) {
  Terminal t;
  t.feed(GetParam().input);
  EXPECT_EQ(t.answers, GetParam().answers);
}

// In origin mode the report counts from the region's top: with region 5;10, CSI 2;3H goes to
// screen row 6, yet the answer is 2;3. The three forms of the device attributes request each get
// the same answer, one after the other. The last case holds well-formed requests, such as the OSC
// 52 clipboard query, that must produce no bytes, since an answer travels to the host like typed
// input.
INSTANTIATE_TEST_SUITE_P(
    Reports, AnsiAnswers,
    ::testing::Values(AnswerCase{"Status", kCsi + "5n", kCsi + "0n"},
                      AnswerCase{"CursorPosition", kCsi + "7;12H" + kCsi + "6n", kCsi + "7;12R"},
                      AnswerCase{"CursorPositionInOriginMode",
                                 kCsi + "5;10r" + kCsi + "?6h" + kCsi + "2;3H" + kCsi + "6n",
                                 kCsi + "2;3R"},
                      AnswerCase{"DeviceAttributes", kCsi + "c" + kCsi + "0c" + kEsc + "Z",
                                 kCsi + "?6c" + kCsi + "?6c" + kCsi + "?6c"},
                      AnswerCase{"NothingElse",
                                 kCsi + ">c" + kCsi + "x" + kEsc + "]52;c;?\x07" + kCsi + "?6n" +
                                     kCsi + "21t" + kEsc + "P$qm" + kEsc + "\\",
                                 ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& each) { return std::string(each.param.name); });

struct ColourCase {
  const char* name;
  std::string sgr;  // the sequences before an X is written
  // In order: character code, foreground, background, attributes. Colours are the PC's numbers
  // from 0 to 15, not the ANSI ones.
  Cell cell;
};

class AnsiColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(AnsiColours, MapOntoThePcColours) {
  Terminal t;
  // The X goes to the home cell with the pen the sequences left, so the one cell shows their
  // combined effect.
  t.feed(GetParam().sgr + "X");
  EXPECT_EQ(t.screen.cell(1, 1), GetParam().cell);
}

// ANSI and the PC swap red and blue: 31 gives 4 and 44 gives 1. Bold or bright adds 8, so bold
// green is 2 + 8 = 10, and 104 is 1 + 8 = 9. Reverse swaps first and bold then brightens the
// foreground shown: 1;7;34 starts as blue on black, becomes 0 on 1, then 8 on 1. For 38;2 the
// three colour values must be skipped with it; read as codes, the 1 would turn on bold and the X
// would be 10 instead of 2.
INSTANTIATE_TEST_SUITE_P(
    Rendition, AnsiColours,
    ::testing::Values(
        ColourCase{"Default", "", Cell{'X', 7, 0, 0}},
        ColourCase{"RedOnBlue", kCsi + "31;44m", Cell{'X', 4, 1, 0}},
        ColourCase{"Bold", kCsi + "1;32m", Cell{'X', 10, 0, 0}},
        ColourCase{"BrightColours", kCsi + "93;104m", Cell{'X', 14, 9, 0}},
        ColourCase{"Underline", kCsi + "4m", Cell{'X', 7, 0, attribute::kUnderline}},
        ColourCase{"Blink", kCsi + "5m", Cell{'X', 7, 0, attribute::kBlink}},
        ColourCase{"IceColoursMakeBlinkABrightBackground", kCsi + "?33h" + kCsi + "5;41m",
                   Cell{'X', 7, 12, 0}},
        ColourCase{"Reverse", kCsi + "7m", Cell{'X', 0, 7, 0}},
        ColourCase{"BoldReverse", kCsi + "1;7;34m", Cell{'X', 8, 1, 0}},
        ColourCase{"ResetInTheSameSequence", kCsi + "1;4;31;0;35m", Cell{'X', 5, 0, 0}},
        ColourCase{"OffCodes", kCsi + "1;4;5;7;31;44m" + kCsi + "22;24;25;27;39;49m",
                   Cell{'X', 7, 0, 0}},
        ColourCase{"IndexedColours", kCsi + "38;5;9;48;5;4m", Cell{'X', 12, 1, 0}},
        ColourCase{"TrueColourIsPassedOver", kCsi + "38;2;1;2;3;32m", Cell{'X', 2, 0, 0}}),
    [](const ::testing::TestParamInfo<ColourCase>& each) { return std::string(each.param.name); });

// Changing the pen leaves cells already written alone: a keeps background 0. CSI K from column 2
// then fills through column 80 with blanks on background 1, the PC number for the pen's 44.
TEST(AnsiTerminal, ErasedCellsTakeThePenBackground) {
  Terminal t;
  t.feed("abc" + kCsi + "44m" + kCsi + "1;2H" + kCsi + "K");
  EXPECT_EQ(t.screen.cell(1, 1), (Cell{'a', 7, 0, 0}));
  EXPECT_EQ(t.screen.cell(1, 2), (Cell{' ', 7, 1, 0}));
  EXPECT_EQ(t.screen.cell(1, 80), (Cell{' ', 7, 1, 0}));
}

TEST(AnsiTerminal, DefaultColoursAreTheScreens) {
  Terminal t;
  // Set before the first feed, so that the terminal's defaults have to come from the screen and
  // not from a fixed 7 on 0. Code 31 changes the foreground alone, and 39 goes back to 14.
  t.screen.setColours(14, 1);
  t.feed("a" + kCsi + "31mb" + kCsi + "39mc");
  EXPECT_EQ(t.screen.cell(1, 1), (Cell{'a', 14, 1, 0}));
  EXPECT_EQ(t.screen.cell(1, 2), (Cell{'b', 4, 1, 0}));
  EXPECT_EQ(t.screen.cell(1, 3), (Cell{'c', 14, 1, 0}));
}

// Between save and restore both the pen and the character set are reset, so the q proves that each
// came back: the line drawing set makes it 0xC4, and bold red is 4 + 8 = 12.
TEST(AnsiTerminal, SaveRestoresRenditionAndCharacterSet) {
  Terminal t;
  t.feed(kCsi + "1;31m" + kEsc + "(0" + kEsc + "7" + kCsi + "0m" + kEsc + "(B" + kEsc + "8q");
  EXPECT_EQ(t.screen.cell(1, 1), (Cell{0xC4, 12, 0, 0}));
}

// The mode is off in a new terminal and follows each switch at once; the keyboard side reads it
// through this getter.
TEST(AnsiTerminal, ApplicationCursorKeysFollowTheHost) {
  Terminal t;
  EXPECT_FALSE(t.ansi.applicationCursorKeys());
  t.feed(kCsi + "?1h");
  EXPECT_TRUE(t.ansi.applicationCursorKeys());
  t.feed(kCsi + "?1l");
  EXPECT_FALSE(t.ansi.applicationCursorKeys());
}

TEST(AnsiTerminal, SequencesSplitAcrossFeedsAct) {
  Terminal t;
  const std::string input = kCsi + "3;4H" + kEsc + "]0;t\x07" + kCsi + "31mX";
  // One byte a feed puts a chunk border at each possible place: after ESC, inside the parameters
  // and inside the OSC string. Anything lost between calls would misplace the X, miscolour it or
  // show stray text.
  for (char c : input) t.feed(std::string(1, c));
  EXPECT_EQ(t.screen.cell(3, 4), (Cell{'X', 4, 0, 0}));
}

TEST(AnsiTerminal, GoesOnFromWhereTheProgramLeftTheCursor) {
  Terminal t;
  t.feed(kCsi + "1;79Hab");
  // The b in column 80 left a wrap pending. Moving the cursor from outside has to cancel it, or c
  // would start a new line instead of landing at 10,5; row 2 must stay blank as well.
  t.screen.locate(10, 5);
  t.feed("c");
  EXPECT_EQ(t.row(10), "    c");
  EXPECT_EQ(t.row(2), "");
}

TEST(AnsiTerminal, RowsAndColumnsOnRow25StayOut) {
  Terminal t;
  t.screen.locate(25, 40);
  // Three ways onto row 25: a glyph with the cursor already there, an explicit move to it, and the
  // pattern that fills the screen. The position request is held to row 24.
  t.feed("x" + kCsi + "25;1Hy" + kEsc + "#8");
  EXPECT_EQ(t.row(25), "status line");
  EXPECT_LE(t.screen.row(), 24);
}

TEST(AnsiTerminal, OnlyLinesLeavingTheWholeScreenGoToTheScrollback) {
  Terminal t;
  t.feed("\x1b[31mred\r\n");
  // After "red" the cursor is on row 2. 22 line feeds bring it to row 24 and the 23rd scrolls,
  // which pushes out exactly one line, the red one.
  for (int i = 0; i < 23; ++i) t.feed("\r\n");
  ASSERT_EQ(t.screen.scrollback().size(), 1u);
  const Scrollback& kept = t.screen.scrollback();
  EXPECT_EQ(kept.rowText(kept.first()).substr(0, 3), "red");
  EXPECT_EQ(kept.row(kept.first())[0].foreground, 4);  // ANSI red is the PC's 4
  // A scrolling region short of the whole screen keeps nothing.
  t.feed("\x1b[5;10r\x1b[10;1H\r\n\r\n");
  // The cursor stood on row 10, the region's last, so both line feeds did scroll; the count is
  // still the 1 from before.
  EXPECT_EQ(t.screen.scrollback().size(), 1u);
  EXPECT_EQ(t.row(25), "status line");
}

TEST(AnsiTerminal, BellBeeps) {
  Terminal t;
  // The second BEL ends the OSC string and must not ring, hence one beep and not two.
  t.feed("\a" + kEsc + "]0;x\x07");
  EXPECT_EQ(t.screen.takeBeeps(), 1);
}

TEST(AnsiTerminal, PrinterTextLeavesTheSequencesOut) {
  Terminal t;
  t.feed(kCsi + "1;31mred" + kCsi + "0m\r\n" + kEsc + "(0q" + kEsc + "(B" + kEsc + "]0;t\x07" +
         "ok\b!");
  // The printer gets the glyph drawn, 0xC4, not the q that was sent. Carriage return and backspace
  // pass through, while the line feed after "red" is left out of the text.
  EXPECT_EQ(t.printed, "red\r\xc4ok\b!");
}

TEST(AnsiTerminal, OnlyRowsWrittenAreMarkedForDrawing) {
  Terminal t;
  // Taking the rows also clears their marks, which drops the one the fixture's status line left on
  // row 25.
  t.screen.takeDirtyRows();
  t.feed(kCsi + "5;1Hx" + kCsi + "H");
  // Bit r - 1 stands for row r, so row 5 is 1 << 4. The move home writes nothing and must not mark
  // row 1.
  EXPECT_EQ(t.screen.takeDirtyRows(), 1u << 4);
}

// A UTF-8 host: each character its code page 437 glyph in one cell, the others and
// every malformed run one square (two for a wide character), nothing after them lost.
class AnsiUtf8Screen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(AnsiUtf8Screen, LeavesTheRowsAndTheCursor) {
  const ScreenCase& c = GetParam();
  Terminal t;
  // Set before the first byte. The inputs are UTF-8 from here on, but the expected rows are still
  // code page 437 bytes, one for each cell.
  t.ansi.setUtf8(true);
  t.feed(c.input);
  for (const RowText& r : c.rows) EXPECT_EQ(t.row(r.row), r.text) << "row " << r.row;
  EXPECT_EQ(t.cursor(), c.cursor);
  EXPECT_EQ(t.row(25), "status line");
  EXPECT_EQ(t.answers, "");
}

// U+266A has the glyph code 0x0D and must be drawn without returning the carriage. A wide
// character that meets column 80 leaves it blank and takes columns 1 and 2 of the next row, so the
// cursor ends at 2,3. U+009B is CSI in 8-bit terminals; here it vanishes and "2J" shows as text,
// with nothing erased. Some literals are split because a following b or c would be read as another
// hex digit.
INSTANTIATE_TEST_SUITE_P(
    Utf8, AnsiUtf8Screen,
    ::testing::Values(
        ScreenCase{"AccentedLetters", "caf\xC3\xA9 \xC3\x85", {{1, "caf\x82 \x8F"}}, "1,7"},
        ScreenCase{"BoxCharacters",
                   "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n\xE2\x95\x9A\xE2\x95\x90\xE2\x95\x9D",
                   {{1, "\xDA\xC4\xBF"}, {2, "\xC8\xCD\xBC"}},
                   "2,4"},
        ScreenCase{
            "GlyphBelow32IsDrawnNotObeyed", "\xE2\x99\xAA\xE2\x86\x92x", {{1, "\x0D\x1Ax"}}, "1,4"},
        ScreenCase{"OutsideTheCodePage", "\xE2\x82\xAC=\xCE\xBB", {{1, "\xFE=\xFE"}}, "1,4"},
        ScreenCase{
            "FourByteOutsideTheCodePageIsWide", "\xF0\x9F\x98\x80!", {{1, "\xFE\xFE!"}}, "1,4"},
        ScreenCase{"WideTakesTwoCells", "\xE4\xB8\xAD|", {{1, "\xFE\xFE|"}}, "1,4"},
        ScreenCase{"WideInTheLastColumnGoesToTheNextLine",
                   "\x1b[1;80H\xE4\xB8\xAD",
                   {{1, ""}, {2, "\xFE\xFE"}},
                   "2,3"},
        ScreenCase{"OverlongIsOneSquare", "\xC0\xAFz\xE0\x80\xAFy", {{1, "\xFE\xFEz\xFEy"}}, "1,6"},
        ScreenCase{"SurrogateIsOneSquare", "\xED\xA0\x80q", {{1, "\xFEq"}}, "1,3"},
        ScreenCase{"PastU10FFFFIsOneSquare", "\xF4\x90\x80\x80q", {{1, "\xFEq"}}, "1,3"},
        ScreenCase{"TruncatedThenAscii",
                   "a\xE2\x94"
                   "b",
                   {{1,
                     "a\xFE"
                     "b"}},
                   "1,4"},
        ScreenCase{"TruncatedThenASequence", "a\xC3\x1b[5Gb", {{1, "a\xFE  b"}}, "1,6"},
        ScreenCase{"C1ControlsAreNotObeyed",
                   "a\xC2\x9B"
                   "2Jb\xC2\x85"
                   "c",
                   {{1, "a2Jbc"}, {2, ""}},
                   "1,6"},
        // As a byte from 128 to 255 in code page 437: it ends the sequence and shows.
        ScreenCase{"CharacterInsideASequenceEndsIt", "a\x1b[1\xC3\xA9mb", {{1, "a\x82mb"}}, "1,5"},
        ScreenCase{"LineDrawingSetStillWorks", "\x1b(0lq\x1b(B", {{1, "\xDA\xC4"}}, "1,3"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(AnsiUtf8, CharacterSetSwitchesWithoutStartingOver) {
  Terminal t;
  t.feed("\x82");
  t.ansi.setUtf8(true);
  t.feed("\xC3");  // a character cut off by the switch back
  // The lone 0xC3 is forgotten, without a square for it; otherwise the row would hold more than
  // three glyphs.
  t.ansi.setUtf8(false);
  t.feed("\x82");
  // Starting over keeps the chosen character set, in both directions, and leaves the screen and
  // cursor alone: the last glyph still lands in column 3, after the two earlier ones.
  t.ansi.startOver();
  EXPECT_FALSE(t.ansi.utf8());
  t.ansi.setUtf8(true);
  t.ansi.startOver();
  EXPECT_TRUE(t.ansi.utf8());
  t.feed("\xC3\xA9");
  EXPECT_EQ(t.row(1), "\x82\x82\x82");
}

// E2 96 91 is U+2591, glyph 0xB0. Its bytes come in three feeds, and the incomplete ones must
// leave no square on the screen or in the printer text.
TEST(AnsiUtf8, ACharacterSplitAcrossChunksIsWholeOnTheScreen) {
  Terminal t;
  t.ansi.setUtf8(true);
  t.feed("x\xE2");
  t.feed("\x96");
  t.feed("\x91y");
  EXPECT_EQ(t.row(1), "x\xB0y");
  EXPECT_EQ(t.printed, "x\xB0y");
}

TEST(VtParser, KeepsSixteenParametersAndCapsTheirValues) {
  VtParser p;
  std::string input = "\x1b[";
  for (int i = 1; i <= 20; ++i) input += std::to_string(i) + ";";
  // Replaces the last semicolon, so the sequence ends after 20 instead of with an empty parameter
  // behind it.
  input.back() = 'm';
  VtParser::Action last = VtParser::Action::None;
  for (char c : input) last = p.step(static_cast<uint8_t>(c));
  EXPECT_EQ(last, VtParser::Action::Control);
  EXPECT_EQ(p.parameterCount(), VtParser::kMaxParameters);
  // Counted from 0, so this is the sixteenth parameter. 17 to 20 are dropped without overwriting
  // it, and the sequence still ends as a normal control.
  EXPECT_EQ(p.rawParameter(15), 16);
  // Goes on with the same parser: a new CSI starts its parameters afresh, and the eight nines stop
  // at the cap instead of overflowing.
  for (char c : std::string("\x1b[99999999H")) last = p.step(static_cast<uint8_t>(c));
  EXPECT_EQ(p.rawParameter(0), VtParser::kMaxValue);
}

// ESC ends a string properly only when a backslash follows. Here "[" follows, so the title is
// abandoned and the same ESC opens CSI 2J, which must arrive whole: final byte J, parameter 2.
// Otherwise an unfinished title would swallow the sequences after it.
TEST(VtParser, AStringEscapeThatIsNotItsEndStartsASequence) {
  VtParser p;
  VtParser::Action last = VtParser::Action::None;
  for (char c : std::string("\x1b]0;title\x1b[2J")) last = p.step(static_cast<uint8_t>(c));
  EXPECT_EQ(last, VtParser::Action::Control);
  EXPECT_EQ(p.byte(), 'J');
  EXPECT_EQ(p.rawParameter(0), 2);
}

}  // namespace
}  // namespace meridox
