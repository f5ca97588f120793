// meridox.key on real files: its records byte for byte, loading damaged and odd files,
// and storing a revised key so that file and memory agree.
#include "config/key_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/sites.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

std::string blanks(size_t n) { return std::string(n, ' '); }

// A record with the given text field and raw length bytes.
std::string rawRecord(std::string text, uint8_t low, uint8_t high) {
  // The text is padded or cut to its field, while the length bytes go in unchecked, so tests can
  // build records that keyRecord would not write.
  text.resize(126, ' ');
  return text + static_cast<char>(low) + static_cast<char>(high);
}

std::string headerAnd(const std::vector<std::string>& records) {
  // Fewer than forty records give a short file, which some tests want.
  std::string file = keyHeaderRecord();
  for (const std::string& r : records) file += r;
  return file;
}

TEST(KeyFile, ANewFileIsAHeaderAndFortyBlankRecordsOfLengthZero) {
  TestPlatform tp;
  loadKeyStrings(tp.ctx());
  std::string file = tp.dir.read("meridox.key");
  ASSERT_EQ(file.size(), 5248u);
  // The header has the layout of a record, but its two length bytes are blanks: 10 + 116 + 2 =
  // 128.
  EXPECT_EQ(file.substr(0, 128), "INITIALIII" + blanks(116) + "  ");
  for (int k = 1; k <= 40; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(file.substr(k * 128, 128), blanks(126) + std::string(2, '\0'));
    EXPECT_EQ(tp.state.keys.function[k], "");
  }
  EXPECT_FALSE(tp.dir.exists("meridox.key.bak"));
  EXPECT_EQ(tp.screenText(), blanks(25 * 80));  // no message
  // Loading must leave channel 2 free, since the capture file uses it too.
  EXPECT_FALSE(tp.state.channels.channel2);
}

TEST(KeyFile, RecordsHoldTheTextPaddedWithBlanksAndItsLengthLowByteFirst) {
  // Three characters and 123 blanks fill the 126 bytes, then the length 3 follows as 03 00. The
  // zero byte is added as a string of its own because a literal would end at it.
  EXPECT_EQ(keyRecord("AB\r"), "AB\r" + blanks(123) + "\x03" + std::string(1, '\0'));
  EXPECT_EQ(keyRecord(std::string(126, 'x')),
            std::string(126, 'x') + "\x7e" + std::string(1, '\0'));
  // Longer text is cut to the field, and the stored length is that of the cut text, 126.
  EXPECT_EQ(keyRecord(std::string(200, 'x')), keyRecord(std::string(126, 'x')));
}

TEST(KeyFile, LengthsAreTakenAsStoredAndClampedToWhatARecordHolds) {
  const std::string text = "hello, world" + std::string(114, 'z');
  struct Case {
    uint8_t low, high;
    size_t expected;
  };
  // The two bytes are read as a signed 16-bit number and clamped to 0 to 126. 0x2c and 1 give 44 +
  // 256 = 300, hence 126; 0xff and 0xff give -1, hence 0.
  const Case cases[] = {
      {5, 0, 5},  // the rest of the text field is not read
      {0, 0, 0},       {126, 0, 126}, {127, 0, 126}, {0x2c, 1, 126},  // 300
      {0xff, 0xff, 0},                                                // -1
      {0x00, 0x80, 0},                                                // -32768
      {' ', ' ', 126},  // blanks, as in the header: 8224
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.low) << "," << int(c.high));
    EXPECT_EQ(keyStringOf(rawRecord(text, c.low, c.high)), text.substr(0, c.expected));
  }
}

TEST(KeyFile, LoadReadsEveryKeyFromItsRecordAndLeavesASoundFileAsItWas) {
  std::vector<std::string> records;
  for (int k = 1; k <= 40; ++k)
    records.push_back(keyRecord(k % 7 ? "" : "key " + std::to_string(k)));
  // records[0] is key 1. Its length of 4 ends the string before "tail", and the zero byte inside
  // it counts as text.
  records[0] = rawRecord(std::string("\0\x0c\r\xff", 4) + "tail", 4, 0);
  // 0x7f7f is 32639, far above the field, so key 40 loads its full 126 characters.
  records[39] = rawRecord(std::string(126, '#'), 0x7f, 0x7f);
  const std::string file = headerAnd(records) + "trailing bytes";
  TestPlatform tp;
  tp.dir.write("meridox.key", file);
  tp.state.keys.function[2] = "held from before";
  loadKeyStrings(tp.ctx());
  EXPECT_EQ(tp.state.keys.function[1], std::string("\0\x0c\r\xff", 4));
  EXPECT_EQ(tp.state.keys.function[2], "");  // memory now agrees with the file
  EXPECT_EQ(tp.state.keys.function[7], "key 7");
  EXPECT_EQ(tp.state.keys.function[35], "key 35");
  EXPECT_EQ(tp.state.keys.function[40], std::string(126, '#'));
  // Neither the odd length nor the trailing bytes count as damage, and neither is tidied away.
  EXPECT_EQ(tp.dir.read("meridox.key"), file);
}

TEST(KeyFile, AShortFileLoadsWhatItHoldsAndTheMissingKeysAsEmpty) {
  std::string file = headerAnd({keyRecord("one"), keyRecord("two"), keyRecord("three")});
  // The file shrinks from 512 to 452 bytes. Record 3 starts at 384 and keeps 68 of its bytes,
  // "three" among them, but loses its length, so the key loads as empty.
  file.resize(file.size() - 60);  // the third record cut in its text
  TestPlatform tp;
  tp.dir.write("meridox.key", file);
  loadKeyStrings(tp.ctx());
  EXPECT_EQ(tp.state.keys.function[1], "one");
  EXPECT_EQ(tp.state.keys.function[2], "two");
  for (int k = 3; k <= 40; ++k) EXPECT_EQ(tp.state.keys.function[k], "") << k;
}

TEST(KeyFile, ADamagedFileIsKeptAsBakAndReplacedWithAMessage) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  // The three cases are a file longer than a key file, a marker of the right length in the wrong
  // case, and a file too short to hold the marker it seems to begin.
  const Case cases[] = {
      {"garbage", std::string("\x01\x02garbage\r\n", 11) + std::string(9000, '\xee')},
      {"lower-case marker", "initialiii" + blanks(118) + keyRecord("x")},
      {"one byte", "I"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    tp.dir.write("meridox.key", c.bytes);
    loadKeyStrings(tp.ctx());
    EXPECT_EQ(tp.dir.read("meridox.key.bak"), c.bytes);
    EXPECT_EQ(tp.dir.read("meridox.key"), keyFileImage(KeyStrings{}));
    EXPECT_EQ(tp.row(1), "*** meridox.key was damaged: kept as meridox.key.bak, a new one made.");
  }
}

TEST(KeyFile, ADamagedFileFarLongerThanAKeyFileIsKeptWithoutBeingRead) {
  TestPlatform tp;
  const std::filesystem::path key = tp.dir.path() / "meridox.key";
  tp.dir.write("meridox.key", "not a key file");
  // Growing the file leaves a hole where the file system supports it, so the test needs little
  // disk space; a load that read or copied the file would have to handle the whole gigabyte.
  std::filesystem::resize_file(key, int64_t{1} << 30);  // a sparse gigabyte
  struct stat before {};
  ASSERT_EQ(::stat(key.c_str(), &before), 0);
  loadKeyStrings(tp.ctx());
  // The very file, renamed: not a byte of it was copied.
  struct stat kept {};
  ASSERT_EQ(::stat((tp.dir.path() / "meridox.key.bak").c_str(), &kept), 0);
  EXPECT_EQ(kept.st_ino, before.st_ino);
  EXPECT_EQ(kept.st_size, int64_t{1} << 30);
  EXPECT_EQ(tp.dir.read("meridox.key"), keyFileImage(KeyStrings{}));
  EXPECT_EQ(tp.row(1), "*** meridox.key was damaged: kept as meridox.key.bak, a new one made.");
}

TEST(KeyFile, AnEmptyFileIsWrittenAnewWithoutAMessageOrACopy) {
  TestPlatform tp;
  // One byte is damage, no bytes are not: there is nothing to keep, so the file is treated like a
  // new one.
  tp.dir.write("meridox.key", "");
  loadKeyStrings(tp.ctx());
  EXPECT_EQ(tp.dir.read("meridox.key").size(), 5248u);
  EXPECT_FALSE(tp.dir.exists("meridox.key.bak"));
  EXPECT_EQ(tp.row(1), "");
}

TEST(KeyFile, AKeyFileThatCantBeWrittenLeavesTheStringsInMemoryWithOneWarning) {
  constexpr std::string_view kWarning =
      "*** Can't write meridox.key: function keys kept in memory only.";
  {
    SCOPED_TRACE("a directory of that name");
    TestPlatform tp;
    // A directory can't be opened as a file, and it must not be renamed or replaced either.
    std::filesystem::create_directory(tp.dir.path() / "meridox.key");
    loadKeyStrings(tp.ctx());
    EXPECT_EQ(tp.row(1), kWarning);
    EXPECT_EQ(tp.state.keys.function[1], "");
    EXPECT_TRUE(std::filesystem::is_directory(tp.dir.path() / "meridox.key"));
  }
  {
    SCOPED_TRACE("a directory that may not be written, no key file");
    TestPlatform tp;
    // Two faults are needed: when the open for writing fails, a read-only open is tried, and here
    // that finds no file.
    tp.faults.failAt(site::kOpenKeyFile, fail::kWriteProtected);
    tp.faults.failAt(site::kOpenKeyFileReadOnly, fail::kFileNotFound);
    loadKeyStrings(tp.ctx());
    EXPECT_EQ(tp.row(1), kWarning);
    EXPECT_FALSE(tp.dir.exists("meridox.key"));
  }
  {
    SCOPED_TRACE("a key file that may only be read");
    TestPlatform tp;
    // The same fallback succeeds here, so the strings are loaded although the file can't be
    // written.
    tp.dir.write("meridox.key", headerAnd({keyRecord("still here")}));
    tp.faults.failAt(site::kOpenKeyFile, fail::kWriteProtected);
    loadKeyStrings(tp.ctx());
    EXPECT_EQ(tp.row(1), kWarning);
    EXPECT_EQ(tp.state.keys.function[1], "still here");
  }
  {
    SCOPED_TRACE("a damaged file in a directory that may not be written");
    TestPlatform tp;
    tp.dir.write("meridox.key", "damaged");
    tp.faults.failAt(site::kCreateKeyBackup, fail::kWriteProtected);
    loadKeyStrings(tp.ctx());
    EXPECT_EQ(tp.row(1), kWarning);
    EXPECT_EQ(tp.dir.read("meridox.key"), "damaged");  // never replaced without its copy
  }
}

TEST(KeyFile, StartUpInADirectoryThatCantBeWrittenWarnsOnceAndReachesTheTerminal) {
  TestPlatform tp;
  // The faults are set for 100 visits, so a repeated attempt would fail again and show up in the
  // count of visits below.
  tp.faults.failAt(site::kOpenKeyFile, fail::kWriteProtected, 100);
  tp.faults.failAt(site::kOpenKeyFileReadOnly, fail::kFileNotFound, 100);
  tp.keyboard.press("x").type("typed");
  EXPECT_EQ(tp.run(), -1);
  EXPECT_EQ(tp.row(1).substr(0, 14), "===Proceed ...");
  const std::string screen = tp.screenText();
  const std::string warning = "*** Can't write meridox.key: function keys kept in memory only.";
  EXPECT_NE(screen.find(warning), std::string::npos);
  // The first and the last place of the text are the same, so it stands on the screen once.
  EXPECT_EQ(screen.find(warning), screen.rfind(warning));
  EXPECT_EQ(screen.find("Correct and hit any key"), std::string::npos);
  EXPECT_EQ(tp.faults.visits(site::kOpenKeyFile), 1);
  EXPECT_EQ(tp.line.received(), "typed");
}

TEST(KeyFile, OtherFailuresGoToTheRecovery) {
  TestPlatform tp;
  tp.faults.failAt(site::kReadKeyFile, fail::kDiskMediaError, 1, 3);
  tp.dir.write("meridox.key", keyFileImage(KeyStrings{}));
  try {
    // A media error is not turned into the memory-only warning: it must leave loadKeyStrings as a
    // Failure that carries both the error code and the site. Returning normally fails the test.
    loadKeyStrings(tp.ctx());
    ADD_FAILURE() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure, (Failure{fail::kDiskMediaError, site::kReadKeyFile}));
  }
}

TEST(KeyFile, StoringOneKeyRewritesTheFileFromEveryStringHeld) {
  TestPlatform tp;
  for (int k = 1; k <= 40; ++k) tp.state.keys.function[k] = "held " + std::to_string(k);
  // None of the held strings can come from this file, so the rewritten one has to be built from
  // memory.
  tp.dir.write("meridox.key", "no header here");
  ASSERT_EQ(openKeyFileToRevise(tp.ctx()), KeyFileFound::Damaged);
  EXPECT_TRUE(storeFunctionKeyString(tp.ctx(), 22, std::string("new\r\0", 5), true));
  // Closes the key file, so that what was written is on disk before it is read back.
  tp.state.channels.channel2.reset();

  TestPlatform next;
  next.dir.write("meridox.key", tp.dir.read("meridox.key"));
  loadKeyStrings(next.ctx());
  EXPECT_EQ(next.state.keys.function, tp.state.keys.function);
  EXPECT_EQ(next.state.keys.function[22], std::string("new\r\0", 5));
  EXPECT_EQ(next.state.keys.function[21], "held 21");
  EXPECT_EQ(tp.dir.read("meridox.key").size(), 5248u);
}

}  // namespace
}  // namespace meridox::test
