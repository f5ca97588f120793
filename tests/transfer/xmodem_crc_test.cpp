// XMODEM-CRC and XMODEM-1K: the sender and the receiver against a peer played on the
// fake line, real files in a temporary directory, virtual time for every wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/constants.h"
#include "support/test_platform.h"
#include "transfer/xmodem_block.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

std::string everyByteValue() {
  std::string data;
  for (int i = 0; i < 256; ++i) data += static_cast<char>(i);
  return data;
}

TEST(XmodemCrcTest, TheCrcIsCrc16Xmodem) {
  // The check value of the CRC catalogue, and the polynomial alone.
  EXPECT_EQ(xmodemCrc("123456789"), 0x31C3);
  EXPECT_EQ(xmodemCrc(std::string(1, '\x01')), 0x1021);
  EXPECT_EQ(xmodemCrc(""), 0);
  const std::string block = buildXmodemBlock(1, "123456789", kXmodemData, true);
  ASSERT_EQ(block.size(), 133u);
  // High byte first, over the data filled up with zero bytes.
  const uint16_t crc = xmodemCrc(block.substr(3, 128));
  EXPECT_EQ(static_cast<uint8_t>(block[131]), crc >> 8);
  EXPECT_EQ(static_cast<uint8_t>(block[132]), crc & 0xFF);
  const std::string large = buildXmodemBlock(2, "x", kXmodemLargeData, false);
  ASSERT_EQ(large.size(), 1028u);
  EXPECT_EQ(large[0], kStx);
  EXPECT_EQ(static_cast<uint8_t>(large[2]), 0xFD);
}

TEST(XmodemCrcTest, ARunThatStartsAsALargeBlockIsFramedAsOne) {
  const std::string large = buildXmodemBlock(5, "data", kXmodemLargeData, true);
  EXPECT_EQ(shapeOf(large, true), BlockShape::Large);
  EXPECT_EQ(shapeOf(large.substr(0, 900), true), BlockShape::Short);
  EXPECT_EQ(shapeOf(large + "x", true), BlockShape::Long);
  // A block numbered 2 without its SOH starts with 2 too; by its length it stays one.
  const std::string noSoh = buildXmodemBlock(2, std::string(1, '\x02')).substr(1);
  EXPECT_EQ(shapeOf(noSoh), BlockShape::NoSoh);
  const BlockParts parts = partsOf(large, BlockShape::Large, true);
  EXPECT_EQ(parts.number, 5);
  EXPECT_EQ(parts.data.size(), 1024u);
  EXPECT_EQ(parts.check, xmodemCrc(parts.data));
}

// --- sending ---

struct Sending {
  Sending(const std::string& data, const char* mode) {
    tp.serial.open(kLineSettings, Site{1});
    tp.dir.write("SEND.BIN", data);
    tp.state.channels.transmit = tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
    tp.state.modes.transmitting = true;
    tp.state.modes.transmitMode = transmitModeOf(mode);
  }
  TestPlatform tp;
};

TEST(XmodemCrcSendTest, BlocksFollowTheRequestAndTheMode) {
  struct Case {
    const char* mode;
    char request;
    size_t fileSize;
    std::vector<size_t> writes;  // the lengths of the writes, the end marker's last
  };
  const std::vector<Case> cases = {
      {"X", 'C', 0, {133, 1}},
      {"X", 'C', 1, {133, 1}},
      {"X", 'C', 127, {133, 1}},
      {"X", 'C', 129, {133, 133, 1}},
      {"X", kNak, 129, {132, 132, 1}},
      {"K", 'C', 0, {133, 1}},
      {"K", 'C', 128, {133, 1}},
      {"K", 'C', 896, {133, 133, 133, 133, 133, 133, 133, 1}},
      {"K", 'C', 897, {1029, 1}},
      {"K", 'C', 1024, {1029, 1}},
      {"K", 'C', 1025, {1029, 133, 1}},
      {"K", kNak, 1025, {1028, 132, 1}},
      {"K", kNak, 2048 + 129, {1028, 1028, 132, 132, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.request) + " " +
                 std::to_string(c.fileSize));
    const std::string data = patterned(c.fileSize);
    Sending s(data, c.mode);
    ReceiverPeer receiver(s.tp);
    receiver.startAt(0, c.request);
    EXPECT_EQ(runXmodemSender(s.tp.ctx()), XmodemEnd::Completed);
    std::vector<size_t> lengths;
    for (const std::string& w : receiver.writes()) lengths.push_back(w.size());
    EXPECT_EQ(lengths, c.writes);
    // Every block was good (the peer checks the CRC or the sum) and taken once.
    std::string expected = data;
    size_t filled = 0;
    for (size_t i = 0; i + 1 < c.writes.size(); ++i) filled += c.writes[i] > 200 ? 1024 : 128;
    expected.resize(filled, '\0');
    EXPECT_EQ(receiver.data(), expected);
    EXPECT_EQ(receiver.numbers().size(), c.writes.size() - 1);
  }
}

TEST(XmodemCrcSendTest, EveryByteValueGoesInLargeCrcBlocks) {
  std::string data;
  for (int i = 0; i < 5; ++i) data += everyByteValue();
  Sending s(data, "K");
  ReceiverPeer receiver(s.tp);
  receiver.startAt(0, 'C');
  EXPECT_EQ(runXmodemSender(s.tp.ctx()), XmodemEnd::Completed);
  data.resize(1024 + 256, '\0');
  EXPECT_EQ(receiver.data(), data);
  EXPECT_NE(s.tp.screenText().find("===TRANSMIT FILE WITH XMODEM-1K==="), std::string::npos);
}

TEST(XmodemCrcSendTest, AC_BeforeTheWaitBeganAsksForCrc) {
  Sending s(patterned(300), "X");
  ReceiverPeer receiver(s.tp);
  s.tp.line.at(0).send("C");  // waiting when the sender starts
  receiver.startAt(0, 'C');   // only sets the peer to check CRCs; a second C is ignored
  EXPECT_EQ(runXmodemSender(s.tp.ctx()), XmodemEnd::Completed);
  EXPECT_EQ(receiver.data(), patterned(300) + std::string(84, '\0'));
  EXPECT_EQ(receiver.writes().front().size(), 133u);
}

// --- receiving ---

void setUpReceipt(TestPlatform& tp, const char* mode) {
  tp.serial.open(kLineSettings, Site{1});
  tp.state.modes.captureOn = true;
  tp.state.modes.receiveMode = receiveModeOf(mode);
  tp.state.transfer.receiveFileName = "B:GOT.BIN";
}

std::vector<std::string> testFiles() {
  return {"",
          "x",
          patterned(127),
          patterned(128),
          patterned(129),
          patterned(1024),
          patterned(1025),
          everyByteValue() + everyByteValue() + everyByteValue() + everyByteValue() + "z",
          patterned(40000)};
}

// The file as a sender that fills with ^Z leaves it, in blocks of its sizes.
std::string asSent(const std::string& data, bool large) {
  std::string out;
  for (size_t at = 0; at < data.size();) {
    const size_t size = large && data.size() - at > 896 ? 1024 : 128;
    std::string chunk = data.substr(at, size);
    chunk.resize(size, kEndOfFile);
    out += chunk;
    at += size;
  }
  return out;
}

TEST(XmodemCrcReceiveTest, CrcAndLargeBlocksOfEveryFileSizeArrive) {
  struct Case {
    const char* mode;
    SenderModes sender;
    bool crc;  // the blocks that come end in a CRC
  };
  const std::vector<Case> cases = {
      {"C", {.answersCrc = true, .large = false}, true},
      {"C", {.answersCrc = true, .large = true}, true},
      {"X", {.answersCrc = true, .large = true}, false},
  };
  for (const Case& c : cases) {
    for (const std::string& data : testFiles()) {
      SCOPED_TRACE(std::string(c.mode) + (c.sender.large ? " 1K " : " ") +
                   std::to_string(data.size()));
      TestPlatform tp;
      setUpReceipt(tp, c.mode);
      tp.dir.write("GOT.BIN", std::string(50000, 'o'));
      SenderPeer sender(tp, data, kEndOfFile, c.sender);
      EXPECT_EQ(runXmodemReceiver(tp.ctx()), XmodemEnd::Completed);
      EXPECT_EQ(tp.dir.read("GOT.BIN"), asSent(data, c.sender.large));
      EXPECT_TRUE(sender.acknowledgedEnd());
      EXPECT_EQ(sender.sendsCrc(), c.crc);
      // The first request was answered: nothing went twice, no NAK was needed.
      EXPECT_EQ(sender.naksHeard(), c.crc ? 0 : 1);
      EXPECT_EQ(sender.crcRequestsHeard(), c.crc ? 1 : 0);
      const std::string title =
          c.crc ? "===RECEIVE FILE WITH XMODEM-CRC===" : "===RECEIVE FILE WITH XMODEM===";
      if (data.size() < 1500) {
        EXPECT_EQ(tp.row(1), title);
      }
    }
  }
}

TEST(XmodemCrcReceiveTest, ASenderDeafToCGetsNakAfterThreeAndSendsChecksums) {
  for (bool large : {false, true}) {
    SCOPED_TRACE(large);
    TestPlatform tp;
    setUpReceipt(tp, "C");
    const std::string data = patterned(2000);
    SenderPeer sender(tp, data, kEndOfFile, {.answersCrc = false, .large = large});
    EXPECT_EQ(runXmodemReceiver(tp.ctx()), XmodemEnd::Completed);
    EXPECT_EQ(tp.dir.read("GOT.BIN"), asSent(data, large));
    EXPECT_EQ(sender.crcRequestsHeard(), 3);
    EXPECT_EQ(sender.naksHeard(), 1);
    // C at the start, after the first look (about 4 s) and 10 s later; the NAK 10 s
    // after that; then the blocks and the quiet gap after the end marker (a block's
    // time at 9600 bit/s: 137.5 ms for 132 bytes, 1.07 s for 1028).
    const int64_t gapMs = large ? 1071 : 138;
    EXPECT_GE(tp.clock.nowMs(), 24000 + gapMs - 100);
    EXPECT_LE(tp.clock.nowMs(), 24000 + gapMs + 400);
  }
}

TEST(XmodemCrcReceiveTest, ADamagedCrcBlockIsAskedForAgain) {
  struct Damage {
    const char* what;
    size_t at;  // the byte flipped, counted from the block's start
    bool large;
  };
  for (const Damage& d :
       {Damage{"a data byte", 50, false}, Damage{"the CRC's high byte", 131, false},
        Damage{"the CRC's low byte", 132, false}, Damage{"a data byte of a large block", 700, true},
        Damage{"the CRC of a large block", 1028, true}}) {
    SCOPED_TRACE(d.what);
    TestPlatform tp;
    setUpReceipt(tp, "C");
    const std::string data = patterned(d.large ? 3000 : 600);  // all on the screen
    SenderPeer sender(tp, data, kEndOfFile, {.answersCrc = true, .large = d.large});
    sender.onSend = [&](int64_t count, int attempt, const std::string& block) {
      if (count != 2 || attempt != 0) return block;
      std::string bad = block;
      bad[d.at] = static_cast<char>(bad[d.at] ^ 0x10);
      return bad;
    };
    EXPECT_EQ(runXmodemReceiver(tp.ctx()), XmodemEnd::Completed);
    EXPECT_EQ(tp.dir.read("GOT.BIN"), asSent(data, d.large));
    EXPECT_NE(tp.screenText().find("**CRC Error in # 2 "), std::string::npos);
    EXPECT_EQ(sender.naksHeard(), 1);
    // Block 2 went twice, every other once.
    EXPECT_EQ(std::count(sender.sent().begin(), sender.sent().end(), 2), 2);
  }
}

}  // namespace
}  // namespace meridox::test
