// The set-defaults screen: the table as drawn, value entry, the two questions, the line
// set from the new values, and meridox.def written only for settings the port takes.
#include "config/set_defaults_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/defaults_table_view.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "golden/golden_screen.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

constexpr std::string_view kEsc = "\x1b";

// The program in its terminal with the built-in defaults, meridox.def on disk.
struct AtTerminal {
  TestPlatform tp;
  std::string fileBefore;
  AtTerminal() {
    tp.startTerminal();
    fileBefore = tp.dir.read("meridox.def");
  }
  // Alt-F, then the keys, each value followed by Enter; runs until the keys are used up.
  void altF(const std::vector<std::string_view>& lines, std::string_view answers = "") {
    tp.keyboard.press(scan::kAltF);
    for (std::string_view line : lines) tp.keyboard.type(std::string(line) + "\r");
    tp.keyboard.type(answers);
    tp.resume();
  }
  std::string cellsAt(int row, int column, int count) {
    return tp.screen().rowText(row).substr(column - 1, count);
  }
};

TEST(SetDefaultsScreen, BuiltInTableIsDrawnInTwoColumnsAndEntryStartsAfterTheFirstValue) {
  AtTerminal t;
  t.altF({});
  EXPECT_TRUE(matchesGolden(t.tp.screen(), "set_defaults_built_in"));
  EXPECT_EQ(t.tp.screen().cell(3, 2).foreground, 0);  // reverse video heading
  EXPECT_EQ(t.tp.screen().cell(3, 2).background, 7);
  EXPECT_EQ(t.tp.screen().row(), 5);
  EXPECT_EQ(t.tp.screen().column(), 21);  // "300", a blank
  EXPECT_TRUE(t.tp.screen().cursorVisible());
}

TEST(SetDefaultsScreen, EchoTypedLowerCaseIsSavedAsTypedAndShownAndAppliedAsY) {
  AtTerminal t;
  t.altF({"", "", "", "", "y"}, std::string(kEsc) + "\r" + "yy");
  std::string file = t.tp.dir.read("meridox.def");
  EXPECT_NE(file.find("\r\n\"Echo\",\"y\"\r\n"), std::string::npos) << file;
  EXPECT_EQ(file.size(), t.fileBefore.size());
  EXPECT_EQ(t.cellsAt(9, 1, 18), "Echo            Y ");
  EXPECT_EQ(t.tp.state.parameters.value(5), "Y");
  EXPECT_TRUE(t.tp.state.modes.echoOn);
  EXPECT_TRUE(t.tp.state.settings.defaultEchoOn);
  EXPECT_FALSE(t.tp.dir.exists("meridox.new"));
  EXPECT_EQ(t.tp.row(21), "===Proceed ...");
  EXPECT_TRUE(t.tp.serial.isOpen());
}

TEST(SetDefaultsScreen, EscapeAtTheFirstEntryGoesStraightToTheQuestions) {
  AtTerminal t;
  t.altF({kEsc}, "y");
  EXPECT_EQ(t.tp.row(22), "*** Make these changes permanent (y/n)?");
  t.altF({kEsc}, "yn");
  EXPECT_EQ(t.tp.dir.read("meridox.def"), t.fileBefore);
  EXPECT_EQ(t.tp.state.parameters, ParameterTable());
  // The echoed ESC and the blank before it are gone.
  EXPECT_EQ(t.cellsAt(5, 17, 6), "300   ");
  EXPECT_EQ(t.tp.row(21), "===Proceed ...");
}

TEST(SetDefaultsScreen, AnsweringNoLeavesTableSettingsLineAndFileAsTheyWere) {
  AtTerminal t;
  t.tp.state.modes.echoOn = true;  // turned on in the terminal, not by the defaults
  Settings settingsBefore = t.tp.state.settings;
  size_t opensBefore = t.tp.line.opens().size();
  t.altF({"1200", "N", "8", "", "y", "y", "65", "97"}, std::string(kEsc) + "\rn");
  EXPECT_EQ(t.tp.row(21), "(default routine cancelled)");
  EXPECT_EQ(t.tp.row(22), "===Proceed ...");
  EXPECT_EQ(t.tp.state.parameters, ParameterTable());
  EXPECT_EQ(t.tp.state.settings.portOpenString, settingsBefore.portOpenString);
  EXPECT_EQ(t.tp.state.settings.stripCount, 0);
  EXPECT_TRUE(t.tp.state.modes.echoOn);
  EXPECT_EQ(t.tp.line.opens().size(), opensBefore);
  EXPECT_EQ(t.tp.dir.read("meridox.def"), t.fileBefore);

  // Opened again, the screen shows the defaults as they were.
  t.altF({});
  EXPECT_EQ(t.cellsAt(5, 17, 12), "300         ");
}

// Refused by the port open string itself, or by the device behind it.
// Refused by the port open string itself, by the device behind it, or a port whose
// device is missing: the line stays on the port it was.
TEST(SetDefaultsScreen, SettingsThePortRefusesKeepTheLineAndAreNeverSaved) {
  enum class Refusal { String, Device, MissingPort };
  struct Case {
    Refusal refusal;
    int entry;
    std::string_view typed;
  } cases[] = {{Refusal::String, 1, "9999"},
               {Refusal::Device, 1, "2400"},
               {Refusal::MissingPort, 26, "COM2:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    AtTerminal t;
    if (c.refusal == Refusal::Device) t.tp.line.refuseSettings();
    if (c.refusal == Refusal::MissingPort) t.tp.line.refuseOpen(fail::kDeviceUnavailable);
    size_t opensBefore = t.tp.line.opens().size();
    std::vector<std::string_view> lines(static_cast<size_t>(c.entry - 1), "");
    lines.push_back(c.typed);
    if (c.entry < 5) lines.resize(4, "");
    if (c.entry < 5) lines.push_back("y");  // echo: must not stay on either
    lines.push_back(kEsc);
    t.altF(lines, "yy");
    EXPECT_EQ(t.tp.row(22).substr(0, 20), "*** Enter new values");
    EXPECT_EQ(t.tp.row(22).substr(31), "*** Invalid communications parameters. Try again.");
    EntryPlace place = entryPlace(c.entry);
    // The typed value stays to be corrected; value entry starts again.
    EXPECT_EQ(t.cellsAt(place.row, place.valueColumn, static_cast<int>(c.typed.size()) + 1),
              std::string(c.typed) + " ");
    EXPECT_EQ(t.tp.screen().row(), 5);
    EXPECT_EQ(t.tp.dir.read("meridox.def"), t.fileBefore);
    EXPECT_TRUE(t.tp.serial.isOpen());
    EXPECT_EQ(t.tp.line.opens().size(), opensBefore);
    EXPECT_EQ(t.tp.serial.settings().port, 1);
    EXPECT_EQ(t.tp.line.current().speed, 300);
    EXPECT_EQ(t.tp.state.settings.portOpenString, "COM1:300,E,7,1,CS,DS");
    EXPECT_EQ(t.tp.state.settings.portName, "COM1:");
    EXPECT_EQ(t.tp.state.settings.lineSpeed, "300");
    EXPECT_FALSE(t.tp.state.modes.echoOn);
  }
}

TEST(SetDefaultsScreen, CorrectedAfterARefusalTheNewSettingsAreTakenOnTheOpenLineAndSaved) {
  AtTerminal t;
  size_t opensBefore = t.tp.line.opens().size();
  t.altF({"9999", kEsc}, "yy2400\r\x1b\ryy");
  EXPECT_EQ(t.tp.line.current().speed, 2400);
  EXPECT_EQ(t.tp.line.opens().size(), opensBefore);  // never closed: a call is kept
  EXPECT_EQ(t.tp.state.settings.portOpenString, "COM1:2400,E,7,1,CS,DS");
  std::string file = t.tp.dir.read("meridox.def");
  EXPECT_NE(file.find("\"Baud rate\",\"2400\""), std::string::npos);
}

TEST(SetDefaultsScreen, CancelAfterARefusedSpeedRestoresEverything) {
  AtTerminal t;
  t.altF({"9999", "", "", "", "y", kEsc}, "yy\x1b\rn");
  EXPECT_EQ(t.tp.state.parameters, ParameterTable());
  EXPECT_FALSE(t.tp.state.modes.echoOn);
  EXPECT_EQ(t.tp.state.settings.lineSpeed, "300");
  EXPECT_EQ(t.tp.line.current().speed, 300);
  EXPECT_EQ(t.tp.dir.read("meridox.def"), t.fileBefore);
}

// The refusal ends in column 80; the rows it stood on are emptied to their end, so
// nothing of it is left beside the question asked next or the way out.
TEST(SetDefaultsScreen, TheRefusalLeavesNothingBehindOnItsRow) {
  AtTerminal asked;
  asked.altF({"9999", kEsc}, "yy\x1b\r");
  EXPECT_EQ(asked.tp.row(22), "*** New values ok (y/n)?");
  AtTerminal cancelled;
  cancelled.altF({"9999", kEsc}, "yy\x1b\rn");
  EXPECT_EQ(cancelled.tp.row(21), "(default routine cancelled)");
  EXPECT_EQ(cancelled.tp.row(22), "===Proceed ...");
}

// Typed after a long value, an answer reaches past the value's field; the table drawn
// again after the questions shows the new values and nothing of what was typed.
TEST(SetDefaultsScreen, TheRedrawnTableLeavesNothingOfTheTypedAnswers) {
  AtTerminal t;
  t.tp.state.parameters.value(1) = "115200";
  std::vector<std::string_view> lines = {"115200"};
  lines.resize(15, "");
  lines.push_back("B:ABCDEFGHIJ.MDX");  // 16 characters after 14: to column 78
  lines.push_back(kEsc);
  t.altF(lines, "yn");
  EXPECT_EQ(t.tp.row(21), "===Proceed ...");
  EXPECT_EQ(t.cellsAt(5, 17, 15), "115200" + std::string(9, ' '));
  EXPECT_EQ(t.cellsAt(5, 48, 33), "B:ABCDEFGHIJ.MDX" + std::string(17, ' '));
  EXPECT_EQ(t.tp.line.current().speed, 115200);
}

// The printer's line width is a setting too: values applied and then refused by the
// port, and cancelled, leave the printer breaking its lines where it did on entry.
TEST(SetDefaultsScreen, CancelAfterARefusalLeavesThePrinterWidthAsItWas) {
  AtTerminal t;
  std::vector<std::string_view> lines = {"9999"};
  lines.resize(24, "");
  lines.push_back("40");  // 25, print width
  lines.push_back(kEsc);
  t.altF(lines, "yy\x1b\rn");
  EXPECT_EQ(t.tp.row(21), "(default routine cancelled)");
  EXPECT_EQ(t.tp.state.parameters.value(25), "80");
  {
    std::unique_ptr<File> printer = t.tp.printer->open("LPT1:", Site{1});
    printer->write(std::string(60, 'p'), Site{1});
  }
  EXPECT_EQ(t.tp.dir.read("printer.prn"), std::string(60, 'p'));
}

TEST(SetDefaultsScreen, SpeedsAboveNineThousandSixHundredCanBeTyped) {
  AtTerminal t;
  t.altF({"11520000", "N", "8", kEsc}, "yn");  // seven digits: the eighth is refused
  EXPECT_EQ(t.tp.state.parameters.value(1), "1152000");
  EXPECT_EQ(t.tp.line.current().speed, 1152000);
  EXPECT_EQ(t.tp.state.settings.portOpenString, "COM1:1152000,N,8,1,CS,DS");
}

TEST(SetDefaultsScreen, AValueHoldingADoubleQuoteIsRefusedAndAskedAgain) {
  AtTerminal t;
  std::vector<std::string_view> lines(15, "");
  lines.push_back("B:\"X\".MDX");
  t.altF(lines);
  EXPECT_EQ(t.tp.row(23), "*** A value cannot hold a double quote (\"). Type it again.");
  EXPECT_EQ(t.tp.state.parameters.value(16), "B:SCRNDUMP.MDX");
  EXPECT_EQ(t.cellsAt(5, 48, 30), "B:SCRNDUMP.MDX" + std::string(16, ' '));
  EXPECT_EQ(t.tp.screen().row(), 5);
  EXPECT_EQ(t.tp.screen().column(), 63);

  AtTerminal again;
  lines.push_back("B:X.MDX");
  again.altF(lines);
  EXPECT_EQ(again.tp.state.parameters.value(16), "B:X.MDX");
  EXPECT_EQ(again.tp.row(23), "");
  EXPECT_EQ(again.tp.screen().row(), 6);  // on to entry 17
}

TEST(SetDefaultsScreen, BlankEmptiesAValueAndTheSubstituteIsStoredAsCarriageReturn) {
  AtTerminal t;
  t.tp.state.parameters.value(13) = "?";
  std::vector<std::string_view> lines(12, "");
  lines.push_back(" ");  // 13, pacing
  lines.insert(lines.end(), 14, "");
  lines.push_back("}");  // 28, modem init
  lines.push_back(kEsc);
  t.altF(lines, "yn");
  EXPECT_EQ(t.tp.state.parameters.value(13), "");
  EXPECT_EQ(t.cellsAt(17, 17, 3), "'' ");
  EXPECT_EQ(t.tp.state.parameters.value(28), "\r");
  EXPECT_EQ(t.cellsAt(17, 48, 2), "M ");
  EXPECT_EQ(t.tp.screen().cell(17, 48).foreground, 15);
}

// A key typed at the first question that is no "N" confirms; only "Y" at the second
// saves.
TEST(SetDefaultsScreen, OnlyYesToTheSecondQuestionWritesTheFile) {
  struct Case {
    std::string answers;
    bool saved;
  } cases[] = {{"yy", true}, {"YY", true}, {"xy", true}, {"yn", false}, {"y ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    AtTerminal t;
    t.altF({"", "", "", "", "y", kEsc}, c.answers);
    EXPECT_TRUE(t.tp.state.modes.echoOn);
    EXPECT_EQ(t.tp.dir.read("meridox.def") != t.fileBefore, c.saved);
  }
}

TEST(DefaultsTableView, StoredBytesAreDrawnAsGlyphsNeverActedOn) {
  struct Case {
    std::string value;
    std::string cells;
    std::string highlighted;  // h under each cell in the highlight colour
  } cases[] = {
      {"", "''", "  "},    {std::string(1, '\0'), "0", " "},
      {"\rATZ", "M", "h"}, {"AT\r\x0cZ", "ATMLZ", "  hh "},
      {"\x1b", "[", "h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    TestPlatform tp;
    tp.screen().locate(3, 10);
    int drawn = drawValue(tp.ctx(), c.value, 30);
    EXPECT_EQ(drawn, static_cast<int>(c.cells.size()));
    EXPECT_EQ(tp.screen().rowText(3).substr(9, c.cells.size() + 1), c.cells + " ");
    EXPECT_EQ(tp.screen().row(), 3);
    EXPECT_EQ(tp.screen().column(), 10 + drawn);
    EXPECT_EQ(tp.row(1), "");  // nothing cleared or moved
    for (int i = 0; i < drawn; ++i) {
      EXPECT_EQ(tp.screen().cell(3, 10 + i).foreground, c.highlighted[i] == 'h' ? 15 : 7);
    }
  }
}

TEST(DefaultsTableView, LongValuesFromTheFileStopAtTheirColumnAndEntryStaysOnTheRow) {
  TestPlatform tp;
  tp.state.parameters.value(2) = std::string(40, 'p');
  tp.state.parameters.value(16) = std::string(200, 'd');
  tp.state.parameters[3].name = std::string(30, 'n');
  drawDefaultsTable(tp.ctx());
  EXPECT_EQ(tp.row(6).substr(16, 27), std::string(15, 'p') + "Redial delay");
  EXPECT_EQ(tp.row(5).substr(47), std::string(32, 'd'));
  EXPECT_EQ(tp.row(7).substr(0, 17), std::string(16, 'n') + "7");
  EXPECT_EQ(tp.row(4), "");
  // Too long to type after: the answer goes at the value column, over a cleared field.
  EXPECT_EQ(entryInputColumn(tp.state.parameters, 2), 17);
  EXPECT_EQ(entryInputColumn(tp.state.parameters, 16), 48);
  EXPECT_TRUE(answerOverValue(tp.state.parameters, 2));
  EXPECT_FALSE(answerOverValue(tp.state.parameters, 1));
}

// A stored value too long to type after is cleared before the new value is typed, so
// that the answer never runs into it; Enter or ESC there shows it again.
TEST(SetDefaultsScreen, AValueTooLongToTypeAfterIsClearedBeforeTheAnswer) {
  const std::string stored = "B:A_RATHER_LONG_NAME.MDX";  // 24 characters, from the file
  struct Case {
    const char* what;
    std::vector<std::string_view> lines;  // from entry 16 on
    std::string shown;                    // row 5 from column 48 while or after answering
  };
  const Case cases[] = {
      {"while the answer is awaited", {}, ""},
      {"a new value typed", {"NEW.MDX"}, "NEW.MDX"},
      {"Enter keeps it", {""}, stored},
      {"ESC keeps it", {kEsc}, stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AtTerminal t;
    t.tp.state.parameters.value(16) = stored;
    std::vector<std::string_view> lines(15, "");
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    t.altF(lines);
    EXPECT_EQ(t.cellsAt(5, 48, 33), padded(c.shown, 33));
    EXPECT_EQ(t.cellsAt(5, 32, 16), "Screendump file ");
    if (c.lines.empty()) {
      EXPECT_EQ(t.tp.screen().row(), 5);
      EXPECT_EQ(t.tp.screen().column(), 48);
    }
  }
}

}  // namespace
}  // namespace meridox::test
