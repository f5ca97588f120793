// The dialing commands from their keys: Alt-D with a meridox.dir that cannot be used,
// failures inside the directory, and Alt-Z.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "core/sites.h"
#include "dial/dial_fixture.h"
#include "platform/keyboard.h"

namespace meridox::test {
namespace {

// Drives the running terminal through scripted keys and line input, then checks the screen rows,
// the bytes sent and the capture file. startCapture puts the open CAP.TXT into channel2, the
// channel the directory also needs, so text that arrives after a dialing command has ended shows
// whether the capture got its channel back. Keys, line input, files and faults are set up before
// tp.resume(), which works through them and is expected to return -1.
void startCapture(TestPlatform& tp) {
  tp.state.modes.captureOn = true;
  tp.state.transfer.receiveFileName = "CAP.TXT";
  tp.state.channels.channel2 = tp.files->open("CAP.TXT", OpenMode::Append, Site{1});
}

// Neither object can be read as a directory file, so Alt-D has to end in a message and the
// terminal has to carry on with both its typing and its capture.
TEST(DialCommands, ADirectoryOrAFifoNamedMeridoxDirIsReportedAndTheTerminalGoesOn) {
  namespace fs = std::filesystem;
  struct Case {
    const char* kind;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> stillThere;
  };
  const Case cases[] = {
      {"a directory", [](const fs::path& p) { fs::create_directory(p); },
       [](const fs::path& p) { return fs::is_directory(p); }},
      // A FIFO would hold the open until a reader or writer came.
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const fs::path& p) { return fs::is_fifo(p); }},
  };
  ::alarm(20);
  // The alarm set above covers both passes together: should an open block on the FIFO, SIGALRM
  // ends the test process instead of leaving it hanging.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TestPlatform tp;
    tp.startTerminal();
    startCapture(tp);
    c.make(tp.dir.path() / "meridox.dir");
    tp.keyboard.press(scan::kAltD);
    // These keys follow Alt-D at once. They reach the line only if the dialog has ended by then; a
    // directory still open would take them as an answer to its prompt.
    tp.keyboard.type("ok");
    tp.line.at(10).send("after");
    EXPECT_EQ(tp.resume(), -1);
    EXPECT_EQ(tp.row(3), "*** Can't open meridox.dir: Not a valid file name.");
    EXPECT_EQ(tp.row(4), "===Proceed ...");
    EXPECT_EQ(tp.line.received(), "ok");
    EXPECT_EQ(tp.dir.read("CAP.TXT"), "after");
    // The object is neither renamed nor replaced, unlike a regular file with damaged contents,
    // which is moved to meridox.dir.bak.
    EXPECT_TRUE(c.stillThere(tp.dir.path() / "meridox.dir"));
  }
  ::alarm(0);
}

TEST(DialCommands, AFailureInsideTheDirectoryGivesChannel2BackToTheCapture) {
  TestPlatform tp;
  tp.startTerminal();
  startCapture(tp);
  tp.dir.write("meridox.dir", directoryBytes());
  // The second record read (the dialing command) meets a device error.
  tp.faults.failAt(site::kReadDirectory, fail::kDeviceIoError, 1, 1);
  tp.keyboard.press(scan::kAltD);
  // The text comes in after the directory has failed, so finding it in CAP.TXT shows that channel2
  // holds the capture file again.
  tp.line.at(10).send("captured");
  EXPECT_EQ(tp.resume(), -1);
  EXPECT_EQ(tp.dir.read("CAP.TXT"), "captured");
  EXPECT_EQ(tp.dir.read("meridox.dir"), directoryBytes());
}

TEST(DialCommands, ALineFailingAsAnEntryIsDialedLeavesRow25ToTheTerminal) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("meridox.dir", directoryBytes({{2, entry("Board", "5551212")}}));
  tp.faults.failAt(site::kOpenEntryLine, fail::kDeviceIoError);
  tp.keyboard.press(scan::kAltD);
  // The failure strikes only after the answer is complete, when the directory page with its own
  // row 25 is already drawn.
  tp.keyboard.type("2\r");
  EXPECT_EQ(tp.resume(), -1);
  EXPECT_EQ(tp.row(21).substr(0, 18), "Dial entry #:2<<>>");
  EXPECT_EQ(tp.row(25).substr(0, 12), " ^PrtSc=prnt");
}

TEST(DialCommands, AltDDialsAndTheTerminalShowsTheAnswer) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("meridox.dir", directoryBytes({{2, entry("Board", "127.0.0.1:2323")}}));
  tp.keyboard.press(scan::kAltD);
  tp.keyboard.type("2\r");
  // Dialing leaves the cursor on row 2. The leading CR LF of the answer moves it to row 3, which
  // is why CONNECT is looked for there.
  tp.line.at(100).send("\r\nCONNECT 1200\r\n");
  EXPECT_EQ(tp.resume(), -1);
  EXPECT_EQ(tp.line.received(), "ATDT127.0.0.1:2323\r");
  EXPECT_EQ(tp.row(1), "===DIALING Board");
  EXPECT_EQ(tp.row(3), "CONNECT 1200");
}

TEST(DialCommands, AltZShowsTheMinutesSinceTheDial) {
  TestPlatform tp;
  tp.startTerminal();
  // From 23:50:10 to 00:10:00 the clock passes midnight. The calls are 19 minutes 50 seconds
  // apart, shown as 20 and not as a negative time.
  tp.state.dial.callStartTime = "23:50:10";
  tp.clock.setTimeOfDay("00:10:00");
  // The cursor is parked away from the box, so that the last two checks can tell whether drawing
  // it puts the cursor back.
  tp.screen().locate(9, 5);
  tp.keyboard.press(scan::kAltZ);
  EXPECT_EQ(tp.resume(), -1);
  EXPECT_EQ(tp.row(2).substr(38), "\xb3  Elapsed time this call =  20  min   \xb3");
  EXPECT_EQ(tp.screen().row(), 9);
  EXPECT_EQ(tp.screen().column(), 5);
}

}  // namespace
}  // namespace meridox::test
