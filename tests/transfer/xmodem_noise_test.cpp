// XMODEM with lrzsz through a noisy line: tests/transfer/noisy_line.py relays between
// the program's pty and sx or rx, and replaces one byte in a thousand by another, both
// ways. The file still arrives byte for byte, up to the padding of the last block.
#include <gtest/gtest.h>

#include <random>
#include <regex>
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

std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(rng() & 0xFF);
  return data;
}

// The relay with the peer command behind it, corrupting one byte in a thousand.
std::vector<std::string> throughNoise(int seed, std::vector<std::string> peer) {
  std::vector<std::string> argv = {
      "python3",   std::string(MERIDOX_SOURCE_DIR) + "/tests/transfer/noisy_line.py",
      "--corrupt", "0.001",
      "--seed",    std::to_string(seed),
      "--"};
  argv.insert(argv.end(), peer.begin(), peer.end());
  return argv;
}

// How many bytes the relay corrupted, from the line it ends with.
int corrupted(const PeerProcess& relay) {
  std::smatch m;
  const std::string said = relay.errors();
  if (!std::regex_search(said, m, std::regex(R"((\d+) corrupted)"))) return -1;
  return std::stoi(m[1]);
}

class NoisyLineTest : public LrzszOnPty {};

TEST_P(NoisyLineTest, SxSendsToTheReceiver) {
  const std::string data = randomBytes(64 * 1024 + 100, static_cast<unsigned>(GetParam()));
  HostLine host(pty.slave());
  host.tp.dir.write("out.bin", data);
  host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
  host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
  PeerProcess relay(pty.master(), throughNoise(GetParam(), {"sx", "-q", "out.bin"}),
                    host.tp.dir.path());
  EXPECT_EQ(runXmodemReceiver(host.ctx), XmodemEnd::Completed);
  EXPECT_EQ(relay.wait(seconds(30)), 0) << relay.errors();
  EXPECT_EQ(host.tp.dir.read("GOT.BIN"), paddedTo128(data, kEndOfFile));
  EXPECT_GT(corrupted(relay), 0) << relay.errors();
}

// rx waits for a second of quiet before it asks for a damaged block again: a smaller
// file keeps the run short.
TEST_P(NoisyLineTest, RxReceivesFromTheSender) {
  const std::string data = randomBytes(32 * 1024 + 100, static_cast<unsigned>(GetParam()));
  HostLine host(pty.slave());
  host.tp.dir.write("SEND.BIN", data);
  host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
  PeerProcess relay(pty.master(), throughNoise(GetParam(), {"rx", "-q", "got.bin"}),
                    host.tp.dir.path());
  // rx's ACK of the end marker may be lost as it exits (it flushes its line): once it
  // has gone, the user gives up waiting with Alt-T.
  host.keyboard.next = [&, pressed = false]() mutable -> std::optional<PcKey> {
    if (pressed || !relay.wait(seconds(0))) return std::nullopt;
    pressed = true;
    return PcKey::extended(scan::kAltT);
  };
  const XmodemEnd end = runXmodemSender(host.ctx);
  EXPECT_EQ(relay.wait(seconds(60)), 0) << relay.errors();
  std::string expected = data;
  expected.resize(paddedTo128(data, '\0').size(), '\0');
  EXPECT_EQ(host.tp.dir.read("got.bin"), expected);
  EXPECT_GT(corrupted(relay), 0) << relay.errors();
  if (end != XmodemEnd::Completed) {
    EXPECT_EQ(end, XmodemEnd::CancelledByTransmitter);
    const std::string screen = host.tp.screenText();
    EXPECT_LT(screen.find("***Sending End Marker "), screen.find("***Cancelled by Transmitter"))
        << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, NoisyLineTest, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace meridox::test
