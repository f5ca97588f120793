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

// Sets the flag and opens the channel directly instead of pressing the printout key, so no
// ===PRINTOUT ON=== line is drawn and the messages under test still land on row 2.
void startPrintout(TestPlatform& tp) {
  tp.state.modes.printoutOn = true;
  tp.state.channels.printer = tp.printer->open("LPT1:", Site{1});
}

TEST(RecoveryTable, EarlierRowsWinAndTheLastTakesEverything) {
  struct Case {
    int16_t number;
    Site site;
    bool xmodem, capturing;
    Shown shown;
    Next next;
  };
  // The two flags choose between rows that share a number and a site. For kDiskFull at
  // kWriteCapture, xmodem gives XmodemCancel even with capturing also true, capturing alone gives
  // TerminateReceipt, and neither gives ScreenDumpEnding. This holds only while the narrower rows
  // stand before the wider ones in the table.
  const Case cases[] = {
      {99, Site{999}, false, false, Shown::NonRecoverable, Next::Stop},
      // A timeout at the printer is the printer's, elsewhere the modem's.
      {fail::kDeviceTimeout, site::kWritePrinter, false, false, Shown::PrinterTimeout,
       Next::FlushReturns},
      {fail::kDeviceTimeout, site::kOpenPrinter, false, false, Shown::PrinterTimeout,
       Next::LoopTop},
      {fail::kDeviceTimeout, site::kSendTypedKey, false, false, Shown::ModemTimeout, Next::LoopTop},
      {fail::kDeviceUnavailable, site::kOpenSerialAtStartup, false, false, Shown::NoSerialPort,
       Next::Exit},
      {fail::kBadFileName, site::kOpenSerialAtStartup, false, false, Shown::Nothing,
       Next::Reinitialize},
      {fail::kDeviceIoError, site::kReadReceived, true, false, Shown::EmptyMessage,
       Next::XmodemBlockWait},
      {fail::kDeviceIoError, site::kReadReceived, false, false, Shown::EmptyMessage, Next::LoopTop},
      {fail::kDiskFull, site::kWriteCapture, true, true, Shown::XmodemDiskFull, Next::XmodemCancel},
      {fail::kDiskFull, site::kWriteCapture, false, true, Shown::DiskFull, Next::TerminateReceipt},
      {fail::kDiskFull, site::kWriteCapture, false, false, Shown::DiskFull, Next::ScreenDumpEnding},
      {fail::kWriteProtected, site::kDeleteDefaults, false, false, Shown::DiskTrouble,
       Next::ReadDefaults},
      {fail::kWriteProtected, site::kCreateDefaults, false, false, Shown::DiskTrouble,
       Next::WarmRestart},
      // meridox.def written where the host refuses the name is disk trouble too.
      {fail::kBadFileName, site::kReplaceDefaults, false, false, Shown::DiskTrouble,
       Next::WarmRestart},
      {fail::kBadFileName, site::kCreateDefaults, false, false, Shown::DiskTrouble,
       Next::WarmRestart},
      {fail::kBadFileName, site::kSendTypedKey, false, false, Shown::NonRecoverable, Next::Stop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " at " << siteNumber(c.site));
    const RecoveryRow& row = findRow(c.number, c.site, c.xmodem, c.capturing);
    EXPECT_EQ(row.shown, c.shown);
    EXPECT_EQ(row.next, c.next);
  }
  // Addresses are compared, not contents: findRow must return a reference into recoveryRows()
  // itself, and an unmatched failure must end at its last element.
  EXPECT_EQ(&findRow(99, Site{999}, false, false), &recoveryRows().back());
}

// Reads the Markdown table and kSites into two sets of number and description, then demands that
// they are equal. A change to a site's number or wording therefore has to be made in the document
// as well.
TEST(RecoveryTable, TheDocumentationListsEveryLocationNumber) {
  std::ifstream doc(std::string(MERIDOX_SOURCE_DIR) + "/docs/failure-locations.md");
  ASSERT_TRUE(doc.good());
  std::stringstream text;
  text << doc.rdbuf();
  // Rows of the form "| 101 | what the operation does |".
  std::set<std::pair<int, std::string>> documented;
  std::string line;
  while (std::getline(text, line)) {
    // Headings, prose and the table's ruler have no digit at index 2 and are passed over. The
    // length test comes first so that index 2 exists, and the cast is needed because isdigit is
    // undefined for negative char values.
    if (line.size() < 8 || line[0] != '|' || !std::isdigit(static_cast<unsigned char>(line[2])))
      continue;
    size_t bar = line.find(" | ", 2);
    // A bar at index 5 means the number has exactly three digits. The description runs from index
    // 8 to the closing " |", so 10 characters are not part of it: "| 101 | abc |" has 13, which
    // leaves 3. The length test keeps that subtraction from wrapping below zero.
    if (bar != 5 || line.size() < 10 || line.substr(line.size() - 2) != " |") continue;
    documented.emplace(std::stoi(line.substr(2, 3)), line.substr(8, line.size() - 10));
  }
  std::set<std::pair<int, std::string>> table;
  for (const SiteInfo& info : kSites)
    table.emplace(siteNumber(info.site), std::string(info.description));
  // Equality works in both directions: an undocumented site, a documented number without a site
  // and a differing description each fail. Identical repeated rows collapse in the set and go
  // unnoticed.
  EXPECT_EQ(documented, table);
}

// One planted failure and what must be left after it. The printout field says whether printing is
// on beforehand, printoutAfter whether it survives.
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
    // A new platform for each scenario keeps a planted fault, an open printer or old screen text
    // from reaching the next one.
    TestPlatform tp;
    tp.startTerminal();
    if (s.printout) startPrintout(tp);
    tp.faults.failAt(s.site, s.number);
    // One script serves all the scenarios: the typed key leads to the sending site, the arriving
    // line to the reading, checking and printing sites. "more" comes later, as proof that the loop
    // is still running.
    tp.keyboard.type("k");
    tp.line.at(10).send("line\r");
    tp.line.at(20).send("more");
    tp.resume();
    EXPECT_NE(tp.screenText().find(s.messages), std::string::npos);
    EXPECT_EQ(tp.state.modes.printoutOn, s.printoutAfter);
    // Flag and channel are checked apart because they can differ: after failure 27 the printer
    // channel must still be open although printoutOn is false.
    EXPECT_EQ(tp.state.channels.printer != nullptr, s.printoutAfter || s.number == 27);
    // The terminal went on: later text still arrives on the screen.
    EXPECT_NE(tp.screenText().find("more"), std::string::npos);
  }
}

TEST(Recovery, OverflowSendsXoffAndATwiceRepeatedFaultDoesNotLoop) {
  TestPlatform tp;
  tp.startTerminal();
  // The fault strikes twice in a row, so the handler is entered again for the same site before the
  // text gets through.
  tp.faults.failAt(site::kCheckReceived, fail::kReceiveOverflow, 2);
  tp.line.send("abc");
  tp.resume();
  EXPECT_EQ(tp.row(2), "<<OVERFLOW>><<OVERFLOW>>abc");
  // Each of the two overflows sends its own XOFF, but a single XON releases the remote afterwards.
  EXPECT_EQ(tp.line.received(), (std::string{kXoff, kXoff, kXon}));
}

TEST(Recovery, AFailureWhileRecoveringIsDroppedAndTheFirstDecisionStands) {
  TestPlatform tp;
  tp.startTerminal();
  tp.faults.failAt(site::kCheckReceived, fail::kReceiveOverflow);
  // This second fault hits the XOFF that the overflow handling itself sends. Row 2 must show no
  // timeout message, and "abc" must still arrive.
  tp.faults.failAt(site::kSendXoff, fail::kDeviceTimeout);
  tp.line.send("abc");
  tp.resume();
  EXPECT_EQ(tp.row(2), "<<OVERFLOW>>abc");
  EXPECT_FALSE(tp.state.flow.xoffSent);  // the XON of the pass settled it
}

TEST(Recovery, PrintoutTurnedOnAgainPrintsWhatAFailureKeptAndGoesOn) {
  TestPlatform tp;
  tp.startTerminal();
  startPrintout(tp);
  tp.faults.failAt(site::kWritePrinter, fail::kPrinterOutOfPaper);
  tp.line.send(std::string(300, 'p'));
  tp.resume();
  EXPECT_FALSE(tp.state.modes.printoutOn);
  // The first run ended with printoutOn false, so this key turns printing on again and the kept
  // text can go out ahead of "after".
  tp.keyboard.press(scan::kCtrlPrtSc);
  tp.line.at(10).send("after\r");
  tp.resume();
  // Text held back for the printer must not be reported as a receive overflow, neither while
  // printing is off nor when it resumes.
  EXPECT_EQ(tp.screenText().find("OVERFLOW"), std::string::npos);
  EXPECT_TRUE(tp.state.modes.printoutOn);
  // The kept text, then what came after (the printer feeds a line at its width).
  std::string printed = tp.dir.read("printer.prn");
  std::erase(printed, '\n');
  std::erase(printed, '\r');
  // Of the 300 characters received, 255 are expected on paper, followed directly by the new text.
  // Line ends were removed first, so where the printer breaks its lines does not matter.
  EXPECT_EQ(printed, std::string(255, 'p') + "after");
}

TEST(Recovery, ACaptureWhoseFileIsClosedIsNeverSkippedSilently) {
  TestPlatform tp;
  tp.startTerminal();
  // The flag is set but channel2 is never opened, so the first received text has no file to go to.
  // The program must stop with result 1 rather than carry on without capturing.
  tp.state.modes.captureOn = true;
  tp.line.send("lost?");
  EXPECT_EQ(tp.resume(), 1);
  EXPECT_EQ(tp.row(25), "\x10 Sorry, NON-RECOVERABLE ERROR  52 at line 206");
}

TEST(Recovery, PrinterThatCannotBeOpenedTurnsPrintoutOff) {
  TestPlatform tp;
  tp.startTerminal();
  // The ON message is drawn before the printer is opened, which is why it stands on row 3 above
  // the timeout. The table sends this failure to LoopTop, so the "z" typed next still reaches the
  // remote.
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
  // Here the opening succeeds and the write after it fails, so the paper message appears instead
  // of the timeout, and printout must go off just the same.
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
  // Only one key is scripted. It is echoed before its sending fails, hence the "a" ahead of the
  // message, and with no second key the run ends with the prompt still on the screen.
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
  // The "a" sets off the first fault, the first "k" answers its prompt and starts the restart, and
  // the second "k" answers the prompt of the key file fault, after which the restart runs through.
  tp.keyboard.type("a").type("k").type("k");
  tp.resume();
  // Both keys went to the two disk messages, none to the remote.
  EXPECT_EQ(tp.line.received().find('k'), std::string::npos);
  // The restart clears the screen: the banner is back on row 1 and nothing of the two disk
  // messages remains below it.
  EXPECT_EQ(tp.row(1), kProceedBanner);
  EXPECT_EQ(tp.row(2), "");
  EXPECT_EQ(tp.screen().row(), 2);
  EXPECT_TRUE(tp.state.modes.echoOn);
  EXPECT_TRUE(tp.state.modes.messagesOn);
  // Two openings in all, although the restart was entered twice: the repeat must not open the port
  // a third time.
  EXPECT_EQ(tp.line.opens().size(), 2u);
}

TEST(Recovery, DiskTroubleReadingTheDefaultsStartsThatStepAgain) {
  TestPlatform tp;
  tp.dir.write("meridox.def", "damaged");
  tp.faults.failAt(site::kDeleteDefaults, fail::kDiskNotReady);
  // The "k" answers the disk prompt and the "x" the key wait later in startup, so the run gets as
  // far as the banner.
  tp.keyboard.type("k").type("x");
  tp.run();
  // Two visits show that the whole step was repeated: the damaged file was read again, its
  // deletion tried again, and only then were the built-in defaults written.
  EXPECT_EQ(tp.faults.visits(site::kDeleteDefaults), 2);
  EXPECT_EQ(tp.dir.read("meridox.def"), builtInDefaultsFile());
  EXPECT_EQ(tp.row(1).substr(0, 14), kProceedBanner);
}

TEST(Recovery, AMissingDefaultsFileOpenFailureRebuildsSilently) {
  TestPlatform tp;
  // The file is valid, so only the planted open failure can cause the rebuild. Without that, the
  // missing "Re-initializing" text would prove nothing about it.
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
  // Searching from the position of the first message also checks the order: the prompt has to come
  // after it.
  EXPECT_NE(screen.find("Correct and hit any key to resume..", full), std::string::npos);
  tp.keyboard.press("k");
  // The first run ended at the prompt for want of a key. The key is supplied now and the program
  // entered at the warm restart, and both runs together open the port once.
  tp.resumeAt(Next::WarmRestart);
  EXPECT_EQ(tp.row(1), kProceedBanner);
  EXPECT_EQ(tp.line.opens().size(), 1u);
}

TEST(Recovery, AFailureWhileAContinuationRunsIsHandledLikeAnyOther) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.captureOn = true;
  tp.state.transfer.receiveFileName = "capture.txt";
  // The screen-dump ending gives the capture file back, and that fails in turn.
  tp.faults.failAt(site::kReopenCapture, fail::kWriteProtected);
  tp.keyboard.press("k");
  // The result is -1, not the 1 of a stopped program: the failure inside the continuation went
  // through the table again and led to a warm restart.
  EXPECT_EQ(tp.resumeAt(Next::ScreenDumpEnding), -1);
  // The disk message took the key, and the warm restart ran.
  EXPECT_TRUE(tp.keyboard.empty());
  EXPECT_EQ(tp.row(1), kProceedBanner);
}

TEST(Recovery, AnUnlistedFailureStopsTheProgramWithItsNumberAndLocation) {
  TestPlatform tp;
  tp.startTerminal();
  // No row names this number at this site, so the table's last row applies: row 25 shows number
  // and location, and resume returns 1.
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
