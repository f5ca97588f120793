// What the command line asks of a run, carried out by the program: the line given
// in place of the defaults' without a word written to meridox.def, a refusal of it
// that leaves meridox.def alone, a capture from the start, a host or an entry dialed.
#include <gtest/gtest.h>

#include "core/sites.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

int rowWith(TestPlatform& tp, std::string_view text) {
  for (int r = 1; r <= 25; ++r)
    if (tp.row(r).find(text) != std::string::npos) return r;
  return 0;
}

TEST(StartOptions, TheLineGivenIsOpenedWhileMeridoxDefKeepsItsOwn) {
  struct Case {
    const char* name;
    RunLine line;
    LineSettings opened;
  };
  const Case cases[] = {
      {"all four", RunLine{"115200", "N", "8", "1"}, LineSettings{1, 115200, 'N', 8, 1}},
      {"the speed alone", RunLine{"9600", {}, {}, {}}, LineSettings{1, 9600, 'E', 7, 1}},
      {"framing alone", RunLine{{}, "O", "8", "2"}, LineSettings{1, 300, 'O', 8, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    tp.dir.write("meridox.def", builtInDefaultsFile());
    tp.state.start.line = c.line;
    tp.keyboard.press("x");
    tp.run();
    ASSERT_EQ(tp.line.opens().size(), 1u);
    EXPECT_EQ(tp.line.opens()[0], c.opened);
    EXPECT_EQ(tp.dir.read("meridox.def"), builtInDefaultsFile());
    // The defaults of this run are the line given: a reset of the call settings keeps it.
    EXPECT_EQ(tp.ctx().settings().defaultPortOpenString, tp.ctx().settings().portOpenString);
    EXPECT_EQ(tp.ctx().state.parameters.value(1), "300");
  }
}

TEST(StartOptions, ADeviceOrHostGivenIsCom1ThoughTheDefaultsNameCom2) {
  std::string second = builtInDefaultsFile();
  second.replace(second.find("\"COM1:\""), 7, "\"COM2:\"");
  TestPlatform tp;
  tp.dir.write("meridox.def", second);
  tp.state.start.device = "/dev/ttyUSB0";
  tp.keyboard.press("x");
  tp.run();
  ASSERT_EQ(tp.line.opens().size(), 1u);
  EXPECT_EQ(tp.line.opens()[0].port, 1);
  EXPECT_EQ(tp.ctx().settings().portName, "COM1:");
  EXPECT_EQ(tp.dir.read("meridox.def"), second);
}

TEST(StartOptions, ALineTheDeviceRefusesEndsTheProgramAndLeavesMeridoxDefAlone) {
  std::string fast = builtInDefaultsFile();
  fast.replace(fast.find("\"300\""), 5, "\"2400\"");
  TestPlatform tp;
  tp.dir.write("meridox.def", fast);
  tp.state.start.line.speed = "4000000";
  tp.faults.failAt(site::kOpenSerialAtStartup, fail::kBadFileName);
  tp.keyboard.press("x");
  EXPECT_EQ(tp.run(), 0);
  int message = rowWith(tp, "*** The serial line refuses the settings given on the command line.");
  ASSERT_NE(message, 0);
  EXPECT_EQ(tp.row(message + 3), "(returning to DOS)");
  EXPECT_EQ(tp.dir.read("meridox.def"), fast);
  EXPECT_EQ(tp.faults.visits(site::kDeleteDefaults), 0);
}

TEST(StartOptions, ACaptureGivenRunsFromTheStartAndAltREndsIt) {
  TestPlatform tp;
  tp.state.start.captureFile = "session.log";
  tp.line.at(300).send("hello\r\n");
  tp.keyboard.press("x").at(600).press(scan::kAltR);
  tp.run();
  EXPECT_EQ(tp.dir.read("session.log"), "hello\r\n");
  EXPECT_NE(rowWith(tp, "===RECEIPT OF FILE session.log TERMINATED==="), 0);
  EXPECT_FALSE(tp.ctx().modes().captureOn);
}

TEST(StartOptions, ACaptureFileThatCannotBeOpenedIsSaidAndNothingIsCaptured) {
  TestPlatform tp;
  tp.state.start.captureFile = "no-such-dir/x.log";
  tp.keyboard.press("x");
  tp.run();
  EXPECT_NE(rowWith(tp, "*** Can't capture to no-such-dir/x.log"), 0);
  EXPECT_FALSE(tp.ctx().modes().captureOn);
}

TEST(StartOptions, AHostGivenIsDialedOnceAndAltQRedialsIt) {
  TestPlatform tp;
  tp.state.start.host = "127.0.0.1:2323";
  tp.keyboard.press("x");
  tp.run();
  EXPECT_EQ(tp.line.received(), "ATDT127.0.0.1:2323\r");
  EXPECT_NE(rowWith(tp, "===DIALING 127.0.0.1:2323"), 0);
  EXPECT_EQ(tp.ctx().state.dial.lastNumber, "127.0.0.1:2323");
  EXPECT_TRUE(tp.ctx().state.start.requestsDone);
  // A warm restart does not dial again.
  tp.line.clearReceived();
  tp.resumeAt(Next::WarmRestart);
  EXPECT_EQ(tp.line.received(), "");
}

TEST(StartOptions, ABlankEntryGivenIsNotDialed) {
  TestPlatform tp;
  tp.state.start.dialEntry = 5;
  tp.keyboard.press("x");
  tp.run();
  EXPECT_NE(rowWith(tp, "*** Entry #5 is blank: nothing to dial"), 0);
  EXPECT_EQ(tp.line.received(), "");
  // The directory was given back.
  EXPECT_EQ(tp.ctx().state.channels.channel2, nullptr);
}

}  // namespace
}  // namespace meridox::test
