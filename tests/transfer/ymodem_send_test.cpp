// The YMODEM sender against a played receiver on the fake line: a batch goes with its
// names, lengths and dates, large blocks fall back to small ones after an error, and
// every early end (the receiver's CANs, Alt-T, a file that cannot be read, silence)
// ends it at once.
#include "transfer/ymodem_send.h"

#include <fcntl.h>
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

void setModified(const std::filesystem::path& path, int64_t when) {
  const struct timespec times[2] = {{static_cast<time_t>(when), 0}, {static_cast<time_t>(when), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class YmodemSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tp.serial.open(std::string(kLineSettings), Site{1});
    tp.state.modes.transmitting = true;
    tp.state.modes.transmitMode = TransmitMode::Ymodem;
  }
  std::string screen() const { return tp.screenText(); }
  bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }
  TestPlatform tp;
};

TEST_F(YmodemSendTest, ABatchGoesWithNamesLengthsAndDates) {
  const std::string first = patterned(3000);
  tp.dir.write("FIRST.BIN", first);
  setModified(tp.dir.path() / "FIRST.BIN", 1577934245);
  tp.dir.write("EMPTY", "");
  tp.state.transfer.batchNames = {"B:FIRST.BIN", "B:EMPTY"};
  // The first file, opened by the prompt.
  tp.state.channels.transmit = tp.files->open("B:FIRST.BIN", OpenMode::Input, Site{1});
  YmodemReceiverPeer receiver(tp);
  receiver.startAt(0);
  EXPECT_EQ(runYmodemSender(tp.ctx()), YmodemEnd::Completed) << screen();
  ASSERT_EQ(receiver.files().size(), 2u);
  EXPECT_EQ(receiver.files()[0].info, (YmodemFileInfo{"first.bin", 3000, 1577934245}));
  EXPECT_EQ(receiver.files()[0].data.substr(0, 3000), first);
  EXPECT_EQ(receiver.files()[1].info.name, "empty");
  EXPECT_EQ(receiver.files()[1].info.length, 0);
  EXPECT_EQ(receiver.files()[1].data, "");
  EXPECT_TRUE(receiver.batchEnded());
  // 3000 bytes: two large blocks, then 952 left, one more large, no small tail.
  EXPECT_EQ(receiver.blockSizes(), (std::vector<size_t>{1024, 1024, 1024}));
  EXPECT_EQ(tp.state.channels.transmit, nullptr);
  for (const char* text :
       {"===TRANSMIT FILE WITH YMODEM===", "Sending B:FIRST.BIN, 3000 bytes",
        "Sent 3000 of 3000 bytes,", "***Sending End Marker", "***End of File - verified",
        "Sending B:EMPTY, 0 bytes", "***Transfer Complete"})
    EXPECT_TRUE(shows(text)) << text << "\n" << screen();
}

TEST_F(YmodemSendTest, TheTailGoesInSmallBlocks) {
  tp.dir.write("T.BIN", patterned(1024 + 300));
  tp.state.transfer.batchNames = {"B:T.BIN"};
  YmodemReceiverPeer receiver(tp);
  receiver.startAt(0);
  EXPECT_EQ(runYmodemSender(tp.ctx()), YmodemEnd::Completed) << screen();
  EXPECT_EQ(receiver.blockSizes(), (std::vector<size_t>{1024, 128, 128, 128}));
  EXPECT_EQ(receiver.files().at(0).data.substr(0, 1324), patterned(1324));
}

// A large block that goes wrong goes again as a small one under the same number; after
// eight small ones in a row, large blocks again.
TEST_F(YmodemSendTest, AfterAnErrorBlocksAreSmallForAWhile) {
  tp.dir.write("N.BIN", patterned(20 * 1024));
  tp.state.transfer.batchNames = {"B:N.BIN"};
  YmodemReceiverPeer receiver(tp);
  bool naked = false;
  receiver.answer = [&](size_t, std::string_view written, const std::string& usual) {
    if (!naked && !written.empty() && written[0] == kStx && written[1] == 2) {
      naked = true;
      return std::string(1, kNak);
    }
    return usual;
  };
  receiver.startAt(0);
  EXPECT_EQ(runYmodemSender(tp.ctx()), YmodemEnd::Completed) << screen();
  const std::vector<size_t>& sizes = receiver.blockSizes();
  ASSERT_GE(sizes.size(), 11u);
  EXPECT_EQ(sizes[0], 1024u);
  for (size_t i = 1; i <= 8; ++i) EXPECT_EQ(sizes[i], 128u) << i;
  EXPECT_EQ(sizes[9], 1024u);
  EXPECT_EQ(receiver.files().at(0).data.substr(0, 20 * 1024), patterned(20 * 1024));
  EXPECT_TRUE(shows("***Re-sending block # 2 ")) << screen();
}

// A receiver that takes the end marker at once (as rb does) and one that answers its
// first sending with NAK both end the file.
TEST_F(YmodemSendTest, TheEndMarkerIsSentAgainAfterANak) {
  for (bool nakFirst : {false, true}) {
    SCOPED_TRACE(nakFirst);
    TestPlatform p;
    p.serial.open(std::string(kLineSettings), Site{1});
    p.dir.write("E.BIN", "end");
    p.state.transfer.batchNames = {"B:E.BIN"};
    YmodemReceiverPeer receiver(p);
    receiver.answer = [&](size_t, std::string_view written, const std::string& usual) {
      if (written == std::string_view(&kEot, 1) && !nakFirst) return std::string{kAck, 'C'};
      return usual;
    };
    receiver.startAt(0);
    EXPECT_EQ(runYmodemSender(p.ctx()), YmodemEnd::Completed) << p.screenText();
    EXPECT_TRUE(receiver.batchEnded());
    const auto& writes = receiver.writes();
    EXPECT_EQ(std::count(writes.begin(), writes.end(), std::string(1, kEot)), nakFirst ? 2 : 1);
  }
}

TEST_F(YmodemSendTest, EveryEarlyEndIsAtOnce) {
  struct EndCase {
    const char* name;
    std::function<void(TestPlatform&, YmodemReceiverPeer&)> arrange;
    YmodemEnd end;
    const char* shown;
    bool cancelRunSent;
  };
  // The answer to the third block, given what it would be.
  auto onThirdBlock = [](YmodemReceiverPeer& r, std::function<std::string(std::string)> then) {
    r.answer = [then](size_t, std::string_view written, const std::string& usual) {
      return written.size() > 2 && written[0] == kStx && written[1] == 3 ? then(usual) : usual;
    };
  };
  const std::vector<EndCase> cases = {
      {"the receiver's CANs",
       [&](TestPlatform&, YmodemReceiverPeer& r) {
         onThirdBlock(r, [](std::string) { return std::string(8, kCan); });
       },
       YmodemEnd::CancelledByReceiver, "***Cancelled by Receiver", false},
      {"the line lost",
       [&](TestPlatform& p, YmodemReceiverPeer& r) {
         onThirdBlock(r, [&p](std::string) {
           p.line.at(p.clock.nowMs()).tell(LineNews{LineNews::Kind::Lost, {}});
           return std::string();
         });
       },
       YmodemEnd::CancelledByReceiver, "***Cancelled by Receiver", false},
      {"Alt-T",
       [&](TestPlatform& p, YmodemReceiverPeer& r) {
         // The key comes while the block is on its way; its ACK is let in before the
         // cancel run goes.
         onThirdBlock(r, [&p](std::string usual) {
           p.keyboard.at(p.clock.nowMs()).press(scan::kAltT);
           return usual;
         });
       },
       YmodemEnd::CancelledByTransmitter, "***Cancelled by Transmitter", true},
      {"a file that cannot be read",
       [&](TestPlatform& p, YmodemReceiverPeer&) {
         p.faults.failAt(site::kYmodemReadSent, fail::kDeviceIoError);
       },
       YmodemEnd::CancelledByTransmitter, "***File or Line Error", true},
      {"a file of the batch gone",
       [&](TestPlatform& p, YmodemReceiverPeer&) {
         p.state.transfer.batchNames = {"B:S.BIN", "B:GONE.BIN"};
       },
       YmodemEnd::CancelledByTransmitter, "***File or Line Error 53 ", true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform p;
    p.serial.open(std::string(kLineSettings), Site{1});
    p.dir.write("S.BIN", patterned(10000));
    p.state.transfer.batchNames = {"B:S.BIN"};
    YmodemReceiverPeer receiver(p);
    c.arrange(p, receiver);
    receiver.startAt(0);
    EXPECT_EQ(runYmodemSender(p.ctx()), c.end) << p.screenText();
    EXPECT_LT(p.clock.nowMs(), 5000) << "not at once";
    EXPECT_NE(p.screenText().find(c.shown), std::string::npos) << p.screenText();
    EXPECT_EQ(p.line.received().find(kCancelRun) != std::string::npos, c.cancelRunSent);
    EXPECT_EQ(p.state.channels.transmit, nullptr);
  }
}

TEST_F(YmodemSendTest, ASilentReceiverIsGivenUpAfterTenIntervals) {
  tp.dir.write("S.BIN", "s");
  tp.state.transfer.batchNames = {"B:S.BIN"};
  EXPECT_EQ(runYmodemSender(tp.ctx()), YmodemEnd::CancelledByTransmitter);
  EXPECT_GE(tp.clock.nowMs(), 100000);
  EXPECT_LT(tp.clock.nowMs(), 110000);
  // Nothing but the cancel run went: no block before the receiver asked.
  EXPECT_EQ(tp.line.received().find_first_not_of(kCan), std::string::npos);
}

// The batch end's ACK lost (lrzsz loses what it writes as it exits): every file went,
// and the send completes after a short wait.
TEST_F(YmodemSendTest, AnUnansweredBatchEndStillCompletes) {
  tp.dir.write("S.BIN", "s");
  tp.state.transfer.batchNames = {"B:S.BIN"};
  YmodemReceiverPeer receiver(tp);
  receiver.answer = [&](size_t, std::string_view written, const std::string& usual) {
    const bool batchEnd = written.size() == 133 && written[1] == 0 && written[3] == '\0';
    return batchEnd ? std::string() : usual;
  };
  receiver.startAt(0);
  EXPECT_EQ(runYmodemSender(tp.ctx()), YmodemEnd::Completed) << screen();
  EXPECT_FALSE(receiver.batchEnded());
  EXPECT_GE(tp.clock.nowMs(), 1900);
  EXPECT_LT(tp.clock.nowMs(), 3000);
  EXPECT_TRUE(shows("***Transfer Complete"));
}

}  // namespace
}  // namespace meridox::test
