// A tty that vanishes in the middle of an XMODEM transfer (a USB adapter pulled out),
// played on a real pty: lrzsz on the far end is killed and the master closed. Both
// sides stop at once instead of waiting out their retries, and the news of the lost
// line stays for the terminal to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host_line.h"
#include "lrzsz_fixture.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

class XmodemLostLineTest : public LrzszOnPty {
 protected:
  // Once the screen shows block 20 or a later one under `label` ("Sending Block # "),
  // the far end goes: the peer and the pty's master. The keys are looked at only now
  // and then, so the block's own line may have scrolled away by then.
  void pullAt(HostLine& host, PeerProcess& peer, std::string label) {
    host.keyboard.next = [this, &host, &peer, label]() -> std::optional<PcKey> {
      if (pty.master() >= 0 && highestBlock(host.tp.screenText(), label) >= 20) {
        peer.kill();
        pty.closeMaster();
      }
      return std::nullopt;
    };
  }

  static long highestBlock(const std::string& screen, const std::string& label) {
    long highest = -1;
    for (size_t at = screen.find(label); at != std::string::npos; at = screen.find(label, at + 1)) {
      highest = std::max(highest, std::strtol(screen.c_str() + at + label.size(), nullptr, 10));
    }
    return highest;
  }
};

TEST_F(XmodemLostLineTest, TheSendEndsAtOnce) {
  HostLine host(pty.slave());
  host.tp.dir.write("SEND.BIN", patterned(200000));
  host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
  PeerProcess rx(pty.master(), {"rx", "-q", "got.bin"}, host.tp.dir.path());
  pullAt(host, rx, "Sending Block # ");
  EXPECT_EQ(runXmodemSender(host.ctx), XmodemEnd::CancelledByReceiver);
  const std::string screen = host.tp.screenText();
  EXPECT_NE(screen.find("***Cancelled by Receiver"), std::string::npos) << screen;
  // Nothing is sent again once the line has gone (before it, rx's flush of its input
  // may now and then cost a block a second sending on a busy machine).
  const size_t last = screen.rfind("Sending Block #");
  ASSERT_NE(last, std::string::npos) << screen;
  EXPECT_EQ(screen.find("***Re-sending block...", last), std::string::npos) << screen;
  EXPECT_EQ(host.serial.takeLineNews(), (LineNews{LineNews::Kind::Lost, {}}));
}

TEST_F(XmodemLostLineTest, TheReceiptEndsAtOnceAndKeepsTheVerifiedBlocks) {
  HostLine host(pty.slave());
  host.tp.dir.write("out.bin", patterned(200000));
  host.tp.dir.write("GOT.BIN", "old");
  host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
  host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
  PeerProcess sx(pty.master(), {"sx", "-q", "out.bin"}, host.tp.dir.path());
  pullAt(host, sx, "Received Block # ");
  EXPECT_EQ(runXmodemReceiver(host.ctx), XmodemEnd::CancelledByTransmitter);
  const std::string screen = host.tp.screenText();
  EXPECT_NE(screen.find("***Cancelled by Transmitter"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("***Timeout"), std::string::npos) << screen;
  EXPECT_NE(screen.find("***Received blocks kept in B:GOT.$$$"), std::string::npos) << screen;
  EXPECT_EQ(host.tp.dir.read("GOT.BIN"), "old");
  const std::string got = host.tp.dir.read("GOT.$$$");
  EXPECT_GE(got.size(), 20u * 128);
  EXPECT_EQ(got, patterned(200000).substr(0, got.size()));
  EXPECT_EQ(host.serial.takeLineNews(), (LineNews{LineNews::Kind::Lost, {}}));
}

}  // namespace
}  // namespace meridox::test
