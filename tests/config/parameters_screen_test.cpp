// The communications parameters screen: the summary, the four line settings put on
// the open line, the reset to the defaults, and settings the port refuses.
#include "config/parameters_screen.h"

#include <gtest/gtest.h>

#include "config/parameter_summary.h"
#include "golden/golden_screen.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// Visits the communications parameters screen and checks what it shows, the stored settings and
// the state of the open line. AtTerminal starts the program and notes how often the port had been
// opened by then, because a change of settings must not open it again. altP makes one visit with
// the given keys, and rowStarting finds what the latest visit printed. The tests of the short
// entry and of the summary call their functions directly, without going through the terminal.
struct AtTerminal {
  TestPlatform tp;
  size_t opensBefore;
  AtTerminal() {
    tp.startTerminal();
    opensBefore = tp.line.opens().size();
  }
  void altP(std::string_view keys) {
    tp.keyboard.press(scan::kAltP).type(keys);
    tp.resume();
  }
  // The first row, from the bottom up, that starts with the text.
  std::string rowStarting(std::string_view text) {
    for (int r = 24; r >= 1; --r)
      if (tp.row(r).starts_with(text)) return tp.row(r);
    return "";
  }
};

TEST(ParametersScreen, BuiltInDefaultsAndExitChangeNothing) {
  AtTerminal t;
  t.altP("x");
  EXPECT_TRUE(matchesGolden(t.tp.screen(), "parameters_built_in_exit"));
  // The settings "300,E,7,1," follow a 20-character label, so they fill columns 21 to 30 and the
  // reverse video must stop there.
  for (int column = 21; column <= 30; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(t.tp.screen().cell(4, column).foreground, 0);  // reverse video
    EXPECT_EQ(t.tp.screen().cell(4, column).background, 7);
  }
  EXPECT_EQ(t.tp.screen().cell(4, 31).background, 0);
  EXPECT_EQ(t.tp.line.opens().size(), t.opensBefore);
  EXPECT_TRUE(t.tp.line.settingsChanges().empty());
  EXPECT_EQ(t.tp.state.settings.portOpenString, "COM1:300,E,7,1,CS,DS");
}

TEST(ParametersScreen, EachOptionSetsAllFourLineSettingsOnTheOpenLine) {
  struct Case {
    std::string keys;  // a first visit's choice, then this visit's
    // Ten characters of the open string: a speed of three digits leaves room for the comma after
    // the stop bits, one of four digits does not.
    std::string summary;
    int speed;
    char parity;
    int dataBits;
  } cases[] = {{"1", "300,E,7,1,", 300, 'E', 7},
               {"2", "300,N,8,1,", 300, 'N', 8},
               {"3", "1200,E,7,1", 1200, 'E', 7},
               {"4", "1200,N,8,1", 1200, 'N', 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    AtTerminal t;
    t.altP("4");  // a first change, so that every option must set all four
    t.altP("3");
    t.altP(c.keys);
    EXPECT_EQ(t.rowStarting("New parameters are: "), "New parameters are: " + c.summary);
    EXPECT_EQ(t.rowStarting("Choose: "), "Choose:  " + c.keys);
    EXPECT_EQ(t.tp.line.current().speed, c.speed);
    EXPECT_EQ(t.tp.line.current().parity, c.parity);
    EXPECT_EQ(t.tp.line.current().dataBits, c.dataBits);
    EXPECT_EQ(t.tp.line.opens().size(), t.opensBefore);  // never closed: a call is kept
    const Settings& s = t.tp.state.settings;
    // The stored strings must match the open line, and the open string must be made of them:
    // choice 4 gives COM1:1200,N,8,1,CS,DS.
    EXPECT_EQ(s.lineSpeed, std::to_string(c.speed));
    EXPECT_EQ(s.lineParity, std::string(1, c.parity));
    EXPECT_EQ(s.lineDataBits, std::to_string(c.dataBits));
    EXPECT_EQ(s.lineStopBits, "1");
    EXPECT_EQ(s.portOpenString,
              "COM1:" + s.lineSpeed + "," + s.lineParity + "," + s.lineDataBits + ",1,CS,DS");
  }
}

TEST(ParametersScreen, OtherKeysAreIgnoredWithoutOutput) {
  AtTerminal t;
  // None of these keys is a choice, Enter and F1 included; "x" is needed to end the visit.
  t.tp.keyboard.press(scan::kAltP).type("50a.\r").press(scan::kF1).type("x");
  t.tp.resume();
  // Nothing stands between the prompt and the X, so the ignored keys were not echoed.
  EXPECT_EQ(t.rowStarting("Choose: "), "Choose: X");
  EXPECT_EQ(t.rowStarting("(Present"), "(Present parameters still in effect)");
  EXPECT_TRUE(t.tp.line.settingsChanges().empty());
}

TEST(ParametersScreen, ResetPutsCallSettingsAndTheLineBackToTheDefaults) {
  AtTerminal t;
  // Moves the line to 1200,N,8,1 first, so that the reset has something to undo on the port as
  // well as in the settings.
  t.altP("4");
  t.tp.state.modes.echoOn = true;
  t.tp.state.settings.stripCount = 1;
  t.tp.state.settings.stripTable[0] = {'A', "a"};
  t.tp.state.settings.pacingOption = "=P?";
  t.altP("f");
  EXPECT_EQ(t.rowStarting("Parameters reset to:"), "Parameters reset to:300,E,7,1,");
  EXPECT_EQ(t.rowStarting("Echo-"), "Echo-N Mesg-N Strip-N Pace-N");
  EXPECT_FALSE(t.tp.state.modes.echoOn);
  EXPECT_EQ(t.tp.state.settings.stripCount, 0);
  EXPECT_EQ(t.tp.state.settings.pacingOption, "");
  EXPECT_EQ(t.tp.line.current().speed, 300);
  EXPECT_EQ(t.tp.line.current().dataBits, 7);
  EXPECT_EQ(t.tp.state.settings.lineDataBits, "7");
}

TEST(ParametersScreen, SettingsThePortRefusesLeaveTheLineAndSettingsAsTheyWere) {
  AtTerminal t;
  t.tp.line.refuseSettings();
  // After the refusal the screen asks again, so "x" is needed to leave it.
  t.altP("4x");
  EXPECT_EQ(t.rowStarting("*** "), "*** Invalid communications parameters. Try again.");
  // Two prompts are on the screen. The search from the bottom finds the later one; the refused
  // choice is found by the second blank before its digit.
  EXPECT_EQ(t.rowStarting("Choose: "), "Choose: X");
  EXPECT_EQ(t.rowStarting("Choose:  4"), "Choose:  4");
  EXPECT_TRUE(t.tp.serial.isOpen());
  EXPECT_EQ(t.tp.line.current().speed, 300);
  EXPECT_EQ(t.tp.state.settings.portOpenString, "COM1:300,E,7,1,CS,DS");
  EXPECT_EQ(t.tp.state.settings.lineDataBits, "7");
  EXPECT_EQ(t.rowStarting("==="), "===Proceed ...");
}

TEST(ParametersScreen, ShortEntryKeepsTheScreenAndShowsNoTitle) {
  TestPlatform tp;
  tp.startTerminal();
  tp.screen().writeLine("*** You must communicate at 8 DATA BITS for binary or XMODEM ***");
  // Queued before the call, which reads the key itself; no resume() follows.
  tp.keyboard.type("2");
  EXPECT_EQ(communicationsParametersShort(tp.ctx()), Next::LoopTop);
  // The message stays on the row where it was written, so the short entry did not clear the
  // screen.
  EXPECT_EQ(tp.row(2), "*** You must communicate at 8 DATA BITS for binary or XMODEM ***");
  EXPECT_EQ(tp.row(3), "");
  EXPECT_EQ(tp.row(4), "Present parameters: 300,E,7,1,");
  EXPECT_EQ(tp.state.settings.lineDataBits, "8");
  EXPECT_EQ(tp.line.current().dataBits, 8);
}

TEST(ParameterSummary, StripPairsAndPacingAreListed) {
  TestPlatform tp;
  Settings& s = tp.state.settings;
  tp.state.modes.echoOn = true;
  // The table below holds three pairs, but the count decides: the third is not listed and row 6
  // stays empty.
  s.stripCount = 2;
  s.stripTable = {StripPair{'\n', ""}, StripPair{'A', "a"}, StripPair{'B', "b"}};
  s.pacingOption = "=P\r";
  showParameterSummary(tp.ctx());
  EXPECT_EQ(tp.row(1), "300,E,7,1,");
  EXPECT_EQ(tp.row(2), "");
  EXPECT_EQ(tp.row(3), "Echo-Y Mesg-N Strip-2 Pace-=PM");
  // The carriage return that ends the pacing option is drawn as a highlighted "M", 13 + 64 = 77,
  // in column 30.
  EXPECT_EQ(tp.screen().cell(3, 30).foreground, 15);
  // A pair is shown as character codes. Line feed is 10, and its empty replacement appears as 000.
  EXPECT_EQ(tp.row(4), "Strip #1 - / 10/000/");
  EXPECT_EQ(tp.row(5), "Strip #2 - / 65/ 97/");
  EXPECT_EQ(tp.row(6), "");
  EXPECT_EQ(tp.screen().row(), 7);
}

TEST(ParameterSummary, LinePartGrowsWithLongSpeeds) {
  // The port name is dropped and ten characters are kept, or more if the speed needs them: cut at
  // ten, 115200,N,8,1 would lose its stop bits. A string with no settings gives an empty text.
  struct Case {
    std::string openString, shown;
  } cases[] = {{"COM1:300,E,7,1,CS,DS", "300,E,7,1,"},
               {"COM1:1200,N,8,1,CS,DS", "1200,N,8,1"},
               {"COM1:115200,N,8,1,CS,DS", "115200,N,8,1"},
               {"COM2:9600,N,8,2", "9600,N,8,2"},
               {"COM1:", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.openString);
    EXPECT_EQ(lineSummaryText(c.openString), c.shown);
  }
}

}  // namespace
}  // namespace meridox::test
