// XMODEM-CRC and XMODEM-1K against lrzsz on the far end of a real pty: sx and sx -k
// sending to the receiver asking with C (and sx -k to one asking with NAK), rx -c and
// rx receiving from the sender in its 1K mode and in its CRC mode; the same with
// Debian's python3-xmodem in its CRC and 1K modes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/constants.h"
#include "host_line.h"
#include "lrzsz_fixture.h"
#include "transfer/xmodem_block.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

using std::chrono::seconds;

// -1 stands for every byte value, twice over.
std::string fileOfSize(int size) {
  if (size >= 0) return patterned(static_cast<size_t>(size));
  std::string all;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

// Debian's python3-xmodem on the far end instead, through a small driver.
std::vector<std::string> pyPeer(std::vector<std::string> args) {
  args.insert(args.begin(), {"/usr/bin/python3", std::string(MERIDOX_SOURCE_DIR) +
                                                     "/tests/transfer/xmodem_py_peer.py"});
  return args;
}

const std::vector<int> kSizes = {0, 1, 127, 128, 129, 1024, 1025, 100000, -1};

struct ReceiveCase {
  const char* receiveMode;
  std::vector<std::string> sx;
};

class CrcFromSx : public LrzszOnPty {};

TEST_P(CrcFromSx, FilesOfEverySizeArriveWhole) {
  const std::vector<ReceiveCase> cases = {
      {"C", {"sx", "-q", "-k", "out.bin"}},         {"C", {"sx", "-q", "out.bin"}},
      {"X", {"sx", "-q", "-k", "out.bin"}},         {"C", pyPeer({"send", "xmodem1k", "out.bin"})},
      {"C", pyPeer({"send", "xmodem", "out.bin"})}, {"X", pyPeer({"send", "xmodem1k", "out.bin"})},
  };
  const std::string data = fileOfSize(GetParam());
  for (const ReceiveCase& c : cases) {
    SCOPED_TRACE(std::string(c.receiveMode) + " " + c.sx[1] + " " + c.sx[2]);
    Pty line;
    makeBlocking(line.master());
    HostLine host(line.slave());
    host.tp.dir.write("out.bin", data);
    host.tp.state.modes.receiveMode = receiveModeOf(c.receiveMode);
    host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
    PeerProcess sx(line.master(), c.sx, host.tp.dir.path());
    EXPECT_EQ(runXmodemReceiver(host.ctx), XmodemEnd::Completed);
    EXPECT_EQ(sx.wait(seconds(30)), 0) << sx.errors();
    // sx fills the last block (small or large) with ^Z, and sends an empty file as the
    // end marker alone.
    const std::string got = host.tp.dir.read("GOT.BIN");
    EXPECT_EQ(got.size() % 128, 0u);
    EXPECT_LT(got.size(), data.size() + 1024);
    EXPECT_TRUE(got.substr(0, data.size()) == data);
    EXPECT_EQ(got.find_first_not_of(kEndOfFile, data.size()), std::string::npos);
    if (data.empty()) {
      EXPECT_EQ(got, "");
    }
    const std::string screen = host.tp.screenText();
    EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrcFromSx, ::testing::ValuesIn(kSizes));

// rx is started first and its first request waited for, as a user would start the send
// once rx is seen waiting (see xmodem_lrzsz_test.cpp).
void startedFirst(HostLine& host) {
  const auto until = std::chrono::steady_clock::now() + seconds(10);
  while (host.serial.waiting(Site{1}) == 0 && std::chrono::steady_clock::now() < until)
    host.waiter.waitForInput(Waiter::For::KeyboardOrSerial, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

struct SendCase {
  const char* transmitMode;
  std::vector<std::string> rx;
};

class CrcToRx : public LrzszOnPty {};

TEST_P(CrcToRx, FilesOfEverySizeArriveWhole) {
  const std::vector<SendCase> cases = {
      {"K", {"rx", "-q", "-c", "got.bin"}},           {"K", {"rx", "-q", "got.bin"}},
      {"X", {"rx", "-q", "-c", "got.bin"}},           {"K", pyPeer({"recv", "crc", "got.bin"})},
      {"K", pyPeer({"recv", "checksum", "got.bin"})}, {"X", pyPeer({"recv", "crc", "got.bin"})},
  };
  const std::string data = fileOfSize(GetParam());
  for (const SendCase& c : cases) {
    SCOPED_TRACE(std::string(c.transmitMode) + " " + c.rx[1] + " " + c.rx[2]);
    Pty line;
    makeBlocking(line.master());
    HostLine host(line.slave());
    host.tp.dir.write("SEND.BIN", data);
    host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
    host.tp.state.modes.transmitMode = transmitModeOf(c.transmitMode);
    PeerProcess rx(line.master(), c.rx, host.tp.dir.path());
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
    // rx keeps the blocks whole: the file, then the zero filling of its last block.
    size_t blocks = 0;
    for (int64_t left = static_cast<int64_t>(data.size()); left > 0;) {
      const size_t size = xmodemBlockSize(left, std::string(c.transmitMode) == "K");
      left -= static_cast<int64_t>(size);
      blocks += size;
    }
    std::string expected = data;
    expected.resize(data.empty() ? 128 : blocks, '\0');
    EXPECT_TRUE(host.tp.dir.read("got.bin") == expected);
    EXPECT_TRUE(end == XmodemEnd::Completed || end == XmodemEnd::CancelledByTransmitter);
    // A block sent again now and then is rx's doing (it throws away its input after
    // each answer, and a busy machine makes the sender's turnaround look short to it);
    // a block of the wrong kind would be refused every time, and the file above would
    // not arrive.
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrcToRx, ::testing::ValuesIn(kSizes));

}  // namespace
}  // namespace meridox::test
