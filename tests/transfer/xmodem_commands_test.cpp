// XMODEM through the receive and transmit commands: Alt-R or Alt-T, a name with =X,
// the transfer, and the end the commands give it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/sites.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

// The checks for its absence look only for the words FILE RECEIVED, so they would also catch a
// notice framed differently.
const std::string kReceivedNotice = "\a\r===FILE RECEIVED===\r";

// Common start for these tests: a running terminal with 8 data bits, which XMODEM needs because
// its blocks use every byte value. The member tp is built before the constructor body runs, though
// it is declared below it.
struct Terminal {
  Terminal() {
    tp.startTerminal();
    tp.state.settings.lineDataBits = "8";
    tp.state.modes.messagesOn = true;
  }
  bool shows(std::string_view text) const {
    return tp.screenText().find(text) != std::string::npos;
  }
  TestPlatform tp;
};

TEST(XmodemCommands, AltRWithXReceivesAndEndsTheReceipt) {
  Terminal t;
  // Longer than the 384 bytes that arrive, so an old file written over in place would leave a tail
  // and fail the comparison.
  t.tp.dir.write("GOT.BIN", std::string(1000, 'o'));
  SenderPeer sender(t.tp, patterned(300));
  t.tp.keyboard.press(scan::kAltR).type("got.bin=x\r");
  t.tp.resume();
  // 300 bytes travel as three blocks of 128, the last filled up with 84 end-of-file characters,
  // and the filling stays in the file.
  EXPECT_EQ(t.tp.dir.read("GOT.BIN"), paddedTo128(patterned(300), kEndOfFile));
  EXPECT_TRUE(t.shows("***End of File - verified"));
  EXPECT_TRUE(t.shows("===RECEIPT OF FILE B:GOT.BIN TERMINATED==="));
  EXPECT_FALSE(t.tp.state.modes.captureOn);
  EXPECT_EQ(t.tp.state.modes.receiveMode, ReceiveMode::Text);
  const std::string& wrote = t.tp.line.received();
  // Compares the tail of everything written to the line, so the notice must come after the last
  // protocol answer.
  EXPECT_EQ(wrote.substr(wrote.size() - kReceivedNotice.size()), kReceivedNotice);
}

TEST(XmodemCommands, ACancelledReceiptKeepsTheOldFileAndSendsNoNotice) {
  Terminal t;
  t.tp.dir.write("GOT.BIN", "the old file");
  SenderPeer sender(t.tp, patterned(300));
  // Every block, the first included, is replaced by eight CAN characters, so no data ever arrives.
  sender.onSend = [](int64_t, int, const std::string&) { return std::string(8, kCan); };
  t.tp.keyboard.press(scan::kAltR).type("got.bin=x\r");
  t.tp.resume();
  EXPECT_EQ(t.tp.dir.read("GOT.BIN"), "the old file");
  EXPECT_TRUE(t.shows("***Cancelled by Transmitter"));
  EXPECT_TRUE(t.shows("===RECEIPT OF FILE B:GOT.BIN TERMINATED==="));
  EXPECT_EQ(t.tp.line.received().find("FILE RECEIVED"), std::string::npos);
  EXPECT_TRUE(t.tp.state.modes.messagesOn);
}

TEST(XmodemCommands, NoReceiptThatEndsEarlySendsTheReceivedNotice) {
  // However a receipt ends short of the end marker, the user sees why and that it
  // ended, and the remote gets no "received" notice; the old file stays whole and the
  // records verified stay in the side file.
  struct Case {
    const char* what;
    // Gets both the terminal and the peer, since a case may change what the sender sends, make a
    // disk call fail or queue a key.
    std::function<void(Terminal&, SenderPeer&)> setUp;
    const char* shown;
    std::string side;  // what the side file GOT.$$$ holds afterwards
  };
  // The first two blocks are full, so the side file holds exactly 256 bytes with no filling when
  // the third one fails.
  const std::string two = patterned(2 * 128);
  const std::vector<Case> cases = {
      {"the sender cancels",
       [](Terminal&, SenderPeer& s) {
         s.onSend = [](int64_t count, int, const std::string& block) {
           // Only the count is tested, not the attempt, so block 3 is replaced each time it is
           // asked for.
           return count == 3 ? std::string(8, kCan) : block;
         };
       },
       "***Cancelled by Transmitter", two},
      {"twelve errors",
       [](Terminal&, SenderPeer& s) {
         s.onSend = [](int64_t count, int, const std::string& block) {
           // Block 3 is cut to 50 bytes on every attempt, so repeating it never helps and the
           // errors add up until the receiver gives up.
           return count == 3 ? block.substr(0, 50) : block;
         };
       },
       "***Cancelled by Receiver", two},
      {"a full disk",
       [](Terminal& t, SenderPeer&) {
         // Two records are written before the failure, which is why the side file still holds
         // both.
         t.tp.faults.failAt(site::kXmodemWriteRecord, fail::kDiskFull, 1, 2);
       },
       "*** DISK IS FULL", two},
      {"a close that fails",
       [](Terminal& t, SenderPeer&) {
         // By now all three blocks are written, so the side file is complete with its filling;
         // even so, GOT.BIN must keep its old content.
         t.tp.faults.failAt(site::kXmodemCloseReceived, fail::kDiskFull);
       },
       "*** DISK IS FULL", paddedTo128(patterned(300), kEndOfFile)},
      {"a silent sender",
       [](Terminal&, SenderPeer& s) {
         s.onSend = [](int64_t, int, const std::string&) { return std::string(); };
       },
       "***Cancelled by Receiver", ""},
      // The key comes while the receiver waits for a start that does not come.
      {"Alt-R",
       [](Terminal& t, SenderPeer& s) {
         s.onSend = [](int64_t, int, const std::string&) { return std::string(); };
         t.tp.keyboard.at(60000).press(scan::kAltR);
       },
       "***Cancelled by Receiver", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminal t;
    t.tp.dir.write("GOT.BIN", "old");
    SenderPeer sender(t.tp, patterned(300));
    t.tp.keyboard.press(scan::kAltR).type("got.bin=x\r");
    // Runs after the command's keys are queued, so the Alt-R that one case adds comes as a second
    // key, during the receipt.
    c.setUp(t, sender);
    t.tp.resume();
    EXPECT_TRUE(t.shows(c.shown)) << t.tp.screenText();
    EXPECT_TRUE(t.shows("===RECEIPT OF FILE B:GOT.BIN TERMINATED==="));
    EXPECT_EQ(t.tp.dir.read("GOT.BIN"), "old");
    EXPECT_EQ(t.tp.dir.read("GOT.$$$"), c.side);
    EXPECT_EQ(t.tp.line.received().find("FILE RECEIVED"), std::string::npos);
    EXPECT_TRUE(t.tp.state.modes.messagesOn);
    EXPECT_FALSE(t.tp.state.modes.captureOn);
  }
}

TEST(XmodemCommands, AltTWithXSendsAndEndsTheTransmission) {
  Terminal t;
  t.tp.dir.write("SEND.BIN", patterned(300));
  ReceiverPeer receiver(t.tp);
  t.tp.keyboard.press(scan::kAltT).type("send.bin=x\r");
  // Counted from the current time on the virtual clock, so the receiver's first request comes half
  // a second after this point.
  receiver.startAt(t.tp.clock.nowMs() + 500);
  t.tp.resume();
  EXPECT_EQ(receiver.data().substr(0, 300), patterned(300));
  // Three whole blocks of 128; the 84 filling bytes are counted here, but their value is not
  // checked.
  EXPECT_EQ(receiver.data().size(), 384u);
  EXPECT_TRUE(t.shows("***Sending End Marker - verified"));
  EXPECT_TRUE(t.shows("===END OF FILE B:SEND.BIN==="));
  EXPECT_FALSE(t.tp.state.modes.transmitting);
}

TEST(XmodemCommands, ACancelledSendTerminatesTheTransmission) {
  Terminal t;
  // 3000 bytes make 24 blocks, so the cancel at index 3 falls well before the end of the file.
  t.tp.dir.write("SEND.BIN", patterned(3000));
  ReceiverPeer receiver(t.tp);
  receiver.answer = [](size_t index, std::string_view, const std::string& usual) {
    return index == 3 ? std::string(8, kCan) : usual;
  };
  t.tp.keyboard.press(scan::kAltT).type("send.bin=x\r");
  receiver.startAt(t.tp.clock.nowMs() + 500);
  t.tp.resume();
  EXPECT_TRUE(t.shows("***Cancelled by Receiver"));
  // A cancelled send closes with this line, where a completed one shows END OF FILE.
  EXPECT_TRUE(t.shows("===TRANSMISSION OF FILE B:SEND.BIN TERMINATED==="));
  EXPECT_FALSE(t.tp.state.modes.transmitting);
}

}  // namespace
}  // namespace meridox::test
