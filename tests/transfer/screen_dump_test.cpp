// The screen dump: rows 1 to 24 and a dated trailer appended to the screen-dump file,
// with the capture file given back afterwards.
#include "transfer/screen_dump.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "core/sites.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// One dump of a screen whose only text is given row by row (other rows blank).
std::string expectedDump(const std::map<int, std::string>& rows, const std::string& date,
                         const std::string& time) {
  std::string text;
  for (int r = 1; r <= 24; ++r) {
    // The text of a row is padded with blanks to 79 columns, so each of the 24 rows takes 81 bytes
    // with its CR LF, 1944 in all. A row missing from the map becomes 79 blanks.
    std::string line = rows.contains(r) ? rows.at(r) : "";
    line.resize(79, ' ');
    text += line + "\r\n";
  }
  text += std::string(79, '-') + "\r\n";
  // Unlike the rows and the two rules around it, the trailer line is not padded.
  text += "===MERIDOX SCREENDUMP - " + date + " at " + time + "===\r\n";
  text += std::string(79, '=') + "\r\n";
  return text;
}

TEST(ScreenDump, TwoDumpsAppendTwoBlocksWithTheirTimes) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("SCRNDUMP.MDX", "kept\r\n");
  tp.screen().locate(3, 1);
  tp.screen().write("hello \xB3 glyph");
  tp.screen().locate(23, 79);
  tp.screen().write("LR");  // column 80 is not taken
  // The cursor is placed last, because the writes above move it; the end of the test expects it
  // back at exactly this spot.
  tp.screen().locate(5, 7);
  tp.keyboard.press(scan::kAltS);
  tp.resume();
  // Changing the clock between the dumps shows that each one takes the time at which it is made,
  // not that of the first.
  tp.clock.setTimeOfDay("13:14:15");
  tp.clock.setDate("01-02-2027");
  tp.keyboard.press(scan::kAltS);
  tp.resume();

  // One map serves both blocks, so the first dump must leave no trace in rows 1 to 24. The 78
  // blanks put "L" in column 79, the last one dumped.
  std::map<int, std::string> rows{{3, "hello \xB3 glyph"}, {23, std::string(78, ' ') + "L"}};
  EXPECT_EQ(tp.dir.read("SCRNDUMP.MDX"), "kept\r\n" + expectedDump(rows, "12-22-2026", "12:00:00") +
                                             expectedDump(rows, "01-02-2027", "13:14:15"));
  // Line 25 is given back and the cursor is where it was.
  EXPECT_EQ(tp.row(25).substr(1, 12), "^PrtSc=prnt ");
  EXPECT_EQ(tp.screen().row(), 5);
  EXPECT_EQ(tp.screen().column(), 7);
}

TEST(ScreenDump, ShowsWhereItAppendsWhileItWrites) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.settings.screenDumpFile = "B:DUMP.TXT";
  std::string shown;
  tp.faults.lookAt(site::kWriteScreenDump, [&] { shown = tp.row(25); });
  tp.keyboard.press(scan::kAltS);
  tp.resume();
  // Line 25 is redrawn once the dump is written.
  EXPECT_EQ(shown, "\x10 Appending to B:DUMP.TXT at 12:00:00");
  EXPECT_TRUE(tp.dir.exists("DUMP.TXT"));
}

TEST(ScreenDump, ACaptureGoesOnAtTheEndOfItsFile) {
  TestPlatform tp;
  tp.startTerminal();
  // The flag, the name and the open channel are set by hand to stand for a running capture, which
  // leaves no prompt text on the screen.
  tp.state.modes.captureOn = true;
  tp.state.transfer.receiveFileName = "B:CAP.TXT";
  tp.state.channels.channel2 = tp.files->open("B:CAP.TXT", OpenMode::Append, Site{1});
  tp.line.send("before\r\n");
  tp.resume();
  tp.keyboard.press(scan::kAltS);
  tp.resume();
  tp.line.send("after\r\n");
  tp.resume();
  // An exact match: nothing of the dump has strayed into the capture file, and "after" was added
  // behind "before" instead of replacing it.
  EXPECT_EQ(tp.dir.read("CAP.TXT"), "before\r\nafter\r\n");
  EXPECT_TRUE(tp.state.modes.captureOn);
  EXPECT_NE(tp.dir.read("SCRNDUMP.MDX").find("before"), std::string::npos);
}

TEST(ScreenDump, AFileThatCannotBeOpenedIsNamedAtTheTopAndTheCaptureGoesOn) {
  TestPlatform tp;
  tp.startTerminal();
  // Drive Q is mapped to a directory that does not exist, so opening the dump file has to fail.
  setenv("MERIDOX_DRIVE_Q", (tp.dir.path() / "no such directory").c_str(), 1);
  tp.state.settings.screenDumpFile = "Q:DUMP.TXT";
  tp.state.modes.captureOn = true;
  tp.state.transfer.receiveFileName = "B:CAP.TXT";
  tp.state.channels.channel2 = tp.files->open("B:CAP.TXT", OpenMode::Append, Site{1});
  tp.screen().locate(6, 3);
  tp.keyboard.press(scan::kAltS);
  tp.resume();
  tp.line.send("still captured");
  tp.resume();
  // The environment belongs to the whole process and would otherwise carry over into later tests.
  unsetenv("MERIDOX_DRIVE_Q");
  EXPECT_EQ(tp.row(1), std::string(39, ' ') + "***CAN'T OPEN Q:DUMP.TXT***");
  // The message was drawn in row 1, yet the next received character lands at the old cursor
  // position, so the cursor was put back.
  EXPECT_EQ(tp.screen().codeAt(6, 3), 's');
  EXPECT_EQ(tp.dir.read("CAP.TXT"), "still captured");
}

TEST(ScreenDump, AFifoAsTheDumpFileIsNotOpenedAndTheTerminalGoesOn) {
  ::alarm(20);  // an open that waited for a reader would end the test here
  TestPlatform tp;
  tp.startTerminal();
  // Opening a FIFO for writing normally blocks until a reader appears, and there is none here.
  ASSERT_EQ(::mkfifo((tp.dir.path() / "SCRNDUMP.MDX").c_str(), 0600), 0);
  tp.keyboard.press(scan::kAltS).type("typed");
  tp.resume();
  ::alarm(0);
  EXPECT_EQ(tp.row(1), std::string(39, ' ') + "***CAN'T OPEN B:SCRNDUMP.MDX***");
  EXPECT_EQ(tp.line.received(), "typed");
  // The FIFO must still be there, neither deleted nor replaced by an ordinary file.
  EXPECT_TRUE(std::filesystem::is_fifo(tp.dir.path() / "SCRNDUMP.MDX"));
}

TEST(ScreenDump, AFullDiskSaysSoAndTheTerminalGoesOn) {
  TestPlatform tp;
  tp.startTerminal();
  tp.faults.failAt(site::kWriteScreenDump, fail::kDiskFull);
  tp.keyboard.press(scan::kAltS).type("k");
  tp.resume();
  EXPECT_EQ(tp.row(3), "===DISK IS FULL===");
  EXPECT_EQ(tp.line.received(), "k");
  // The failed dump must not leave its file open on the channel that captures use.
  EXPECT_EQ(tp.state.channels.channel2, nullptr);
}

TEST(ScreenDump, AFullDiskDuringACaptureEndsTheCaptureAndKeepsWhatItHeld) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kAltR).type("cap.txt\r");
  tp.line.at(1).send("kept\r\n");
  // One step after the text, so that "kept" is in the capture before the dump fails.
  tp.keyboard.at(2).press(scan::kAltS);
  tp.faults.failAt(site::kWriteScreenDump, fail::kDiskFull);
  tp.resume();
  std::string screen = tp.screenText();
  size_t full = screen.find("===DISK IS FULL===");
  ASSERT_NE(full, std::string::npos);
  EXPECT_NE(screen.find("===RECEIPT OF FILE B:CAP.TXT TERMINATED===", full), std::string::npos);
  // A dump file that cannot be opened leaves the capture running, but a full disk ends it,
  // although only the dump's own write failed.
  EXPECT_FALSE(tp.state.modes.captureOn);
  EXPECT_EQ(tp.dir.read("CAP.TXT"), "kept\r\n");
}

}  // namespace
}  // namespace meridox::test
