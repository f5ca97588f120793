// The YMODEM receiver against a played sender on the fake line: a batch arrives cut
// and dated, names are refused, damage is asked for again, and every way it can end
// early (disk full, line lost, Alt-R, the sender's CANs, silence) ends it at once and
// leaves the old files as they were.
#include "transfer/ymodem_receive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/sites.h"
#include "support/test_platform.h"
#include "transfer/xmodem_line.h"
#include "xmodem_peers.h"
#include "ymodem_peers.h"

namespace meridox::test {
namespace {

int64_t modifiedOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_mtim.tv_sec);
}

class YmodemReceiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tp.serial.open(std::string(kLineSettings), Site{1});
    tp.state.modes.captureOn = true;
    tp.state.modes.receiveMode = ReceiveMode::Ymodem;
    tp.state.transfer.receiveFileName = "B:";
  }
  std::string screen() const { return tp.screenText(); }
  bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }
  TestPlatform tp;
};

TEST_F(YmodemReceiveTest, ABatchArrivesCutToItsLengthsAndDated) {
  const std::string first = patterned(3000);
  tp.dir.write("FIRST.BIN", "the old file");
  YmodemSenderPeer sender(tp, {{"first.bin", first, 1577934245},
                               {"Second.Txt", "x", std::nullopt},
                               {"empty", "", 1000000000}});
  EXPECT_EQ(runYmodemReceiver(tp.ctx()), YmodemEnd::Completed) << screen();
  EXPECT_TRUE(sender.finished());
  EXPECT_EQ(tp.dir.read("FIRST.BIN"), first);
  EXPECT_EQ(modifiedOf(tp.dir.path() / "FIRST.BIN"), 1577934245);
  EXPECT_EQ(tp.dir.read("SECOND.TXT"), "x");
  EXPECT_TRUE(tp.dir.exists("EMPTY"));
  EXPECT_EQ(tp.dir.read("EMPTY"), "");
  EXPECT_EQ(modifiedOf(tp.dir.path() / "EMPTY"), 1000000000);
  EXPECT_FALSE(tp.dir.exists("FIRST.$$$"));
  EXPECT_EQ(tp.state.transfer.receiveFileName, "B:EMPTY");
  // Each end marker is taken at its second sending.
  EXPECT_EQ(sender.endMarkersSent(), 6);
  // C asks for each block 0 and each file's data; the answers are ACK, NAK and C only.
  const std::string answers = tp.line.received();
  EXPECT_EQ(answers.front(), 'C');
  EXPECT_EQ(answers.find_first_not_of(std::string{kAck, kNak, 'C'}), std::string::npos);
  for (const char* text : {"===RECEIVE FILE WITH YMODEM===", "Receiving B:FIRST.BIN, 3000 bytes",
                           "Received 3000 of 3000 bytes,", "***End of File - verified",
                           "Receiving B:SECOND.TXT, 1 bytes", "***Transfer Complete"})
    EXPECT_TRUE(shows(text)) << text << "\n" << screen();
}

TEST_F(YmodemReceiveTest, TheOldFileStaysUntilTheNewOneIsComplete) {
  tp.dir.write("F.BIN", "the old file");
  bool sawOld = false;
  YmodemSenderPeer sender(tp, {{"f.bin", patterned(5000), std::nullopt}});
  sender.onSend = [&](const std::string& what, int, const std::string& bytes) {
    if (what == "EOT") sawOld = sawOld || tp.dir.read("F.BIN") == "the old file";
    return bytes;
  };
  EXPECT_EQ(runYmodemReceiver(tp.ctx()), YmodemEnd::Completed);
  EXPECT_TRUE(sawOld);
  EXPECT_EQ(tp.dir.read("F.BIN"), patterned(5000));
}

// The name typed gives the drive: the files go into that drive's directory.
TEST_F(YmodemReceiveTest, FilesGoToTheDriveOfTheNameTyped) {
  const std::filesystem::path other = tp.dir.path() / "other";
  std::filesystem::create_directories(other);
  ::setenv("MERIDOX_DRIVE_C", other.c_str(), 1);
  tp.state.transfer.receiveFileName = "C:ANY";
  YmodemSenderPeer sender(tp, {{"f.txt", "data", std::nullopt}});
  EXPECT_EQ(runYmodemReceiver(tp.ctx()), YmodemEnd::Completed);
  ::unsetenv("MERIDOX_DRIVE_C");
  EXPECT_TRUE(std::filesystem::exists(other / "F.TXT"));
  EXPECT_FALSE(tp.dir.exists("F.TXT"));
  EXPECT_EQ(tp.state.transfer.receiveFileName, "C:F.TXT");
}

TEST_F(YmodemReceiveTest, NamesThatLeadOutsideOrHoldControlBytesAreRefused) {
  YmodemSenderPeer sender(tp, {{"../up.txt", "u", std::nullopt},
                               {"/etc/passwd", "p", std::nullopt},
                               {"a\x01"
                                "b",
                                "c", std::nullopt},
                               {"sub/kept.txt", "k", std::nullopt},
                               {"..", "d", std::nullopt}});
  EXPECT_EQ(runYmodemReceiver(tp.ctx()), YmodemEnd::Completed) << screen();
  for (const char* shown : {"../up.txt", "/etc/passwd", "a?b", ".."})
    EXPECT_TRUE(shows(std::string("***Name Refused, File Skipped: ") + shown)) << shown << screen();
  // A directory part that stays below is dropped.
  EXPECT_EQ(tp.dir.read("KEPT.TXT"), "k");
  for (const char* name : {"UP.TXT", "PASSWD", "../up.txt",
                           "A\x01"
                           "B"})
    EXPECT_FALSE(tp.dir.exists(name)) << name;
  EXPECT_FALSE(std::filesystem::exists(tp.dir.path().parent_path() / "up.txt"));
}

// The sender names the files: it may not replace the program's own (there or not yet)
// or the screen dump, in the directory the program runs in; elsewhere they are files
// like any other.
TEST_F(YmodemReceiveTest, TheProgramsOwnFilesAreNotReplaced) {
  tp.dir.write("meridox.def", "mine");
  tp.dir.write("SCRNDUMP.MDX", "dump");
  YmodemSenderPeer sender(tp, {{"meridox.def", "theirs", std::nullopt},
                               {"MERIDOX.KEY", "theirs", std::nullopt},
                               {"Meridox.Dir", "theirs", std::nullopt},
                               {"scrndump.mdx", "theirs", std::nullopt},
                               {"notes.txt", "notes", std::nullopt}});
  EXPECT_EQ(runYmodemReceiver(tp.ctx()), YmodemEnd::Completed) << screen();
  for (const char* shown : {"meridox.def", "MERIDOX.KEY", "Meridox.Dir", "scrndump.mdx"})
    EXPECT_TRUE(shows(std::string("***Name Refused, File Skipped: ") + shown)) << shown << screen();
  EXPECT_EQ(tp.dir.read("meridox.def"), "mine");
  EXPECT_EQ(tp.dir.read("SCRNDUMP.MDX"), "dump");
  EXPECT_FALSE(tp.dir.exists("MERIDOX.KEY"));
  EXPECT_FALSE(tp.dir.exists("MERIDOX.DIR"));
  EXPECT_EQ(tp.dir.read("NOTES.TXT"), "notes");

  const std::filesystem::path other = tp.dir.path() / "other";
  std::filesystem::create_directories(other);
  ::setenv("MERIDOX_DRIVE_C", other.c_str(), 1);
  tp.state.transfer.receiveFileName = "C:";
  YmodemSenderPeer elsewhere(tp, {{"meridox.def", "theirs", std::nullopt}});
  EXPECT_EQ(runYmodemReceiver(tp.ctx()), YmodemEnd::Completed) << screen();
  ::unsetenv("MERIDOX_DRIVE_C");
  EXPECT_TRUE(std::filesystem::exists(other / "MERIDOX.DEF"));
  EXPECT_EQ(tp.dir.read("meridox.def"), "mine");
}

// The printer's file, open for the printout, keeps its handle's file: a received one
// in its place would take what is printed from then on to a file no name reaches.
TEST_F(YmodemReceiveTest, ThePrintersOpenFileIsNotReplaced) {
  tp.state.channels.printer = tp.printer->open("LPT1:", Site{1});
  tp.state.channels.printer->write("printed", Site{1});
  YmodemSenderPeer sender(tp, {{"PRINTER.PRN", "theirs", std::nullopt}});
  EXPECT_EQ(runYmodemReceiver(tp.ctx()), YmodemEnd::Completed) << screen();
  EXPECT_TRUE(shows("***Name Refused, File Skipped: PRINTER.PRN")) << screen();
  EXPECT_EQ(tp.dir.read("printer.prn"), "printed");
}

// The bytes with one bit of the byte at `at` (counted from the end when negative) changed.
std::string flipped(std::string bytes, int at) {
  const size_t place = at < 0 ? bytes.size() - static_cast<size_t>(-at) : static_cast<size_t>(at);
  bytes.at(place) = static_cast<char>(bytes.at(place) ^ 1);
  return bytes;
}

struct DamageCase {
  const char* name;
  std::string what;  // the sending damaged, its first time
  std::function<std::string(std::string)> damage;
  const char* shown;
};

TEST_F(YmodemReceiveTest, DamageIsAskedForAgainOnce) {
  const std::vector<DamageCase> cases = {
      {"a data byte", "2", [](std::string b) { return flipped(std::move(b), 40); },
       "**CRC Error in # 2 "},
      {"the complement", "1", [](std::string b) { return flipped(std::move(b), 2); },
       "**Complement Error in # 1 "},
      {"block 0's CRC", "0", [](std::string b) { return flipped(std::move(b), -1); },
       "**CRC Error in # 0 "},
      {"a cut block", "3", [](std::string b) { return b.substr(0, 600); }, "**Short Block in # 3 "},
      {"the first byte", "2", [](std::string b) { return "x" + b.substr(1); },
       "**Unexpected Bytes in # 2 "},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform p;
    p.serial.open(std::string(kLineSettings), Site{1});
    p.state.transfer.receiveFileName = "B:";
    const std::string data = patterned(4000);
    YmodemSenderPeer sender(p, {{"d.bin", data, std::nullopt}});
    sender.onSend = [&](const std::string& what, int attempt, const std::string& bytes) {
      return what == c.what && attempt == 0 ? c.damage(bytes) : bytes;
    };
    EXPECT_EQ(runYmodemReceiver(p.ctx()), YmodemEnd::Completed) << p.screenText();
    EXPECT_EQ(p.dir.read("D.BIN"), data);
    EXPECT_NE(p.screenText().find(c.shown), std::string::npos) << p.screenText();
    // The damaged sending went again once: nothing was sent twice besides it.
    const std::vector<std::string>& sent = sender.sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), c.what), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "EOT"), 2);
  }
}

// Answers lost on the way: block 0 comes again and is answered with ACK and C, a data
// block again with ACK, the end marker again (once the file has ended) with ACK and C;
// every file comes once and whole.
TEST_F(YmodemReceiveTest, LostAnswersAreGivenAgain) {
  for (const char* lost : {"0", "1", "EOT"}) {
    SCOPED_TRACE(lost);
    TestPlatform p;
    p.serial.open(std::string(kLineSettings), Site{1});
    p.state.transfer.receiveFileName = "B:";
    YmodemSenderPeer sender(
        p, {{"a.txt", patterned(3000), std::nullopt}, {"b.txt", "second", std::nullopt}});
    sender.lostAnswers = {lost};
    EXPECT_EQ(runYmodemReceiver(p.ctx()), YmodemEnd::Completed) << p.screenText();
    EXPECT_TRUE(sender.finished());
    EXPECT_EQ(p.dir.read("A.TXT"), patterned(3000));
    EXPECT_EQ(p.dir.read("B.TXT"), "second");
  }
}

TEST_F(YmodemReceiveTest, AFullDiskEndsItWithItsMessage) {
  tp.dir.write("BIG.BIN", "the old file");
  tp.faults.failAt(site::kYmodemWriteData, fail::kDiskFull);
  YmodemSenderPeer sender(tp, {{"big.bin", patterned(5000), std::nullopt}});
  EXPECT_EQ(runYmodemReceiver(tp.ctx()), YmodemEnd::CancelledByReceiver);
  EXPECT_TRUE(shows("*** DISK IS FULL")) << screen();
  EXPECT_TRUE(shows("***Cancelled by Receiver"));
  EXPECT_TRUE(shows("***Received blocks kept in B:BIG.$$$"));
  EXPECT_EQ(tp.dir.read("BIG.BIN"), "the old file");
  EXPECT_NE(tp.line.received().find(kCancelRun), std::string::npos);
  EXPECT_EQ(tp.state.channels.channel2, nullptr);
}

TEST_F(YmodemReceiveTest, EveryEarlyEndIsAtOnce) {
  struct EndCase {
    const char* name;
    std::function<void(TestPlatform&, YmodemSenderPeer&)> arrange;
    YmodemEnd end;
    const char* shown;
    bool cancelRunSent;
  };
  const std::vector<EndCase> cases = {
      {"the line lost",
       [](TestPlatform& p, YmodemSenderPeer& s) {
         s.onSend = [&p](const std::string& what, int, const std::string& bytes) {
           if (what == "3") {
             p.line.at(p.clock.nowMs()).tell(LineNews{LineNews::Kind::Lost, {}});
             return std::string();
           }
           return bytes;
         };
       },
       YmodemEnd::CancelledByTransmitter, "***Cancelled by Transmitter", false},
      {"the sender's CANs",
       [](TestPlatform&, YmodemSenderPeer& s) {
         s.onSend = [](const std::string& what, int, const std::string& bytes) {
           return what == "3" ? std::string(8, kCan) : bytes;
         };
       },
       YmodemEnd::CancelledByTransmitter, "***Cancelled by Transmitter", false},
      {"Alt-R",
       [](TestPlatform& p, YmodemSenderPeer& s) {
         s.onSend = [&p](const std::string& what, int, const std::string& bytes) {
           if (what == "3") p.keyboard.at(p.clock.nowMs()).press(scan::kAltR);
           return bytes;
         };
       },
       YmodemEnd::CancelledByReceiver, "***Cancelled by Receiver", true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform p;
    p.serial.open(std::string(kLineSettings), Site{1});
    p.state.transfer.receiveFileName = "B:";
    p.dir.write("E.BIN", "the old file");
    YmodemSenderPeer sender(p, {{"e.bin", patterned(5000), std::nullopt}});
    c.arrange(p, sender);
    EXPECT_EQ(runYmodemReceiver(p.ctx()), c.end) << p.screenText();
    EXPECT_LT(p.clock.nowMs(), 5000) << "not at once";
    EXPECT_NE(p.screenText().find(c.shown), std::string::npos) << p.screenText();
    EXPECT_EQ(p.line.received().find(kCancelRun) != std::string::npos, c.cancelRunSent);
    EXPECT_EQ(p.dir.read("E.BIN"), "the old file");
    // The blocks before came whole into the side file.
    EXPECT_EQ(p.dir.read("E.$$$"), patterned(5000).substr(0, 2048));
  }
}

TEST_F(YmodemReceiveTest, ASilentSenderIsGivenUpAfterTenIntervals) {
  EXPECT_EQ(runYmodemReceiver(tp.ctx()), YmodemEnd::CancelledByReceiver);
  // Ten intervals of about 10 s, then the cancel's wait for an answer.
  EXPECT_GE(tp.clock.nowMs(), 100000);
  EXPECT_LT(tp.clock.nowMs(), 110000);
  const std::string answers = tp.line.received();
  EXPECT_EQ(answers.substr(0, 10), std::string(10, 'C'));
  EXPECT_TRUE(shows("***Timeout"));
}

}  // namespace
}  // namespace meridox::test
