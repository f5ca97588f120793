// XMODEM over the built-in modem: a telnet host on 127.0.0.1, started by the test,
// runs lrzsz's sx or rx behind it in binary mode; the program dials it and transfers.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/constants.h"
#include "host_line.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

using std::chrono::seconds;

class ModemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lrzszPresent()); }

  // Starts the host with the command behind it and dials it; false when either fails.
  bool callHost(const std::vector<std::string>& command) {
    std::vector<std::string> argv = {
        "python3", std::string(MERIDOX_SOURCE_DIR) + "/tests/transfer/telnet_host.py",
        "--port-file", "host.port", "--"};
    argv.insert(argv.end(), command.begin(), command.end());
    nullFd_ = ::open("/dev/null", O_RDWR);
    peer_ = std::make_unique<PeerProcess>(nullFd_, argv, host.tp.dir.path());
    const std::filesystem::path portFile = host.tp.dir.path() / "host.port";
    for (int i = 0; i < 500 && !std::filesystem::exists(portFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!std::filesystem::exists(portFile)) return false;
    host.serial.write("ATDT 127.0.0.1:" + host.tp.dir.read("host.port") + "\r", Site{1});
    std::string heard;
    auto until = std::chrono::steady_clock::now() + seconds(10);
    while (heard.find("CONNECT") == std::string::npos && std::chrono::steady_clock::now() < until) {
      host.waiter.waitForInput(Waiter::For::KeyboardOrSerial, 200);
      if (int n = host.serial.waiting(Site{1})) heard += host.serial.read(n, Site{1});
    }
    return heard.find("CONNECT") != std::string::npos;
  }

  void TearDown() override {
    peer_.reset();
    if (nullFd_ >= 0) ::close(nullFd_);
  }

  HostLine host{"modem"};
  std::unique_ptr<PeerProcess> peer_;
  int nullFd_ = -1;
};

// What a telnet link must pass untouched in binary mode: every byte value, and the
// sequences that mean something to telnet or to a line discipline (IAC and commands
// after it, CR followed by NUL or LF, a lone CR at the end of a block).
std::string telnetData() {
  std::string data = patterned(20000);
  for (int i = 0; i < 256; ++i) data += static_cast<char>(i);
  using namespace std::string_literals;
  const std::string hard = "\r\0\r\n\xff\xff\xff\xfb\x00\xff\xfd\x01\xff\xf0\xff\xfa\x18\r"s;
  for (int i = 0; i < 40; ++i) data += hard;
  data.resize((data.size() / 128 + 1) * 128 - 1, 'x');
  return data + "\r";
}

TEST_F(ModemTest, SxBehindATelnetHostSendsToTheReceiver) {
  const std::string data = telnetData();
  host.tp.dir.write("out.bin", data);
  host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
  host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
  ASSERT_TRUE(callHost({"sx", "-q", "out.bin"}));
  EXPECT_EQ(runXmodemReceiver(host.ctx), XmodemEnd::Completed);
  EXPECT_EQ(peer_->wait(seconds(30)), 0);
  EXPECT_EQ(host.tp.dir.read("GOT.BIN"), paddedTo128(data, kEndOfFile));
}

TEST_F(ModemTest, RxBehindATelnetHostReceivesFromTheSender) {
  const std::string data = telnetData();
  host.tp.dir.write("SEND.BIN", data);
  host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
  ASSERT_TRUE(callHost({"rx", "-q", "got.bin"}));
  // rx's ACK of the end marker is sometimes lost as it exits: once the host has hung
  // up, the user gives up waiting with Alt-T.
  host.keyboard.next = [&, pressed = false]() mutable -> std::optional<PcKey> {
    if (pressed || !peer_->wait(seconds(0))) return std::nullopt;
    pressed = true;
    return PcKey::extended(scan::kAltT);
  };
  const XmodemEnd end = runXmodemSender(host.ctx);
  EXPECT_EQ(peer_->wait(seconds(30)), 0);
  EXPECT_EQ(host.tp.dir.read("got.bin"), paddedTo128(data, '\0'));
  if (end != XmodemEnd::Completed) {
    const std::string screen = host.tp.screenText();
    EXPECT_LT(screen.find("***Sending End Marker "), screen.find("***Cancelled by Transmitter"))
        << screen;
  }
}

// The receiver ends at the end marker without answering it and the host closes the
// call: every block was acknowledged, so the sender says the end went unconfirmed, and
// it says so at once, on the modem's NO CARRIER, not after 13 end markers.
TEST_F(ModemTest, AReceiverThatHangsUpAtTheEndMarkerEndsTheSendAtOnce) {
  host.tp.dir.write("SEND.BIN", patterned(3000));
  host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
  ASSERT_TRUE(callHost(
      {"python3", std::string(MERIDOX_SOURCE_DIR) + "/tests/transfer/hang_up_receiver.py"}));
  EXPECT_EQ(runXmodemSender(host.ctx), XmodemEnd::EndNotAcknowledged);
  const std::string screen = host.tp.screenText();
  // One end marker: each one sent again is shown again.
  const std::string marker = "***Sending End Marker ";
  const size_t first = screen.find(marker);
  EXPECT_NE(first, std::string::npos) << screen;
  EXPECT_EQ(screen.find(marker, first + 1), std::string::npos) << screen;
  EXPECT_NE(screen.find("***End marker not acknowledged: the receiver may have the whole file"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("***Cancelled"), std::string::npos) << screen;
  EXPECT_EQ(peer_->wait(seconds(10)), 0);
}

}  // namespace
}  // namespace meridox::test
