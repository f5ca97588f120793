// sx stopped in the middle of a transfer through a slow relay, and continued: the
// receiver's NAKs pile up meanwhile, and sx answers each of them with the block again,
// so that several copies of a block come back to back, often in one read.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "core/constants.h"
#include "host_line.h"
#include "lrzsz_fixture.h"
#include "transfer/xmodem_receive.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

using std::chrono::seconds;

// The stall, and how many times the transfer is run with it.
struct StallCase {
  int stallSeconds;
  int runs;
};

class SxStallTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(SxStallTest, TheReceiverKeepsItsPlaceAfterTheSenderStalls) {
  ASSERT_TRUE(lrzszPresent()) << "lrzsz is not installed (tools/install-deps.sh)";
  const std::string data = patterned(60000);
  for (int run = 0; run < GetParam().runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    Pty pty;
    ASSERT_FALSE(pty.slave().empty());
    makeBlocking(pty.master());
    HostLine host(pty.slave());
    host.tp.dir.write("out.bin", data);
    host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
    host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
    const std::filesystem::path pidFile = host.tp.dir.path() / "sx.pid";
    PeerProcess relay(
        pty.master(),
        {"python3", std::string(MERIDOX_SOURCE_DIR) + "/tests/transfer/noisy_line.py", "--rate",
         "6000", "--pid-file", pidFile.string(), "--", "sx", "-q", "out.bin"},
        host.tp.dir.path());
    std::thread resume;
    host.keyboard.next = [&]() -> std::optional<PcKey> {
      if (!resume.joinable() &&
          host.tp.screenText().find("Received Block # 3 ") != std::string::npos) {
        pid_t sx = 0;
        std::ifstream(pidFile) >> sx;
        if (sx > 0 && ::kill(sx, SIGSTOP) == 0) {
          resume = std::thread([sx, stall = GetParam().stallSeconds] {
            std::this_thread::sleep_for(seconds(stall));
            ::kill(sx, SIGCONT);
          });
        }
      }
      return std::nullopt;
    };
    const XmodemEnd end = runXmodemReceiver(host.ctx);
    ASSERT_TRUE(resume.joinable()) << "sx was never stopped";
    resume.join();
    EXPECT_EQ(end, XmodemEnd::Completed) << host.tp.screenText();
    EXPECT_EQ(relay.wait(seconds(30)), 0) << relay.errors();
    EXPECT_TRUE(host.tp.dir.read("GOT.BIN") == paddedTo128(data, kEndOfFile));
  }
}

// The stall of a user who looks away: long enough for two NAKs of the start wait.
INSTANTIATE_TEST_SUITE_P(Stalls, SxStallTest, ::testing::Values(StallCase{20, 1}));

}  // namespace
}  // namespace meridox::test
