// Deleting a file: its first lines, the confirmation, files in use refused, and
// channel 3 given back afterwards.
#include "transfer/delete_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// The rows from the title on, trailing blanks removed, up to the cursor.
std::vector<std::string> rowsFrom(TestPlatform& tp, const std::string& first) {
  // Rows count from 1. If the title is nowhere on the screen, r stops at 25 and the result comes
  // back empty, so the caller's comparison fails instead of looping on.
  int r = 1;
  while (r < 25 && tp.row(r) != first) ++r;
  std::vector<std::string> rows;
  // The cursor's own row is left out, so the last row returned is the last one the program
  // finished.
  for (; r < tp.screen().row(); ++r) rows.push_back(tp.row(r));
  return rows;
}

TEST(Delete, ShowsUpToFiveLinesAndDeletesOnlyOnY) {
  struct Case {
    const char* name;
    std::string content;
    std::string answer;
    std::vector<std::string> shown;
    bool deleted;
  } cases[] = {
      {"seven lines, y",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
       "y",
       {"1", "2", "3", "4", "5"},
       true},
      {"two lines, Y", "first\nsecond", "Y", {"first", "second"}, true},
      {"empty, y", "", "y", {}, true},
      {"n keeps it", "a\r\n", "n", {"a"}, false},
      {"Enter keeps it", "a\r\n", "\r", {"a"}, false},
      {"Alt-Y keeps it", "a\r\n", extendedKey(scan::kAltY), {"a"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("OLD.TXT", c.content);
    // The whole dialogue is queued before the program goes on; resume() returns when these keys
    // have run out. The name is typed in lower case and still has to find OLD.TXT.
    tp.keyboard.press(scan::kAltY).type("old.txt\r").press(c.answer);
    tp.resume();
    // The rule is 27 wide: 18 plus the 9 characters of "B:OLD.TXT", the name with its drive, not
    // the 7 that were typed.
    std::vector<std::string> expected = {"===DELETE A FILE===", "   specification:old.txt",
                                         std::string(27, '='), "***The first 5 lines are:"};
    expected.insert(expected.end(), c.shown.begin(), c.shown.end());
    // An echo is expected after the question just for a single character above code 31. Enter is
    // code 13, so its question stands bare.
    bool printable = c.answer.size() == 1 && c.answer[0] > 31;
    expected.push_back("***ARE YOU SURE (y/n)?" + (printable ? c.answer : ""));
    expected.push_back(c.deleted ? " (deleted)" : " (not deleted)");
    expected.push_back("===Proceed ...");
    EXPECT_EQ(rowsFrom(tp, "===DELETE A FILE==="), expected);
    EXPECT_EQ(tp.dir.exists("OLD.TXT"), !c.deleted);
  }
}

TEST(Delete, FilesInUseAreRefusedAndStayInUse) {
  struct Case {
    const char* name;
    const char* typed;
    const char* refusal;
  } cases[] = {
      {"the capture file", "cap.txt", "*** B:CAP.TXT is being received. Not deleted."},
      {"the screen-dump file", "scrndump.mdx",
       "*** B:SCRNDUMP.MDX is the screen-dump file. Not deleted."},
      {"another drive letter for the same directory", "a:cap.txt",
       "*** A:CAP.TXT is being received. Not deleted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    tp.startTerminal();
    for (const char* name : {"CAP.TXT", "SEND.TXT", "SCRNDUMP.MDX"}) tp.dir.write(name, "x\r\n");
    // A capture in progress is built by hand from three parts that belong together: the flag, the
    // file name and channel 2 open for appending.
    tp.state.modes.captureOn = true;
    tp.state.transfer.receiveFileName = "B:CAP.TXT";
    tp.state.channels.channel2 = tp.files->open("B:CAP.TXT", OpenMode::Append, Site{1});
    // If the refusal failed to come, this "y" would answer the confirmation and delete the file,
    // which the checks below would catch.
    tp.keyboard.press(scan::kAltY).type(std::string(c.typed) + "\r").type("y");
    tp.line.at(1).send("more");
    tp.resume();
    std::vector<std::string> rows = rowsFrom(tp, "===DELETE A FILE===");
    ASSERT_GE(rows.size(), 5u);
    // Rows 0 to 2 are the title, the entry and the rule. The refusal stands where the heading of
    // the first lines would be, so the question is never reached.
    EXPECT_EQ(rows[3], c.refusal);
    EXPECT_EQ(rows[4], "===Proceed ...");
    for (const char* name : {"CAP.TXT", "SEND.TXT", "SCRNDUMP.MDX"}) {
      EXPECT_TRUE(tp.dir.exists(name)) << name;
    }
    // The text from the line lands behind the old content, which shows that channel 2 stayed open
    // and the capture went on after the refusal.
    EXPECT_EQ(tp.dir.read("CAP.TXT"), "x\r\nmore");
  }
}

TEST(Delete, TheFileBeingSentIsInUse) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("SEND.TXT", "");
  tp.state.transfer.transmitFileName = "B:SEND.TXT";
  // Drive letter and case both differ from the stored "B:SEND.TXT", so comparing the two names as
  // text would miss the match.
  std::unique_ptr<File> file = tp.files->open("A:send.txt", OpenMode::Input, Site{1});
  // The name left in the state is not enough: until the transmitting flag is set, the file counts
  // as free.
  EXPECT_EQ(fileInUse(tp.ctx(), "A:send.txt", *file), std::nullopt);
  tp.state.modes.transmitting = true;
  EXPECT_EQ(fileInUse(tp.ctx(), "A:send.txt", *file),
            "*** A:send.txt is being transmitted. Not deleted.");
}

TEST(Delete, TheFileBeingSentIsRefusedAndTheTransmissionGoesOn) {
  TestPlatform tp;
  tp.startTerminal();
  // The "=b" suffix below is refused at 7 data bits.
  tp.state.settings.lineDataBits = "8";
  std::string sent(1000, 's');
  tp.dir.write("SEND.TXT", sent);
  tp.line.setSlow();  // one record a write, each followed by a look at the keyboard
  tp.keyboard.press(scan::kAltT).type("send.txt=b\r");
  tp.keyboard.press(scan::kAltY).type("send.txt\r").type("y");
  tp.resume();
  EXPECT_NE(tp.screenText().find("*** B:SEND.TXT is being transmitted. Not deleted."),
            std::string::npos);
  EXPECT_TRUE(tp.dir.exists("SEND.TXT"));
  // All 1000 bytes arrive, so the delete dialogue in the middle neither stopped the transmission
  // nor lost a record.
  EXPECT_EQ(tp.line.received(), sent);
}

TEST(Delete, TheFilePrintoutGoesToIsRefusedWhilePrintoutIsOn) {
  // The same keys run with printout on and off. With it off the file is an ordinary one and has to
  // go, so the refusal depends on the printout and not on the name.
  for (bool printout : {true, false}) {
    SCOPED_TRACE(printout);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("printer.prn", "printed\r\n");
    if (printout) tp.keyboard.press(scan::kCtrlPrtSc);
    tp.keyboard.press(scan::kAltY).type("printer.prn\r").type("y");
    tp.resume();
    bool refused = tp.screenText().find("*** B:PRINTER.PRN is the printer's file. Not deleted.") !=
                   std::string::npos;
    EXPECT_EQ(refused, printout);
    EXPECT_EQ(tp.dir.exists("printer.prn"), printout);
  }
}

TEST(Delete, ALinkToTheCaptureFileIsRefusedAndOtherFilesAreNot) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("CAP.TXT", "");
  tp.dir.write("OTHER.TXT", "");
  std::filesystem::create_symlink("CAP.TXT", tp.dir.path() / "LINK.TXT");
  // The test opens no channel for the capture here; the flag and the name are what it gives the
  // refusal to go by.
  tp.state.modes.captureOn = true;
  tp.state.transfer.receiveFileName = "B:CAP.TXT";
  tp.keyboard.press(scan::kAltY).type("link.txt\r").type("y");
  // A second delete in the same session must still work after the first was refused.
  tp.keyboard.press(scan::kAltY).type("other.txt\r").type("y");
  tp.resume();
  EXPECT_TRUE(tp.dir.exists("LINK.TXT"));
  EXPECT_FALSE(tp.dir.exists("OTHER.TXT"));
}

}  // namespace
}  // namespace meridox::test
