// The one failure handler: faults planted at operation sites reach it as they would
// for a user, and the program shows what the table says and goes on where it says.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "core/constants.h"
#include "core/recovery_table.h"
#include "core/sites.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

void startPrintout(TestPlatform& tp) {
  tp.state.modes.printoutOn = true;
  tp.state.channels.printer = tp.printer->open("LPT1:", Site{1});
}

TEST(RecoveryTable, RowsStandInOrderAndTheLastTakesEverything) {
  const auto& rows = recoveryRows();
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].row, rows[i].row);
  EXPECT_EQ(rows.front().row, 1);
  EXPECT_EQ(rows.back().row, 23);
  EXPECT_EQ(findRow(99, Site{999}, false).shown, Shown::NonRecoverable);
  // Earlier rows win: a timeout at the printer is the printer's, elsewhere the modem's.
  EXPECT_EQ(findRow(fail::kDeviceTimeout, site::kWritePrinter, false).row, 9);
  EXPECT_EQ(findRow(fail::kDeviceTimeout, site::kSendTypedKey, false).row, 10);
  EXPECT_EQ(findRow(fail::kDeviceUnavailable, site::kOpenSerialAtStartup, false).row, 21);
  EXPECT_EQ(findRow(fail::kBadFileName, site::kOpenSerialAtStartup, false).row, 4);
  EXPECT_EQ(findRow(fail::kDiskFull, site::kWriteCapture, true).row, 15);
  EXPECT_EQ(findRow(fail::kDiskFull, site::kWriteCapture, false).row, 16);
}

TEST(RecoveryTable, TheDocumentationListsEveryLocationNumber) {
  std::ifstream doc(std::string(MERIDOX_SOURCE_DIR) + "/docs/failure-locations.md");
  ASSERT_TRUE(doc.good());
  std::stringstream text;
  text << doc.rdbuf();
  // Rows of the form "| 101 | what the operation does |".
  std::set<std::pair<int, std::string>> documented;
  std::string line;
  while (std::getline(text, line)) {
    if (line.size() < 8 || line[0] != '|' || !std::isdigit(static_cast<unsigned char>(line[2])))
      continue;
    size_t bar = line.find(" | ", 2);
    if (bar != 5 || line.size() < 10 || line.substr(line.size() - 2) != " |") continue;
    documented.emplace(std::stoi(line.substr(2, 3)), line.substr(8, line.size() - 10));
  }
  std::set<std::pair<int, std::string>> table;
  for (const SiteInfo& info : kSites)
    table.emplace(siteNumber(info.site), std::string(info.description));
  EXPECT_EQ(documented, table);
}

struct Scenario {
  const char* name;
  Site site;
  int16_t number;
  bool printout;
  std::string messages;  // the message lines, as shown, on row 2
  bool printoutAfter;
};

TEST(Recovery, TerminalFaultsShowTheirMessagesAndTheLoopGoesOn) {
  const Scenario scenarios[] = {
      {"modem timeout leaves printout on", site::kSendTypedKey, fail::kDeviceTimeout, true,
       "<<TIMEOUT>><<CHECK MODEM>>", true},
      {"device error", site::kReadReceived, fail::kDeviceIoError, false, "<<>>", false},
      {"receive overflow turns printout off", site::kCheckReceived, fail::kReceiveOverflow, true,
       "<<OVERFLOW>><<PRINTOUT OFF>>", false},
      {"printer out of paper", site::kWritePrinter, fail::kPrinterOutOfPaper, true,
       "<<CHECK PRINTER>>", false},
      {"printer timeout", site::kWritePrinter, fail::kDeviceTimeout, true,
       "<<TIMEOUT>><<PRINTOUT OFF>>", false},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    TestPlatform tp;
    tp.startTerminal();
    if (s.printout) startPrintout(tp);
    tp.faults.failAt(s.site, s.number);
    tp.keyboard.type("k");
    tp.line.at(10).send("line\r");
    tp.line.at(20).send("more");
    tp.resume();
    EXPECT_NE(tp.screenText().find(s.messages), std::string::npos);
    EXPECT_EQ(tp.state.modes.printoutOn, s.printoutAfter);
    EXPECT_EQ(tp.state.channels.printer != nullptr, s.printoutAfter || s.number == 27);
    // The terminal went on: later text still arrives on the screen.
    EXPECT_NE(tp.screenText().find("more"), std::string::npos);
  }
}

TEST(Recovery, OverflowSendsXoffAndATwiceRepeatedFaultDoesNotLoop) {
  TestPlatform tp;
  tp.startTerminal();
  tp.faults.failAt(site::kCheckReceived, fail::kReceiveOverflow, 2);
  tp.line.send("abc");
  tp.resume();
  EXPECT_EQ(tp.row(2), "<<OVERFLOW>><<OVERFLOW>>abc");
  EXPECT_EQ(tp.line.received(), (std::string{kXoff, kXoff, kXon}));
}

TEST(Recovery, AFailureWhileRecoveringIsDroppedAndTheFirstDecisionStands) {
  TestPlatform tp;
  tp.startTerminal();
  tp.faults.failAt(site::kCheckReceived, fail::kReceiveOverflow);
  tp.faults.failAt(site::kSendXoff, fail::kDeviceTimeout);
  tp.line.send("abc");
  tp.resume();
  EXPECT_EQ(tp.row(2), "<<OVERFLOW>>abc");
  EXPECT_FALSE(tp.state.modes.xoffSent);  // the XON of the pass settled it
}

TEST(Recovery, PrinterThatCannotBeOpenedTurnsPrintoutOff) {
  TestPlatform tp;
  tp.startTerminal();
  tp.faults.failAt(site::kOpenPrinter, fail::kDeviceTimeout);
  tp.keyboard.press(scan::kCtrlPgUp).type("z");
  tp.resume();
  EXPECT_EQ(tp.row(3), "===PRINTOUT ON===");
  EXPECT_EQ(tp.row(4), "<<TIMEOUT>><<PRINTOUT OFF>>");
  EXPECT_FALSE(tp.state.modes.printoutOn);
  EXPECT_EQ(tp.line.received(), "z");  // back in the terminal
}

TEST(Recovery, PrinterOutOfPaperAtTheInitTurnsPrintoutOff) {
  TestPlatform tp;
  tp.startTerminal();
  tp.faults.failAt(site::kWritePrinterInit, fail::kPrinterOutOfPaper);
  tp.keyboard.press(scan::kCtrlPrtSc);
  tp.resume();
  EXPECT_EQ(tp.row(4), "<<CHECK PRINTER>>");
  EXPECT_FALSE(tp.state.modes.printoutOn);
}

TEST(Recovery, DiskTroubleAfterStartupWaitsForAKeyAndRestartsWarm) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.echoOn = true;
  tp.state.modes.messagesOn = true;
  tp.faults.failAt(site::kSendTypedKey, fail::kWriteProtected);
  tp.keyboard.type("a");
  tp.resume();
  EXPECT_EQ(tp.row(2), "a*** Can't read/write file in the default drive.");
  EXPECT_EQ(tp.row(3), "Correct and hit any key to resume..");
}

TEST(Recovery, WarmRestartReopensThePortKeepsTheFlagsAndSurvivesARepeat) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.echoOn = true;
  tp.state.modes.messagesOn = true;
  tp.faults.failAt(site::kSendTypedKey, fail::kWriteProtected);
  // The restart's own loading of the key strings fails once more.
  tp.faults.failAt(site::kOpenKeyFile, fail::kDiskNotReady);
  tp.keyboard.type("a").type("k").type("k");
  tp.resume();
  // Both keys went to the two disk messages, none to the remote.
  EXPECT_EQ(tp.line.received().find('k'), std::string::npos);
  EXPECT_EQ(tp.row(1), kProceedBanner);
  EXPECT_EQ(tp.row(2), "");
  EXPECT_EQ(tp.screen().row(), 2);
  EXPECT_TRUE(tp.state.modes.echoOn);
  EXPECT_TRUE(tp.state.modes.messagesOn);
  EXPECT_EQ(tp.line.opens().size(), 2u);
}

TEST(Recovery, DiskTroubleReadingTheDefaultsStartsThatStepAgain) {
  TestPlatform tp;
  tp.dir.write("meridox.def", "damaged");
  tp.faults.failAt(site::kDeleteDefaults, fail::kDiskNotReady);
  tp.keyboard.type("k").type("x");
  tp.run();
  EXPECT_EQ(tp.faults.visits(site::kDeleteDefaults), 2);
  EXPECT_EQ(tp.dir.read("meridox.def"), builtInDefaultsFile());
  EXPECT_EQ(tp.row(1).substr(0, 14), kProceedBanner);
}

TEST(Recovery, AMissingDefaultsFileOpenFailureRebuildsSilently) {
  TestPlatform tp;
  tp.dir.write("meridox.def", builtInDefaultsFile());
  tp.faults.failAt(site::kOpenDefaultsForRead, fail::kDiskMediaError);
  tp.run();
  EXPECT_EQ(tp.screenText().find("Re-initializing"), std::string::npos);
  EXPECT_EQ(tp.row(25), "Hit any key to continue ...");
}

TEST(Recovery, AFullDiskWhileStartupWritesItsFilesWaitsForAKeyAndResumes) {
  TestPlatform tp;
  tp.faults.failAt(site::kWriteDefaults, fail::kDiskFull, 1, 3);
  tp.run();
  std::string screen = tp.screenText();
  size_t full = screen.find("===DISK IS FULL===");
  ASSERT_NE(full, std::string::npos);
  EXPECT_NE(screen.find("Correct and hit any key to resume..", full), std::string::npos);
  tp.keyboard.press("k");
  tp.resumeAt(Next::WarmRestart);
  EXPECT_EQ(tp.row(1), kProceedBanner);
  EXPECT_EQ(tp.line.opens().size(), 1u);
}

TEST(Recovery, AnUnlistedFailureStopsTheProgramWithItsNumberAndLocation) {
  TestPlatform tp;
  tp.startTerminal();
  tp.faults.failAt(site::kReadReceived, fail::kInputPastEnd);
  tp.line.send("abc");
  EXPECT_EQ(tp.resume(), 1);
  EXPECT_EQ(tp.screen().codeAt(25, 1), 16);
  EXPECT_EQ(tp.row(25), "\x10 Sorry, NON-RECOVERABLE ERROR  62 at line 203");
  EXPECT_EQ(tp.screen().cell(25, 80), Cell{});
  EXPECT_FALSE(tp.serial.isOpen());
  EXPECT_EQ(tp.screenText().find("(returning to DOS)"), std::string::npos);
}

}  // namespace
}  // namespace meridox::test
