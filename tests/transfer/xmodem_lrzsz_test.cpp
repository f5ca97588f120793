// XMODEM against lrzsz on the far end of a real pty: sx sending to the receiver and
// rx receiving from the sender, in checksum mode, for files of the sizes that matter.
#include <gtest/gtest.h>

#include <string>

#include "core/constants.h"
#include "host_line.h"
#include "lrzsz_fixture.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

using std::chrono::seconds;

std::string everyByteValue() {
  std::string all;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

std::string fileOfSize(int size) { return size < 0 ? everyByteValue() : patterned(size); }

class LrzszTest : public LrzszOnPty {};

TEST_P(LrzszTest, SxSendsToTheReceiver) {
  const std::string data = fileOfSize(GetParam());
  HostLine host(pty.slave());
  host.tp.dir.write("out.bin", data);
  host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
  host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
  PeerProcess sx(pty.master(), {"sx", "-q", "out.bin"}, host.tp.dir.path());
  EXPECT_EQ(runXmodemReceiver(host.ctx), XmodemEnd::Completed);
  EXPECT_EQ(sx.wait(seconds(30)), 0);
  // sx fills the last block with ^Z, and sends an empty file as the end marker alone.
  EXPECT_EQ(host.tp.dir.read("GOT.BIN"), data.empty() ? "" : paddedTo128(data, kEndOfFile));
}

// rx is started first, as a user would: its first NAK is waited for in poll(2), as
// the program waits. rx throws away its tty input just after that NAK and shows
// nothing on the line when it has done so; the half second after the NAK stands for
// the user who starts the send once rx is seen waiting.
void startedFirst(HostLine& host) {
  const auto until = std::chrono::steady_clock::now() + seconds(10);
  while (host.serial.waiting(Site{1}) == 0 && std::chrono::steady_clock::now() < until)
    host.waiter.waitForInput(Waiter::For::KeyboardOrSerial, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

TEST_P(LrzszTest, RxReceivesFromTheSender) {
  const std::string data = fileOfSize(GetParam());
  HostLine host(pty.slave());
  host.tp.dir.write("SEND.BIN", data);
  host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
  PeerProcess rx(pty.master(), {"rx", "-q", "got.bin"}, host.tp.dir.path());
  startedFirst(host);
  // rx now and then exits before its ACK of the end marker has left the pty: once it
  // has gone, the user gives up waiting with Alt-T.
  host.keyboard.next = [&, pressed = false]() mutable -> std::optional<PcKey> {
    if (pressed || !rx.wait(seconds(0))) return std::nullopt;
    pressed = true;
    return PcKey::extended(scan::kAltT);
  };
  const XmodemEnd end = runXmodemSender(host.ctx);
  EXPECT_EQ(rx.wait(seconds(30)), 0) << rx.errors();
  std::string expected = data;
  expected.resize(data.empty() ? 128 : paddedTo128(data, '\0').size(), '\0');
  EXPECT_EQ(host.tp.dir.read("got.bin"), expected);
  if (end != XmodemEnd::Completed) {
    EXPECT_EQ(end, XmodemEnd::CancelledByTransmitter);
    const std::string screen = host.tp.screenText();
    EXPECT_LT(screen.find("***Sending End Marker "), screen.find("***Cancelled by Transmitter"))
        << screen;
  }
}

// -1 stands for every byte value, twice over.
INSTANTIATE_TEST_SUITE_P(Sizes, LrzszTest, ::testing::Values(0, 1, 127, 128, 129, 300, 100000, -1));

class LrzszCancelTest : public LrzszTest {};

TEST_F(LrzszCancelTest, AltRStopsSxAtOnce) {
  HostLine host(pty.slave());
  host.tp.dir.write("out.bin", patterned(200000));
  host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
  host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
  bool pressed = false;
  host.keyboard.next = [&]() -> std::optional<PcKey> {
    if (pressed || host.tp.screenText().find("Received Block # 20 ") == std::string::npos)
      return std::nullopt;
    pressed = true;
    return PcKey::extended(scan::kAltR);
  };
  PeerProcess sx(pty.master(), {"sx", "-q", "out.bin"}, host.tp.dir.path());
  EXPECT_EQ(runXmodemReceiver(host.ctx), XmodemEnd::CancelledByReceiver);
  // sx gives up on the CANs; on its own it would wait out its retries for minutes.
  std::optional<int> status = sx.wait(seconds(20));
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_EQ(host.tp.dir.read("GOT.BIN").size() % 128, 0u);
}

TEST_F(LrzszCancelTest, AltTStopsRxAtOnce) {
  HostLine host(pty.slave());
  host.tp.dir.write("SEND.BIN", patterned(200000));
  host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
  bool pressed = false;
  host.keyboard.next = [&]() -> std::optional<PcKey> {
    if (pressed || host.tp.screenText().find("Sending Block # 20 ") == std::string::npos)
      return std::nullopt;
    pressed = true;
    return PcKey::extended(scan::kAltT);
  };
  PeerProcess rx(pty.master(), {"rx", "-q", "got.bin"}, host.tp.dir.path());
  startedFirst(host);
  EXPECT_EQ(runXmodemSender(host.ctx), XmodemEnd::CancelledByTransmitter);
  std::optional<int> status = rx.wait(seconds(20));
  ASSERT_TRUE(status.has_value()) << rx.errors();
  EXPECT_NE(*status, 0);
}

// lrzsz flushes its tty as it exits: on a pty, what it wrote last is lost when the program
// has not read it by then. For tests of what the peer sends last, the peer runs on pipes
// behind a relay (with the relay's own arguments first), so that all of it arrives.
std::vector<std::string> onPipes(std::vector<std::string> relayArgs,
                                 const std::vector<std::string>& command) {
  relayArgs.insert(relayArgs.begin(),
                   {"python3", std::string(MERIDOX_SOURCE_DIR) + "/tests/transfer/pipe_peer.py"});
  relayArgs.emplace_back("--");
  relayArgs.insert(relayArgs.end(), command.begin(), command.end());
  return relayArgs;
}

// One ACK lost on the way to sx: the receiver's timeout NAK has sx send that block again.
// The receiver acknowledges the repeat and waits for the next block without a new NAK,
// so sx sends every later block once: one repeat on the screen. (A NAK after that ACK
// would reach sx as the answer to the next block, which then comes twice, and so on:
// on a line slow enough that the two copies come in separate reads, a run of repeats.)
class LrzszLostAnswerTest : public LrzszTest {};

TEST_F(LrzszLostAnswerTest, ALostAckCostsSxOneRepeat) {
  const std::string data = patterned(12 * 128);
  HostLine host(pty.slave());
  host.tp.dir.write("out.bin", data);
  host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
  host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
  // What the receiver sends: NAK, then the ACKs of blocks 1 to 4, then block 5's, which
  // is lost; a line of 0.1 ms a byte.
  PeerProcess sx(pty.master(),
                 onPipes({"--byte-ms", "0.1", "--drop-to-peer", "5"}, {"sx", "-q", "out.bin"}),
                 host.tp.dir.path());
  EXPECT_EQ(runXmodemReceiver(host.ctx), XmodemEnd::Completed);
  EXPECT_EQ(sx.wait(seconds(30)), 0);
  EXPECT_EQ(host.tp.dir.read("GOT.BIN"), data);
  const std::string screen = host.tp.screenText();
  const size_t repeat = screen.find("**Requesting Next Block");
  ASSERT_NE(repeat, std::string::npos) << screen;
  EXPECT_EQ(screen.find("**Requesting Next Block", repeat + 1), std::string::npos) << screen;
  EXPECT_NE(screen.find("Received Block # 12 - verified"), std::string::npos) << screen;
}

// An interrupted sx or rx sends its run of CANs (and backspaces after them), often right
// behind the block it was sending: the program's side ends at once with the text of a
// cancel by the far end, not after its timeouts.
TEST_F(LrzszCancelTest, AnInterruptedSxEndsTheReceiptAtOnce) {
  HostLine host(pty.slave());
  host.tp.dir.write("out.bin", patterned(200000));
  host.tp.dir.write("GOT.BIN", "the old file");
  host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
  host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
  PeerProcess sx(pty.master(), onPipes({}, {"sx", "-q", "out.bin"}), host.tp.dir.path());
  host.keyboard.next = [&, done = false]() mutable -> std::optional<PcKey> {
    if (!done && host.tp.screenText().find("Received Block # 20 ") != std::string::npos) {
      sx.interrupt();
      done = true;
    }
    return std::nullopt;
  };
  EXPECT_EQ(runXmodemReceiver(host.ctx), XmodemEnd::CancelledByTransmitter);
  const std::string screen = host.tp.screenText();
  EXPECT_NE(screen.find("***Cancelled by Transmitter"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("***Timeout"), std::string::npos) << screen;
  // The old file stays; the verified blocks are kept beside it.
  EXPECT_EQ(host.tp.dir.read("GOT.BIN"), "the old file");
  const std::string got = host.tp.dir.read("GOT.$$$");
  EXPECT_GE(got.size(), 20u * 128);
  EXPECT_EQ(got, patterned(200000).substr(0, got.size()));
  EXPECT_TRUE(sx.wait(seconds(10)).has_value());
}

TEST_F(LrzszCancelTest, AnInterruptedRxEndsTheSendAtOnce) {
  HostLine host(pty.slave());
  host.tp.dir.write("SEND.BIN", patterned(200000));
  host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
  PeerProcess rx(pty.master(), onPipes({}, {"rx", "-q", "got.bin"}), host.tp.dir.path());
  startedFirst(host);
  host.keyboard.next = [&, done = false]() mutable -> std::optional<PcKey> {
    if (!done && host.tp.screenText().find("Sending Block # 20 ") != std::string::npos) {
      rx.interrupt();
      done = true;
    }
    return std::nullopt;
  };
  EXPECT_EQ(runXmodemSender(host.ctx), XmodemEnd::CancelledByReceiver);
  const std::string screen = host.tp.screenText();
  EXPECT_NE(screen.find("***Cancelled by Receiver"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("***Re-sending block..."), std::string::npos) << screen;
  EXPECT_TRUE(rx.wait(seconds(10)).has_value());
}

// The side started second begins at once: the receiver with its first NAK, which sx,
// waiting since a second before, answers with block 1; the sender with the NAK that rx
// sent before the send began, block 1 going before the sender has waited at all.
class LrzszStartTest : public LrzszTest {
 protected:
  // The screen at the program's first look at the keyboard (it looks in every wait).
  void watchFirstLook(HostLine& host) {
    host.keyboard.next = [this, &host]() -> std::optional<PcKey> {
      if (!firstLook_) firstLook_ = host.tp.screenText();
      return std::nullopt;
    };
  }
  std::optional<std::string> firstLook_;
};

TEST_F(LrzszStartTest, TheReceiverStartedAfterSxBeginsAtOnce) {
  HostLine host(pty.slave());
  host.tp.dir.write("out.bin", patterned(1000));
  host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
  host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
  PeerProcess sx(pty.master(), {"sx", "-q", "out.bin"}, host.tp.dir.path());
  // The receiver is started a second after sx: the case under test, not a wait.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(runXmodemReceiver(host.ctx), XmodemEnd::Completed);
  EXPECT_EQ(sx.wait(seconds(30)), 0);
  // The first NAK was answered: block 1 came whole at the first asking.
  const std::string screen = host.tp.screenText();
  const size_t first = screen.find("Received Block # 1 - verified");
  const size_t holding = screen.find("***Holding for Start...");
  ASSERT_NE(first, std::string::npos) << screen;
  ASSERT_LT(holding, first) << screen;
  EXPECT_EQ(screen.substr(holding + 3, first - holding - 3).find("**"), std::string::npos)
      << screen;
  EXPECT_EQ(host.tp.dir.read("GOT.BIN").substr(0, 1000), patterned(1000));
}

TEST_F(LrzszStartTest, TheSenderStartedAfterRxBeginsAtOnce) {
  HostLine host(pty.slave());
  host.tp.dir.write("SEND.BIN", patterned(3000));
  host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
  PeerProcess rx(pty.master(), onPipes({}, {"rx", "-q", "got.bin"}), host.tp.dir.path());
  startedFirst(host);
  watchFirstLook(host);
  EXPECT_EQ(runXmodemSender(host.ctx), XmodemEnd::Completed);
  EXPECT_EQ(rx.wait(seconds(30)), 0);
  ASSERT_TRUE(firstLook_.has_value());
  EXPECT_NE(firstLook_->find("Sending Block # 1"), std::string::npos) << *firstLook_;
}

// Past the 16 bits of a block count (65,536 blocks, 8 MiB) with sx. (The send direction
// past 65,536 blocks is shown against the scripted receiver; with rx it would take over
// a minute, at the sender's turnaround of a millisecond a block.)
class LrzszLargeTest : public LrzszTest {};

TEST_F(LrzszLargeTest, EightMebibytesFromSx) {
  const std::string data = patterned(8 * 1024 * 1024 + 300);
  HostLine host(pty.slave());
  host.tp.dir.write("out.bin", data);
  host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
  host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
  PeerProcess sx(pty.master(), {"sx", "-q", "out.bin"}, host.tp.dir.path());
  EXPECT_EQ(runXmodemReceiver(host.ctx), XmodemEnd::Completed);
  EXPECT_EQ(sx.wait(seconds(30)), 0);
  EXPECT_TRUE(host.tp.dir.read("GOT.BIN") == paddedTo128(data, kEndOfFile));
  EXPECT_NE(host.tp.screenText().find("Received Block # 65539 - verified"), std::string::npos);
}

}  // namespace
}  // namespace meridox::test
