// The dialing directory from Alt-D: creating and repairing meridox.dir, the page as
// drawn, paging and the answers the dial prompt refuses.
#include "dial/directory_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "dial/dial_fixture.h"

namespace meridox::test {
namespace {

// Opens the directory dialog on missing, damaged, shortened and sound files and compares the file
// bytes and the screen rows with what is expected. The tests prepare meridox.dir and the keys,
// then run openDirectory until it returns or the keys run out; in the latter case the page is
// still on the screen and can be read row by row. blanks and blankLine build the expected rows,
// and directoryBytes the expected file. The page number is kept in the dial state, so it outlasts
// a single run of the dialog.
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The row as the screen gives it back, without trailing blanks; entryLine itself pads the line to
// 79 columns. Numbers below 10 get a leading blank so that the columns line up.
std::string blankLine(int entry) {
  std::string number = entry < 10 ? " " + std::to_string(entry) : std::to_string(entry);
  return number + "-------------------------  - --- --- ----    300-E-7-1    N    N    N     N";
}

TEST(DirectoryDialog, AFirstOpenCreatesTheFileAndDrawsPageOne) {
  TestPlatform tp;
  tp.startTerminal();
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));

  std::string file = tp.dir.read("meridox.dir");
  // 64 records of 128 bytes: the header, three numbers and 60 entries.
  ASSERT_EQ(file.size(), 8192u);
  EXPECT_EQ(file.substr(0, 128), encodeRecord(headerRecord()));
  EXPECT_EQ(decodeRecord(file.substr(128, 128)).number(), "ATDT");
  // The number field starts 24 bytes into the record and is 36 wide: 32 blanks and ATDT. Its
  // length follows as two bytes, low byte first. The explicit size of 2 keeps the zero byte, at
  // which a plain literal would end.
  EXPECT_EQ(file.substr(128 + 24, 38), blanks(32) + "ATDT" + std::string("\x04\x00", 2));
  // Four records come before the entries, so entry 1 starts at byte 512.
  for (int entry = 1; entry <= 60; ++entry)
    ASSERT_EQ(file.substr((entry + 3) * 128, 128), encodeRecord(blankEntry())) << entry;
  // There was no file before, so there is nothing to keep.
  EXPECT_FALSE(tp.dir.exists("meridox.dir.bak"));

  // One text for each of the 25 rows: four of headings, fifteen entries, the empty message row and
  // five of prompts.
  std::vector<std::string> expected = {
      "===DIALING DIRECTORY  1 ===   Modem dialing command = ATDT",
      blanks(27) + "Long distance service +# =",
      blanks(49) + "-# =",
      "   Name" + blanks(29) + "Phone #   Comm Param  Echo Mesg Strip Pace",
  };
  for (int entry = 1; entry <= 15; ++entry) expected.push_back(blankLine(entry));
  expected.push_back("");
  expected.push_back(
      "Dial entry #:             | or...     Enter: R to revise or add to directory");
  expected.push_back(blanks(45) + "M for manual dialing");
  expected.push_back(blanks(41) + "F / B to page through directory");
  expected.push_back(blanks(45) + "X to exit to terminal");
  expected.push_back(blanks(26) + "| For long distance service, precede entry # with +/-");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(tp.row(r), expected[r - 1]) << "row " << r;
  // The column heads in reverse video, the cursor at the answer.
  EXPECT_EQ(tp.screen().cell(4, 1).foreground, 0);
  EXPECT_EQ(tp.screen().cell(4, 1).background, 7);
  EXPECT_EQ(tp.screen().cell(5, 1).foreground, 7);
  EXPECT_EQ(tp.screen().row(), 21);
  // The prompt "Dial entry #:" takes 13 columns, so the answer starts in column 14.
  EXPECT_EQ(tp.screen().column(), 14);
  EXPECT_TRUE(tp.screen().cursorVisible());
  EXPECT_EQ(tp.state.dial.directoryPage, 1);
  EXPECT_EQ(tp.state.dial.firstEntry, 1);
  EXPECT_EQ(tp.state.dial.lastEntry, 15);
}

TEST(DirectoryDialog, ADamagedFileIsKeptBeforeItIsReinitialised) {
  // The second case is 10 + 8182 = 8192 bytes, the exact size of a directory, so the right size
  // does not make up for a wrong header. The last one is 6 bytes longer than a directory.
  const std::pair<const char*, std::string> cases[] = {
      {"short", "INIT"},
      {"wrong header", "HEADER????" + std::string(8182, 'x')},
      {"garbage", std::string(300, '\xff')},
      {"another program's file", "#!/bin/sh\necho hello\n"},
      {"longer than a whole directory", std::string(8198, 'g')},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("meridox.dir", bytes);
    EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
    EXPECT_EQ(tp.dir.read("meridox.dir.bak"), bytes);
    EXPECT_EQ(tp.dir.read("meridox.dir"), directoryBytes());
    EXPECT_EQ(tp.row(20),
              "*** meridox.dir was damaged: kept as meridox.dir.bak, directory re-initialized");
    EXPECT_EQ(tp.row(5), blankLine(1));
  }
}

TEST(DirectoryDialog, ADamagedFileFarLongerThanADirectoryIsKeptWithoutBeingRead) {
  TestPlatform tp;
  tp.startTerminal();
  const std::filesystem::path file = tp.dir.path() / "meridox.dir";
  tp.dir.write("meridox.dir", "not a directory");
  std::filesystem::resize_file(file, int64_t{1} << 30);  // a sparse gigabyte
  struct stat before {};
  // The inode number is noted beforehand: a rename keeps it, while a copy would be a new file with
  // another one.
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  // The very file, renamed: not a byte of it was copied.
  struct stat kept {};
  ASSERT_EQ(::stat((tp.dir.path() / "meridox.dir.bak").c_str(), &kept), 0);
  EXPECT_EQ(kept.st_ino, before.st_ino);
  EXPECT_EQ(kept.st_size, int64_t{1} << 30);
  EXPECT_EQ(tp.dir.read("meridox.dir"), directoryBytes());
  EXPECT_EQ(tp.row(20),
            "*** meridox.dir was damaged: kept as meridox.dir.bak, directory re-initialized");
}

TEST(DirectoryDialog, DamagedFieldsAreReadWithoutReachingPastTheirRecord) {
  TestPlatform tp;
  tp.startTerminal();
  std::string file = directoryBytes();
  std::string& first = file;
  // Entry 1: every count negative; entry 2: every count far too big.
  size_t one = 5 * 128 - 128, two = 6 * 128 - 128;
  // The offsets of the three two-byte counts in a record: number length, strip count and pacing
  // length. The bytes ff ff read as -1, and 7f 7f as 32639.
  for (size_t at : {size_t{60}, size_t{71}, size_t{102}}) {
    first[one + at] = '\xff';
    first[one + at + 1] = '\xff';
    first[two + at] = '\x7f';
    first[two + at + 1] = '\x7f';
  }
  file[one] = '\x0c';  // a form feed in a name is drawn, not obeyed
  tp.dir.write("meridox.dir", file);
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.row(5).substr(0, 4), " 1-\x0c");
  // Counts below zero are read as 0, and both columns show N as for an entry that has neither
  // stripping nor pacing.
  EXPECT_EQ(tp.row(5).substr(69), " N     N");
  // Counts that are too big are cut to 3. The pacing text is then three blanks, which the row text
  // drops, so that only "p=" is left.
  EXPECT_EQ(tp.row(6).substr(69), " 3   p=");
  EXPECT_EQ(tp.row(1).substr(0, 10), "===DIALING");
  // The header is sound, so bad counts in an entry do not make the whole file a damaged one.
  EXPECT_FALSE(tp.dir.exists("meridox.dir.bak"));
}

TEST(DirectoryDialog, AFileCutShortAfterItsHeaderIsReadAsItIs) {
  TestPlatform tp;
  tp.startTerminal();
  // Entry 1 ends at byte 640. The remaining 60 bytes hold the name and number fields of entry 2
  // and stop just before its number length.
  tp.dir.write("meridox.dir", directoryBytes().substr(0, 700));
  // Entry 14 would start at byte 2176, far past the end. It reads with a number length of 0 and is
  // therefore blank.
  tp.keyboard.type("14\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.row(5), blankLine(1));
  EXPECT_EQ(tp.row(6).substr(0, 3), " 2-");  // entry 2 lies past the end: zero bytes
  EXPECT_EQ(tp.row(20), "*** Entry #14 is blank: nothing to dial");
  EXPECT_FALSE(tp.dir.exists("meridox.dir.bak"));
  // Reading past the end does not lengthen the file.
  EXPECT_EQ(tp.dir.read("meridox.dir").size(), 700u);
}

TEST(DirectoryDialog, PagesTurnRoundAndLeaveTheirNumberForTheNextOpen) {
  struct Case {
    std::string keys;
    int page;
  };
  // There are four pages, so B on page 1 goes to page 4 and four times F comes back to page 1.
  // Small letters count as well, and signs in front of the F are passed over.
  const Case cases[] = {
      {"F\r", 2}, {"B\r", 4}, {"f\rf\rf\rf\r", 1}, {"b\rb\r", 3}, {"+-F\r", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    tp.startTerminal();
    tp.keyboard.type(c.keys);
    EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
    EXPECT_EQ(tp.state.dial.directoryPage, c.page);
    // Page 2 starts with entry 15 * 2 - 14 = 16. Its fifteen entries fill rows 5 to 19.
    int first = 15 * c.page - 14;
    EXPECT_EQ(tp.row(1).substr(0, 27), "===DIALING DIRECTORY  " + std::to_string(c.page) + " ===");
    EXPECT_EQ(tp.row(5), blankLine(first));
    EXPECT_EQ(tp.row(19), blankLine(first + 14));
    EXPECT_EQ(tp.state.dial.firstEntry, first);
  }
  TestPlatform tp;
  tp.startTerminal();
  // A page number left by an earlier visit decides which page is drawn first: page 3 begins with
  // entry 31.
  tp.state.dial.directoryPage = 3;
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.row(5), blankLine(31));
}

TEST(DirectoryDialog, RefusedAnswersAreBlankedAndAskedAgain) {
  // Nothing typed, numbers outside 1 to 60, signs without a number, letters, and 0.4, which rounds
  // to 0.
  for (std::string typed : {"", "0", "61", "+", "+-", "-0", "abc", "0.4"}) {
    SCOPED_TRACE(typed);
    TestPlatform tp;
    tp.startTerminal();
    tp.keyboard.type(typed + "\r");
    EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
    EXPECT_EQ(tp.row(21),
              "Dial entry #:             | or...     Enter: R to revise or add to directory");
    EXPECT_EQ(tp.screen().row(), 21);
    EXPECT_EQ(tp.screen().column(), 14);
    EXPECT_EQ(tp.line.received(), "");
  }
}

TEST(DirectoryDialog, LeavingGivesTheCaptureFileBack) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.captureOn = true;
  tp.state.transfer.receiveFileName = "CAP.TXT";
  tp.state.channels.channel2 = tp.files->open("CAP.TXT", OpenMode::Append, Site{1});
  // Something is written before the dialog so that the file has contents which reopening it could
  // lose.
  tp.state.channels.channel2->write("before ", Site{1});
  tp.keyboard.type("x\r");
  EXPECT_EQ(runDialog([&] { return openDirectory(tp.ctx()); }), Next::LoopTop);
  EXPECT_EQ(tp.row(1), "===Proceed ...");
  ASSERT_TRUE(tp.state.channels.channel2);
  // The channel has to be open for appending again: a file opened from the start would lose or
  // overwrite "before ".
  tp.state.channels.channel2->write("after", Site{1});
  EXPECT_EQ(tp.dir.read("CAP.TXT"), "before after");
  // The directory file is created on opening, even if the user leaves at once.
  EXPECT_EQ(tp.dir.read("meridox.dir").size(), 8192u);
}

}  // namespace
}  // namespace meridox::test
