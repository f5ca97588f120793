// lrzsz's sz on the far end of a real pty while the program sits in its terminal loop:
// the start sz sends begins a receipt by itself, the file arrives, and the terminal
// goes on; Alt-R cancels such a receipt and sz stops; with the watch off, sz's start
// is text on the screen and nothing answers it.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "core/driver/terminal_loop.h"
#include "lrzsz_fixture.h"
#include "platform/scan_codes.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

using std::chrono::seconds;

// Thrown by the keyboard to end the terminal loop once the test has seen enough.
struct Seen {};

class SzIntoTheTerminal : public LrzszOnPty {
 protected:
  bool shows(HostLine& host, const std::string& text) {
    return host.tp.screenText().find(text) != std::string::npos;
  }
  // The far end's file, in a directory of its own.
  std::filesystem::path farFile(HostLine& host, const std::string& bytes) {
    const std::filesystem::path far = host.tp.dir.path() / "far";
    std::filesystem::create_directories(far);
    std::ofstream(far / "src.bin", std::ios::binary) << bytes;
    return far;
  }
  // Runs the terminal until sz has ended and the remote's prompt ("back$ ", written
  // every half second from then on) is on the screen, no receipt running; keys from
  // `key` meanwhile. Gives sz's exit status.
  std::optional<int> runTerminal(HostLine& host, PeerProcess& sz,
                                 std::function<std::optional<PcKey>()> key = nullptr) {
    std::optional<int> status;
    std::atomic<bool> ended = false;
    std::atomic<bool> stop = false;
    std::thread remote([&] {
      status = sz.wait(seconds(60));
      ended = true;
      const std::string prompt = "\r\nback$ ";
      while (!stop) {
        EXPECT_EQ(::write(pty.master(), prompt.data(), prompt.size()),
                  static_cast<ssize_t>(prompt.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    });
    host.keyboard.next = [&]() -> std::optional<PcKey> {
      if (ended && !host.tp.state.modes.captureOn && shows(host, "back$ ")) throw Seen{};
      return key ? key() : std::nullopt;
    };
    try {
      (void)runTerminalLoop(host.ctx, Next::LoopTop);
      ADD_FAILURE() << "the terminal loop ended";
    } catch (const Seen&) {
    }
    stop = true;
    remote.join();
    host.keyboard.next = nullptr;
    return status;
  }
};

TEST_F(SzIntoTheTerminal, TheFileArrivesAndTheTerminalGoesOn) {
  HostLine host(pty.slave());
  host.tp.state.settings.lineDataBits = "8";
  const std::string data = patterned(300000);
  PeerProcess sz(pty.master(), {"sz", "src.bin"}, farFile(host, data));
  const std::optional<int> status = runTerminal(host, sz);
  EXPECT_EQ(status, 0) << sz.errors();
  EXPECT_TRUE(host.tp.dir.read("SRC.BIN") == data);
  EXPECT_FALSE(host.tp.dir.exists("SRC.$$$"));
  EXPECT_TRUE(shows(host, "***Transfer Complete")) << host.tp.screenText();
  EXPECT_TRUE(shows(host, "===RECEIPT OF FILE B:SRC.BIN TERMINATED===")) << host.tp.screenText();
  EXPECT_FALSE(shows(host, "B00")) << host.tp.screenText();
}

// (sz holds the pty's master here, and its flush as it ends throws away what the line
// had not yet read, cutting a frame: what is left of that frame shows as text. On the
// remote's own tty sz drains its output first: tests/e2e/zmodem_start_test.py.)
TEST_F(SzIntoTheTerminal, AltRCancelsTheReceiptAndSzStops) {
  HostLine host(pty.slave());
  host.tp.state.settings.lineDataBits = "8";
  const std::string data = patterned(8 << 20);
  PeerProcess sz(pty.master(), {"sz", "src.bin"}, farFile(host, data));
  bool pressed = false;
  // Seen while the receipt still ran: what is left of a cut frame may hold a form feed.
  bool cancelShown = false;
  const std::optional<int> status = runTerminal(host, sz, [&]() -> std::optional<PcKey> {
    cancelShown = cancelShown || (pressed && shows(host, "***Cancelled by Receiver"));
    if (pressed || !host.tp.dir.exists("SRC.$$$") || host.tp.dir.read("SRC.$$$").size() < 1)
      return std::nullopt;
    pressed = true;
    return PcKey::extended(scan::kAltR);
  });
  ASSERT_TRUE(status.has_value()) << "sz did not stop";
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(cancelShown) << host.tp.screenText();
  EXPECT_FALSE(host.tp.dir.exists("SRC.BIN"));
  EXPECT_LT(host.tp.dir.read("SRC.$$$").size(), data.size());
}

TEST_F(SzIntoTheTerminal, WithTheWatchOffNothingAnswersSz) {
  HostLine host(pty.slave());
  host.tp.state.settings.lineDataBits = "8";
  host.tp.state.start.zmodemStart = false;
  // sz would wait long for an answer: it is stopped after 5 s.
  PeerProcess sz(pty.master(), {"timeout", "5", "sz", "-q", "src.bin"}, farFile(host, "data"));
  (void)runTerminal(host, sz);
  EXPECT_TRUE(shows(host, "B00000000000000")) << host.tp.screenText();
  EXPECT_FALSE(shows(host, "ZMODEM"));
  EXPECT_FALSE(host.tp.dir.exists("SRC.BIN"));
  EXPECT_FALSE(host.tp.dir.exists("SRC.$$$"));
}

}  // namespace
}  // namespace meridox::test
