// The XMODEM receiver against a sender played on the fake line: real files in a
// temporary directory, virtual time for every wait.
#include "transfer/xmodem_receive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/sites.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"
#include "transfer/xmodem_line.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

// About four seconds of quiet end the collecting of a block.
constexpr int64_t kGapMs = int64_t{73} * 1000 * 65536 / 1193182;
constexpr int64_t kTickUs = int64_t{1000000} * 65536 / 1193182 + 1;
// After a lone end marker the quiet gap is the time of a block's bytes at the line's
// speed, at least 0.1 s; counted in tick periods, it is less than two of them longer.
// On the lines of these tests (9600 bit/s, 10 bits a byte) a block of 132 bytes takes
// 137.5 ms.
constexpr int64_t kBlockAt9600Us = 137500;
void expectEndGap(int64_t gapUs, int64_t lineUs) {
  const int64_t least = std::max<int64_t>(lineUs, 100000);
  EXPECT_GE(gapUs, least);
  // The virtual line delivers bytes on whole milliseconds.
  EXPECT_LT(gapUs, least + 2 * kTickUs + 1000);
}

// A receipt into B:GOT.BIN as the receive command leaves it for the receiver.
void setUpReceipt(TestPlatform& tp) {
  tp.serial.open(kLineSettings, Site{1});
  tp.state.modes.captureOn = true;
  tp.state.modes.receiveMode = ReceiveMode::Xmodem;
  tp.state.transfer.receiveFileName = "B:GOT.BIN";
}

class XmodemReceiveTest : public ::testing::Test {
 protected:
  XmodemReceiveTest() { setUpReceipt(tp); }

  XmodemEnd receive() { return runXmodemReceiver(tp.ctx()); }
  std::string file() const { return tp.dir.read("GOT.BIN"); }
  // Where the receipt goes until it is complete.
  std::string sideFile() const { return tp.dir.read("GOT.$$$"); }
  bool shows(std::string_view text) const {
    return tp.screenText().find(text) != std::string::npos;
  }
  int64_t elapsedMs() const { return tp.clock.nowMs(); }

  TestPlatform tp;
};

TEST_F(XmodemReceiveTest, FilesOfEverySizeArriveWithTheSendersPadding) {
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  const std::vector<std::string> files = {"",
                                          "x",
                                          patterned(127),
                                          patterned(128),
                                          patterned(129),
                                          patterned(300),
                                          everyByte,
                                          patterned(40000)};
  for (const std::string& data : files) {
    SCOPED_TRACE(data.size());
    TestPlatform fresh;
    setUpReceipt(fresh);
    // An older, longer file of the same name leaves nothing behind.
    fresh.dir.write("GOT.BIN", std::string(50000, 'o'));
    SenderPeer sender(fresh, data);
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::Completed);
    const std::string expected = data.empty() ? "" : paddedTo128(data, kEndOfFile);
    EXPECT_EQ(fresh.dir.read("GOT.BIN"), expected);
    EXPECT_TRUE(sender.acknowledgedEnd());
    // Every block went once: no NAK beyond the first, no repeat.
    EXPECT_EQ(sender.sent().size(), expected.size() / 128 + 1);
    EXPECT_EQ(sender.naksHeard(), 1);
    EXPECT_EQ(fresh.state.channels.channel2, nullptr);
  }
}

TEST_F(XmodemReceiveTest, ShowsOneLinePerEvent) {
  SenderPeer sender(tp, patterned(300));
  EXPECT_EQ(receive(), XmodemEnd::Completed);
  const std::vector<std::string> rows = {
      "===RECEIVE FILE WITH XMODEM===", "",
      "***Holding for Start...",        "Received Block # 1 - verified",
      "Received Block # 2 - verified",  "Received Block # 3 - verified",
      "***End of File - verified"};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(tp.row(static_cast<int>(i) + 1), rows[i]);
  // The end marker is taken only after the quiet gap, and nothing else waits.
  expectEndGap(tp.clock.nowUs(), kBlockAt9600Us);
}

TEST_F(XmodemReceiveTest, ARepeatAfterALostAckIsAcknowledgedOnceAndNotWritten) {
  // 255 and 511 are the numbers that wrap: the block repeated carries 255 while 0 is
  // expected.
  for (int64_t lost : {int64_t{1}, int64_t{255}, int64_t{256}, int64_t{511}}) {
    SCOPED_TRACE(lost);
    TestPlatform fresh;
    setUpReceipt(fresh);
    const std::string data = patterned(600 * 128);
    SenderPeer sender(fresh, data);
    sender.lostAcks = {lost};
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::Completed);
    EXPECT_EQ(fresh.dir.read("GOT.BIN"), data);
    // One block went twice; no NAK after the repeat, so no block after it went twice.
    EXPECT_EQ(sender.sent().size(), 600u + 1 + 1);
    EXPECT_EQ(sender.naksHeard(), 1);
  }
}

struct Damage {
  const char* what;
  std::function<std::string(const std::string& block)> mangle;
  const char* shown;  // "" when the block is taken as it is
  int gaps;           // quiet gaps waited in all, the one after the end marker included
};

TEST_F(XmodemReceiveTest, ADamagedBlockIsAskedForAgainAtOnce) {
  const std::string block3 = buildXmodemBlock(3, patterned(4 * 128).substr(256, 128));
  auto flip = [](size_t at) {
    return [at](const std::string& block) {
      std::string bad = block;
      bad[at] = static_cast<char>(bad[at] ^ 0x40);
      return bad;
    };
  };
  const std::vector<Damage> cases = {
      {"data byte", flip(60), "**Checksum Error in # 2 ", 1},
      {"checksum byte", flip(131), "**Checksum Error in # 2 ", 1},
      {"complement", flip(2), "**Complement Error in # 2 ", 1},
      {"block number", flip(1), "**Block # Error in # 2 ", 1},
      {"a block from the future", [&](const std::string&) { return block3; },
       "**Block # Error in # 2 ", 1},
      // The first three bytes share a bit: number and complement cannot both be right.
      {"header bits",
       [](const std::string& b) {
         std::string bad = b;
         bad[0] = '\xFF';
         bad[2] = bad[1];
         return bad;
       },
       "**Error in SOH", 1},
      // The block is complete: what follows it is taken for the start of the next, which
      // it spoils.
      {"garbage after it", [](const std::string& b) { return b + "xyz"; }, "**Long  Block in # 3 ",
       1},
      {"cut short", [](const std::string& b) { return b.substr(0, 100); }, "**Short Block in # 2 ",
       2},
      {"garbage in its place", [](const std::string&) { return std::string("\r\n+++ATH0\r\n"); },
       "**Short Block in # 2 ", 2},
      // 131 bytes may yet become a block of 132: only the gap says it will not.
      {"no SOH", [](const std::string& b) { return b.substr(1); }, "", 2},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.what);
    TestPlatform fresh;
    setUpReceipt(fresh);
    const std::string data = patterned(4 * 128);
    SenderPeer sender(fresh, data);
    sender.onSend = [&](int64_t count, int attempt, const std::string& block) {
      return count == 2 && attempt == 0 ? damage.mangle(block) : block;
    };
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::Completed);
    EXPECT_EQ(fresh.dir.read("GOT.BIN"), data);
    const std::string screen = fresh.screenText();
    if (*damage.shown) {
      EXPECT_NE(screen.find(damage.shown), std::string::npos);
      EXPECT_EQ(sender.naksHeard(), 2);
    } else {
      EXPECT_EQ(screen.find("**"), screen.find("***"));
      EXPECT_EQ(sender.naksHeard(), 1);
    }
    // No wait beyond the quiet gaps: the NAK went as soon as the block was in.
    EXPECT_LE(fresh.clock.nowMs(), damage.gaps * (kGapMs + 60));
  }
}

TEST_F(XmodemReceiveTest, WaitsWakeWhenTheBytesCome) {
  // A line that takes a few milliseconds per answer and brings a block in pieces: each
  // wait ends when its bytes come, not at the next tick of the 18.2 Hz counter.
  struct Case {
    int64_t delayMs;
    size_t pieceSize;
  };
  for (const Case& c : {Case{1, 0}, Case{3, 0}, Case{2, 33}, Case{1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.delayMs << " ms, pieces of " << c.pieceSize);
    TestPlatform fresh;
    setUpReceipt(fresh);
    const std::string data = patterned(40 * 128);
    SenderPeer sender(fresh, data);
    sender.delayMs = c.delayMs;
    sender.pieceSize = c.pieceSize;
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::Completed);
    EXPECT_EQ(fresh.dir.read("GOT.BIN"), data);
    const int64_t pieces = c.pieceSize == 0 ? 1 : (kXmodemBlock + c.pieceSize - 1) / c.pieceSize;
    // 40 blocks and the end marker, each its delay and pieces after the answer, then the
    // quiet gap after the end marker.
    const int64_t lines = 41 * c.delayMs + 40 * (pieces - 1);
    expectEndGap(fresh.clock.nowUs() - lines * 1000, kBlockAt9600Us);
  }
}

TEST_F(XmodemReceiveTest, IntervalsKeepTheirLengthAcrossTheCountersWrap) {
  // The tick counter holds 16 bits and starts again at 0 about once an hour, at the turn
  // of the hour: a start wait that runs across it keeps its NAKs 10 seconds apart.
  auto nakTimes = [](uint16_t startTicks) {
    TestPlatform fresh(startTicks);
    fresh.serial.open(kLineSettings, Site{1});
    fresh.state.modes.receiveMode = ReceiveMode::Xmodem;
    fresh.state.transfer.receiveFileName = "B:GOT.BIN";
    std::vector<int64_t> times;
    fresh.line.onWrite = [&](std::string_view bytes) {
      if (bytes == std::string_view(&kNak, 1) || bytes == kCancelRun)
        times.push_back(fresh.clock.nowMs());
    };
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::CancelledByReceiver);
    return times;
  };
  const std::vector<int64_t> plain = nakTimes(0);
  ASSERT_EQ(plain.size(), 12u);  // eleven NAKs and the cancel
  for (uint16_t start : {uint16_t{65536 - 30}, uint16_t{65536 - 200}, uint16_t{65536 - 1000}}) {
    SCOPED_TRACE(start);
    EXPECT_EQ(nakTimes(start), plain);
  }
}

TEST_F(XmodemReceiveTest, AnswersGoWithoutLineEnds) {
  // ACK and NAK go alone, whatever led to them: a line end after them is a byte the
  // sender takes for garbage.
  struct Case {
    const char* what;
    std::function<void(SenderPeer&)> setUp;
  };
  const std::vector<Case> cases = {
      {"a clean transfer", [](SenderPeer&) {}},
      {"a timeout",
       [](SenderPeer& s) {
         s.onSend = [](int64_t count, int attempt, const std::string& block) {
           return count == 2 && attempt == 0 ? std::string() : block;
         };
       }},
      {"a repeat", [](SenderPeer& s) { s.lostAcks = {2}; }},
      {"an error in the header",
       [](SenderPeer& s) {
         s.onSend = [](int64_t count, int attempt, const std::string& block) {
           std::string bad = block;
           if (count == 2 && attempt == 0) bad[0] = bad[2] = '\xFF';
           return bad;
         };
       }},
      {"a checksum error",
       [](SenderPeer& s) {
         s.onSend = [](int64_t count, int attempt, const std::string& block) {
           std::string bad = block;
           if (count == 2 && attempt == 0) bad[131] = static_cast<char>(bad[131] + 1);
           return bad;
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform fresh;
    setUpReceipt(fresh);
    SenderPeer sender(fresh, patterned(3 * 128));
    c.setUp(sender);
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::Completed);
    const std::string& wrote = fresh.line.received();
    EXPECT_EQ(wrote.find_first_not_of(std::string{kAck, kNak}), std::string::npos);
    // Every answer is one write of its own.
    EXPECT_EQ(sender.naksHeard() + static_cast<int>(std::count(wrote.begin(), wrote.end(), kAck)),
              static_cast<int>(wrote.size()));
  }
}

TEST_F(XmodemReceiveTest, EachRecordIsOnTheDiskBeforeItsAck) {
  const std::string data = patterned(6 * 128);
  SenderPeer sender(tp, data);
  auto peer = tp.line.onWrite;
  std::vector<size_t> sizesAtAcks;
  std::vector<bool> openAtAcks;
  tp.line.onWrite = [&](std::string_view bytes) {
    if (bytes == std::string_view(&kAck, 1)) {
      // In the side file, until the end marker's ACK: then in its place.
      const std::string side = sideFile();
      const std::string onDisk = side.empty() ? file() : side;
      sizesAtAcks.push_back(onDisk.size());
      openAtAcks.push_back(tp.state.channels.channel2 != nullptr);
      EXPECT_EQ(onDisk, data.substr(0, onDisk.size()));
    }
    peer(bytes);
  };
  EXPECT_EQ(receive(), XmodemEnd::Completed);
  // One ACK per block, each after its record; the end marker's after the close.
  EXPECT_EQ(sizesAtAcks, (std::vector<size_t>{128, 256, 384, 512, 640, 768, 768}));
  EXPECT_EQ(openAtAcks, (std::vector<bool>{true, true, true, true, true, true, false}));
}

// A program killed at any moment of a receipt leaves the old file whole: at every ACK
// the file of that name is still the old one, and the side file holds what was verified.
TEST_F(XmodemReceiveTest, TheOldFileStaysWholeUntilTheReceiptIsComplete) {
  const std::string data = patterned(5 * 128);
  tp.dir.write("GOT.BIN", "the old file");
  SenderPeer sender(tp, data);
  auto peer = tp.line.onWrite;
  std::vector<std::string> oldAtAcks;
  tp.line.onWrite = [&](std::string_view bytes) {
    if (bytes == std::string_view(&kAck, 1)) {
      oldAtAcks.push_back(file());
      if (oldAtAcks.size() <= 5) {
        EXPECT_EQ(sideFile(), data.substr(0, 128 * oldAtAcks.size()));
      }
    }
    peer(bytes);
  };
  EXPECT_EQ(receive(), XmodemEnd::Completed);
  // The end marker's ACK goes once the side file has taken the name.
  ASSERT_EQ(oldAtAcks.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(oldAtAcks.begin(), oldAtAcks.begin() + 5),
            std::vector<std::string>(5, "the old file"));
  EXPECT_EQ(oldAtAcks[5], data);
  EXPECT_EQ(file(), data);
  EXPECT_EQ(tp.files->list("B:*.*", Site{1}), std::vector<std::string>{"GOT.BIN"});
  EXPECT_FALSE(shows("***Received blocks kept in"));
}

// The side file cannot take the name at the end: the end marker is not acknowledged,
// the old file stays, and the whole file is kept under the side name.
TEST_F(XmodemReceiveTest, ASideFileThatCannotTakeTheNameIsKept) {
  tp.dir.write("GOT.BIN", "the old file");
  tp.faults.failAt(site::kXmodemReplaceReceived, fail::kDiskFull);
  SenderPeer sender(tp, patterned(3 * 128));
  EXPECT_EQ(receive(), XmodemEnd::CancelledByReceiver);
  EXPECT_TRUE(shows("*** DISK IS FULL"));
  EXPECT_TRUE(shows("***Received blocks kept in B:GOT.$$$"));
  EXPECT_EQ(file(), "the old file");
  EXPECT_EQ(sideFile(), patterned(3 * 128));
  EXPECT_FALSE(sender.acknowledgedEnd());
}

// A sender that was stopped finds the receiver's NAKs waiting when it goes on, and
// sends the block once for each: the copies come back to back, in one read. Each is
// taken on its own, the first as the block and the others as repeats, and the block
// after them too.
TEST_F(XmodemReceiveTest, BlocksThatComeInOneReadAreTakenOneByOne) {
  const std::string data = patterned(5 * 128);
  struct Case {
    const char* what;
    int copies;     // of block 3, in one read
    bool withNext;  // block 4 in the same read
  };
  for (const Case& c : {Case{"two copies", 2, false}, Case{"four copies", 4, false},
                        Case{"copies and the next block", 3, true}}) {
    SCOPED_TRACE(c.what);
    TestPlatform fresh;
    setUpReceipt(fresh);
    SenderPeer sender(fresh, data);
    sender.onSend = [&](int64_t count, int attempt, const std::string& block) {
      if (count != 3 || attempt != 0) return block;
      std::string bytes;
      for (int i = 0; i < c.copies; ++i) bytes += block;
      if (c.withNext) bytes += buildXmodemBlock(4, data.substr(3 * 128, 128));
      return bytes;
    };
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::Completed);
    EXPECT_EQ(fresh.dir.read("GOT.BIN"), data);
    const std::string screen = fresh.screenText();
    EXPECT_EQ(screen.find("**Long"), std::string::npos) << screen;
    EXPECT_NE(screen.find("**Requesting Next Block"), std::string::npos) << screen;
  }
}

// The CANs of a sender that gave up, behind bytes that are thrown away: the receipt
// ends as the sender's cancel, not after the start wait's ten intervals.
TEST_F(XmodemReceiveTest, ACancelAmongDroppedBytesEndsTheReceipt) {
  // Block 2 does not come; the NAK after the timeout is answered with line noise and
  // the sender's cancel (ten CANs and ten backspaces, as lrzsz sends it) in one read.
  SenderPeer sender(tp, patterned(4 * 128));
  sender.onSend = [](int64_t count, int attempt, const std::string& block) {
    if (count != 2) return block;
    return attempt == 0 ? std::string()
                        : "\r\nnoise" + std::string(10, kCan) + std::string(10, '\b');
  };
  EXPECT_EQ(receive(), XmodemEnd::CancelledByTransmitter);
  EXPECT_TRUE(shows("***Timeout"));
  EXPECT_TRUE(shows("***Cancelled by Transmitter"));
  EXPECT_EQ(sideFile(), patterned(128));
  EXPECT_LT(elapsedMs(), 2 * kGapMs + 200);
}

TEST_F(XmodemReceiveTest, GarbageBeforeTheFirstBlockIsDroppedWithANewNak) {
  SenderPeer sender(tp, patterned(200));
  sender.onSend = [](int64_t count, int attempt, const std::string& block) {
    return count == 1 && attempt == 0 ? std::string("\r\nlogin: ") : block;
  };
  EXPECT_EQ(receive(), XmodemEnd::Completed);
  EXPECT_EQ(file(), paddedTo128(patterned(200), kEndOfFile));
  EXPECT_EQ(sender.naksHeard(), 2);
}

TEST_F(XmodemReceiveTest, ASendersCancelEndsTheReceiptAndKeepsTheVerifiedRecords) {
  struct Case {
    const char* what;
    std::string cancel;
    bool atOnce;
  };
  const std::string block3 = buildXmodemBlock(3, patterned(5 * 128).substr(256, 128));
  const std::string lrzszCancel = std::string(10, kCan) + std::string(10, '\b');
  for (const Case& c :
       {Case{"a run of CANs", std::string(8, kCan) + "\b\b\b\b", true},
        Case{"two CANs", std::string(2, kCan), true},
        Case{"a lone CAN after the gap", std::string(1, kCan), false},
        // The block in flight and the cancel that followed it, read together.
        Case{"a block and a run of CANs together", block3 + lrzszCancel, true},
        Case{"a block without its SOH and CANs", block3.substr(1) + lrzszCancel, true},
        Case{"a block and the start of a run", block3 + std::string(3, kCan), true}}) {
    SCOPED_TRACE(c.what);
    TestPlatform fresh;
    setUpReceipt(fresh);
    SenderPeer sender(fresh, patterned(5 * 128));
    sender.onSend = [&](int64_t count, int, const std::string& block) {
      return count == 3 ? c.cancel : block;
    };
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::CancelledByTransmitter);
    EXPECT_NE(fresh.screenText().find("***Cancelled by Transmitter"), std::string::npos);
    EXPECT_EQ(fresh.dir.read("GOT.$$$"), patterned(2 * 128));
    EXPECT_EQ(fresh.dir.read("GOT.BIN"), "");
    EXPECT_NE(fresh.screenText().find("***Received blocks kept in B:GOT.$$$"), std::string::npos);
    EXPECT_EQ(fresh.clock.nowMs() < kGapMs - 60, c.atOnce);
  }
}

TEST_F(XmodemReceiveTest, TwelveErrorsInARowCancelWithCans) {
  tp.dir.write("GOT.BIN", "old");
  SenderPeer sender(tp, patterned(4 * 128));
  sender.onSend = [](int64_t count, int, const std::string& block) {
    std::string bad = block;
    if (count == 2) bad[131] = static_cast<char>(bad[131] + 1);
    return bad;
  };
  EXPECT_EQ(receive(), XmodemEnd::CancelledByReceiver);
  EXPECT_EQ(sender.naksHeard(), 1 + 12);
  const std::string screen = tp.screenText();
  size_t errors = 0;
  for (size_t at = screen.find("**Checksum Error in # 2 "); at != std::string::npos;
       at = screen.find("**Checksum Error in # 2 ", at + 1))
    ++errors;
  EXPECT_EQ(errors, 12u);
  EXPECT_NE(screen.find("***Cancelled by Receiver"), std::string::npos);
  EXPECT_EQ(tp.line.received().substr(tp.line.received().size() - kCancelRun.size()), kCancelRun);
  // The old file stays whole; the verified record is kept beside it.
  EXPECT_EQ(file(), "old");
  EXPECT_EQ(sideFile(), patterned(128));
  EXPECT_TRUE(shows("***Received blocks kept in B:GOT.$$$"));
}

// The tty vanishes (a USB adapter pulled out) in the middle of a receipt, between
// blocks or in the middle of one: the receipt ends at once, not after twelve retries,
// with the verified blocks kept and the news left for the terminal to show.
TEST(XmodemReceiveLostLineTest, ALostLineEndsTheReceiptAtOnce) {
  struct Case {
    const char* what;
    size_t bytesOfBlock3;  // what comes of block 3 before the line goes
  };
  for (const Case& c : {Case{"between blocks", 0}, Case{"mid-block", 60}}) {
    SCOPED_TRACE(c.what);
    TestPlatform fresh;
    setUpReceipt(fresh);
    fresh.dir.write("GOT.BIN", "old");
    SenderPeer sender(fresh, patterned(5 * 128));
    int64_t lostAtMs = -1;
    sender.onSend = [&](int64_t count, int, const std::string& block) {
      if (count != 3 || lostAtMs >= 0) return block;
      lostAtMs = fresh.clock.nowMs() + 500;
      fresh.line.at(lostAtMs).tell(LineNews{LineNews::Kind::Lost, {}});
      return block.substr(0, c.bytesOfBlock3);
    };
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::CancelledByTransmitter);
    ASSERT_GE(lostAtMs, 0);
    const std::string screen = fresh.screenText();
    EXPECT_NE(screen.find("***Cancelled by Transmitter"), std::string::npos);
    EXPECT_NE(screen.find("***Received blocks kept in B:GOT.$$$"), std::string::npos);
    EXPECT_EQ(screen.find("Block in #"), std::string::npos);
    EXPECT_EQ(fresh.dir.read("GOT.BIN"), "old");
    EXPECT_EQ(fresh.dir.read("GOT.$$$"), patterned(2 * 128));
    EXPECT_LT(fresh.clock.nowMs(), lostAtMs + 100);
    EXPECT_EQ(fresh.serial.takeLineNews(), (LineNews{LineNews::Kind::Lost, {}}));
  }
}

TEST_F(XmodemReceiveTest, AGoodBlockStartsTheErrorCountAgain) {
  // Eleven errors before each block: never twelve since the last good one.
  SenderPeer sender(tp, patterned(4 * 128));
  sender.onSend = [](int64_t count, int attempt, const std::string& block) {
    std::string bad = block;
    if (count != 0 && attempt < 11) bad[131] = static_cast<char>(bad[131] + 1);
    return bad;
  };
  EXPECT_EQ(receive(), XmodemEnd::Completed);
  EXPECT_EQ(file(), patterned(4 * 128));
  EXPECT_EQ(sender.naksHeard(), 1 + 4 * 11);
}

TEST_F(XmodemReceiveTest, ABlockNumberedZeroAtTheStartIsTakenForARepeat) {
  // Block 0 is the block before block 1: acknowledged, not written.
  const std::string first = patterned(128);
  std::vector<std::string> script = {buildXmodemBlock(0, std::string(128, 'z')),
                                     buildXmodemBlock(1, first), std::string(1, kEot)};
  size_t next = 0;
  tp.line.onWrite = [&](std::string_view) {
    if (next < script.size()) tp.line.at(tp.clock.nowMs()).send(script[next++]);
  };
  EXPECT_EQ(receive(), XmodemEnd::Completed);
  EXPECT_TRUE(shows("**Requesting Next Block"));
  EXPECT_TRUE(shows("Received Block # 1 - verified"));
  EXPECT_EQ(file(), first);
  EXPECT_EQ(tp.line.received(), std::string(1, kNak) + std::string(3, kAck));
}

TEST_F(XmodemReceiveTest, ASilentSenderGetsElevenNaksAndTheOldFileStays) {
  tp.dir.write("GOT.BIN", "the old file");
  std::vector<int64_t> nakTimes;
  int64_t cancelAt = 0;
  tp.line.onWrite = [&](std::string_view bytes) {
    if (bytes == std::string_view(&kNak, 1)) nakTimes.push_back(tp.clock.nowMs());
    if (bytes == kCancelRun) cancelAt = tp.clock.nowMs();
  };
  EXPECT_EQ(receive(), XmodemEnd::CancelledByReceiver);
  ASSERT_EQ(nakTimes.size(), 11u);
  EXPECT_EQ(nakTimes[0], 0);
  EXPECT_NEAR(static_cast<double>(nakTimes[1]), static_cast<double>(kGapMs), 60);
  for (size_t i = 2; i < nakTimes.size(); ++i)
    EXPECT_NEAR(static_cast<double>(nakTimes[i] - nakTimes[i - 1]), 10000, 110) << i;
  EXPECT_NEAR(static_cast<double>(cancelAt), 104000, 1500);
  EXPECT_TRUE(shows("***Cancelled by Receiver"));
  EXPECT_EQ(file(), "the old file");
}

TEST_F(XmodemReceiveTest, ASenderThatStopsMidBlockIsGivenUpWithinTheTimeouts) {
  tp.dir.write("GOT.BIN", "old");
  SenderPeer sender(tp, patterned(3 * 128));
  sender.onSend = [](int64_t count, int attempt, const std::string& block) {
    if (count != 2) return block;
    return attempt == 0 ? block.substr(0, 60) : std::string();
  };
  EXPECT_EQ(receive(), XmodemEnd::CancelledByReceiver);
  EXPECT_TRUE(shows("**Short Block in # 2 "));
  EXPECT_TRUE(shows("***Timeout"));
  EXPECT_TRUE(shows("***Cancelled by Receiver"));
  EXPECT_EQ(file(), "old");
  EXPECT_EQ(sideFile(), patterned(128));
  EXPECT_LT(tp.clock.nowMs(), 120000);
}

TEST_F(XmodemReceiveTest, ABlockOnlyAfterTheStartWaitBeganIsTakenAtOnce) {
  // The sender starts late, between two NAKs: its block is not left waiting for the
  // next interval.
  SenderPeer sender(tp, patterned(128));
  tp.line.onWrite = nullptr;
  tp.line.at(6000).send(buildXmodemBlock(1, patterned(128)));
  tp.line.onWrite = [&](std::string_view bytes) {
    if (bytes == std::string_view(&kAck, 1) && tp.clock.nowMs() < 7000)
      tp.line.at(tp.clock.nowMs()).send(std::string(1, kEot));
  };
  EXPECT_EQ(receive(), XmodemEnd::Completed);
  EXPECT_LT(tp.clock.nowMs(), 6000 + kGapMs + 100);
  EXPECT_EQ(file(), patterned(128));
}

TEST_F(XmodemReceiveTest, TheQuietGapAfterTheEndMarkerFollowsTheLineSpeed) {
  // From the end marker's arrival to its ACK: the time of a block like the last one at
  // the line's speed and framing (start bit, data, parity, stop bits), at least 0.1 s.
  struct Case {
    const char* line;
    const char* mode;  // "C": blocks with a CRC-16
    bool large;        // the sender sends 1024-byte blocks
    int64_t blockUs;   // the bytes of one such block on that line
  };
  for (const Case& c : {
           Case{"COM1:300,N,8,1", "X", false, 4400000},  // 132 bytes of 10 bits
           Case{"COM1:2400,N,8,1", "X", false, 550000},
           Case{"COM1:2400,E,7,1", "X", false, 550000},   // 7 data bits and parity: 10
           Case{"COM1:2400,N,8,2", "X", false, 605000},   // 11 bits a byte
           Case{"COM1:2400,N,8,1", "C", true, 4287500},   // 1029 bytes
           Case{"COM1:115200,N,8,1", "X", false, 11458},  // the floor of 0.1 s
           Case{"COM1:19200,N,8,1", "C", true, 535937},
       }) {
    SCOPED_TRACE(testing::Message() << c.line << " " << c.mode << (c.large ? " 1K" : ""));
    TestPlatform fresh;
    setUpReceipt(fresh);
    fresh.serial.reconfigure(c.line, Site{1});
    fresh.state.modes.receiveMode = receiveModeOf(c.mode);
    SenderPeer sender(fresh, patterned(3000), kEndOfFile, {.answersCrc = true, .large = c.large});
    std::vector<int64_t> ackTimes;
    auto peerHears = fresh.line.onWrite;
    fresh.line.onWrite = [&](std::string_view bytes) {
      if (bytes == std::string_view(&kAck, 1)) ackTimes.push_back(fresh.clock.nowUs());
      peerHears(bytes);
    };
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::Completed);
    EXPECT_TRUE(sender.acknowledgedEnd());
    ASSERT_GE(ackTimes.size(), 2u);
    // The end marker came with the last block's ACK.
    expectEndGap(ackTimes.back() - ackTimes[ackTimes.size() - 2], c.blockUs);
  }
}

TEST_F(XmodemReceiveTest, BytesWithinTheGapMakeTheEndMarkerAShortBlock) {
  // A damaged block start taken for the end marker: the rest of its block comes within
  // the block's time at the line's speed, and the whole is refused as short; what comes
  // only after that time leaves the end marker taken.
  struct Case {
    const char* line;
    int64_t afterMs;  // when the bytes follow the end marker
    bool shortBlock;
  };
  for (const Case& c : {Case{"COM1:300,N,8,1", 4300, true}, Case{"COM1:300,N,8,1", 4700, false},
                        Case{"COM1:9600,N,8,1", 130, true}, Case{"COM1:9600,N,8,1", 260, false},
                        Case{"COM1:115200,N,8,1", 95, true}}) {
    SCOPED_TRACE(testing::Message() << c.line << ", " << c.afterMs << " ms");
    TestPlatform fresh;
    setUpReceipt(fresh);
    fresh.serial.reconfigure(c.line, Site{1});
    SenderPeer sender(fresh, patterned(128));
    // The ACK of block 1 brings the end marker, and then the bytes.
    auto peerHears = fresh.line.onWrite;
    bool followed = false;
    fresh.line.onWrite = [&](std::string_view bytes) {
      peerHears(bytes);
      if (followed || bytes != std::string_view(&kAck, 1)) return;
      followed = true;
      fresh.line.at(fresh.clock.nowMs() + c.afterMs).send(std::string(100, 'x'));
    };
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::Completed);
    EXPECT_EQ(fresh.screenText().find("**Short Block in # 2 ") != std::string::npos, c.shortBlock);
    EXPECT_EQ(fresh.dir.read("GOT.BIN"), patterned(128));
  }
}

TEST_F(XmodemReceiveTest, EndMarkerWithMoreBytesIsAShortBlock) {
  SenderPeer sender(tp, patterned(128));
  sender.onSend = [](int64_t count, int attempt, const std::string& block) {
    return count == 0 && attempt == 0 ? std::string{kEot, 'x'} : block;
  };
  EXPECT_EQ(receive(), XmodemEnd::Completed);
  EXPECT_TRUE(shows("**Short Block in # 2 "));
  EXPECT_EQ(file(), patterned(128));
}

TEST_F(XmodemReceiveTest, AltROrAltTCancelsBetweenBlocks) {
  for (int key : {scan::kAltR, scan::kAltT}) {
    SCOPED_TRACE(key);
    TestPlatform fresh;
    setUpReceipt(fresh);
    SenderPeer sender(fresh, patterned(4 * 128));
    // The sender stalls after block 2; the key comes while the receiver waits.
    sender.onSend = [](int64_t count, int, const std::string& block) {
      return count == 3 ? std::string() : block;
    };
    fresh.keyboard.at(1000).press("a").press(key);
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::CancelledByReceiver);
    EXPECT_NE(fresh.screenText().find("***Cancelled by Receiver"), std::string::npos);
    EXPECT_EQ(fresh.dir.read("GOT.$$$"), patterned(2 * 128));
    EXPECT_LT(fresh.clock.nowMs(), 3 * kGapMs);
  }
}

TEST_F(XmodemReceiveTest, AFullDiskCancelsAndKeepsTheRecordsWritten) {
  tp.faults.failAt(site::kXmodemWriteRecord, fail::kDiskFull, 1, 2);
  SenderPeer sender(tp, patterned(5 * 128));
  EXPECT_EQ(receive(), XmodemEnd::CancelledByReceiver);
  EXPECT_TRUE(shows("*** DISK IS FULL"));
  EXPECT_TRUE(shows("***Cancelled by Receiver"));
  EXPECT_EQ(sideFile(), patterned(2 * 128));
  // Block 3 was never acknowledged: after its write failed only the CANs went.
  const std::string& wrote = tp.line.received();
  EXPECT_EQ(wrote, std::string(1, kNak) + std::string(2, kAck) + std::string(kCancelRun));
}

TEST_F(XmodemReceiveTest, AFirstRecordThatCannotBeWrittenCostsNoOldFile) {
  // The first block goes to a side file beside the old one, which takes the old one's
  // place only once the receipt is complete.
  struct Case {
    const char* what;
    Site site;
    int16_t number;
    const char* shown;
  };
  for (const Case& c :
       {Case{"a full disk", site::kXmodemWriteRecord, fail::kDiskFull, "*** DISK IS FULL"},
        Case{"a device error", site::kXmodemWriteRecord, fail::kDeviceIoError, "<<>>"}}) {
    SCOPED_TRACE(c.what);
    TestPlatform fresh;
    setUpReceipt(fresh);
    fresh.dir.write("GOT.BIN", "the old file");
    fresh.faults.failAt(c.site, c.number, 12);
    SenderPeer sender(fresh, patterned(3 * 128));
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::CancelledByReceiver);
    EXPECT_TRUE(fresh.screenText().find(c.shown) != std::string::npos);
    EXPECT_EQ(fresh.dir.read("GOT.BIN"), "the old file");
    // Nothing is left of the new file.
    EXPECT_EQ(fresh.files->list("B:*.*", Site{1}), std::vector<std::string>{"GOT.BIN"});
    EXPECT_EQ(fresh.line.received().find(kAck), std::string::npos);
  }
}

TEST_F(XmodemReceiveTest, ARecordWriteThatFailsOnceIsWrittenWhenTheBlockComesAgain) {
  // A device error while a record is written resumes the wait for a block. The block
  // was not acknowledged and does not count as received: when it comes again it is
  // written, and the file is whole.
  for (int writesBefore : {0, 2}) {
    SCOPED_TRACE(writesBefore);
    TestPlatform fresh;
    setUpReceipt(fresh);
    fresh.dir.write("GOT.BIN", "the old file");
    fresh.faults.failAt(site::kXmodemWriteRecord, fail::kDeviceIoError, 1, writesBefore);
    const std::string data = patterned(5 * 128);
    SenderPeer sender(fresh, data);
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::Completed);
    EXPECT_EQ(fresh.dir.read("GOT.BIN"), data);
    const std::string screen = fresh.screenText();
    EXPECT_EQ(screen.find("**Requesting Next Block"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Received Block # 5 - verified"), std::string::npos) << screen;
  }
}

TEST_F(XmodemReceiveTest, AFileThatDoesNotCloseIsNotAcknowledged) {
  // The close at the end marker is checked before its ACK: a full disk that the writes
  // did not show, or a failing device, cancels the receipt instead.
  struct Case {
    int16_t number;
    const char* shown;
  };
  for (const Case& c :
       {Case{fail::kDiskFull, "*** DISK IS FULL"}, Case{fail::kDeviceIoError, "<<>>"}}) {
    SCOPED_TRACE(c.number);
    TestPlatform fresh;
    setUpReceipt(fresh);
    fresh.faults.failAt(site::kXmodemCloseReceived, c.number);
    SenderPeer sender(fresh, patterned(3 * 128));
    EXPECT_EQ(runXmodemReceiver(fresh.ctx()), XmodemEnd::CancelledByReceiver);
    const std::string screen = fresh.screenText();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_NE(screen.find("***Cancelled by Receiver"), std::string::npos) << screen;
    EXPECT_FALSE(sender.acknowledgedEnd());
    EXPECT_EQ(fresh.line.received(),
              std::string(1, kNak) + std::string(3, kAck) + std::string(kCancelRun));
    EXPECT_EQ(fresh.state.channels.channel2, nullptr);
  }
}

TEST_F(XmodemReceiveTest, ADeviceErrorResumesTheBlockWait) {
  tp.faults.failAt(site::kXmodemCheckReceived, fail::kDeviceIoError, 1, 5);
  SenderPeer sender(tp, patterned(3 * 128));
  EXPECT_EQ(receive(), XmodemEnd::Completed);
  EXPECT_TRUE(shows("<<>>"));
  EXPECT_EQ(file(), paddedTo128(patterned(3 * 128), kEndOfFile));
}

TEST_F(XmodemReceiveTest, ALineThatFailsForGoodEndsTheReceipt) {
  tp.faults.failAt(site::kXmodemCheckReceived, fail::kDeviceIoError, 1000, 5);
  SenderPeer sender(tp, patterned(3 * 128));
  EXPECT_EQ(receive(), XmodemEnd::CancelledByReceiver);
  EXPECT_TRUE(shows("***Cancelled by Receiver"));
}

TEST_F(XmodemReceiveTest, AnEightMebibyteFileCountsPastSixteenBits) {
  const std::string data = patterned(8 * 1024 * 1024 + 1);
  SenderPeer sender(tp, data);
  EXPECT_EQ(receive(), XmodemEnd::Completed);
  EXPECT_EQ(file(), paddedTo128(data, kEndOfFile));
  EXPECT_TRUE(shows("Received Block # 65537 - verified"));
}

}  // namespace
}  // namespace meridox::test
