// The ZMODEM sender to lrzsz's rz on the far end of a real pty: files of the sizes that
// matter, every byte value, every control byte escaped (rz -e), a partial file taken up
// where it ends (rz -r), a line that corrupts bytes both ways, Alt-T in the middle.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "host_line.h"
#include "lrzsz_fixture.h"
#include "transfer/zmodem_send.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

using std::chrono::seconds;

const std::string kNoisyLine = std::string(MERIDOX_SOURCE_DIR) + "/tests/transfer/noisy_line.py";

std::string everyByteValue() {
  std::string all;
  for (int round = 0; round < 4; ++round)
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

std::string fileOfSize(int size) { return size < 0 ? everyByteValue() : patterned(size); }

// The far end's directory, where rz writes what it receives.
std::filesystem::path farEnd(HostLine& host) {
  const std::filesystem::path far = host.tp.dir.path() / "far";
  std::filesystem::create_directories(far);
  return far;
}

std::string farFile(HostLine& host, const std::string& name) {
  std::ifstream in(farEnd(host) / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The program's side holds SEND.BIN and is about to send it with ZMODEM.
void sending(HostLine& host, const std::string& data) {
  host.tp.dir.write("SEND.BIN", data);
  host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Input, Site{1});
  host.tp.state.transfer.transmitFileName = "B:SEND.BIN";
  host.tp.state.modes.transmitting = true;
  host.tp.state.modes.transmitMode = TransmitMode::Zmodem;
}

bool shows(HostLine& host, const std::string& text) {
  return host.tp.screenText().find(text) != std::string::npos;
}

class RzTest : public LrzszOnPty {};

TEST_P(RzTest, RzReceivesTheFileWhole) {
  const std::string data = fileOfSize(GetParam());
  HostLine host(pty.slave());
  sending(host, data);
  PeerProcess rz(pty.master(), {"rz", "-q"}, farEnd(host));
  EXPECT_EQ(runZmodemSender(host.ctx), ZmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(rz.wait(seconds(30)), 0) << rz.errors();
  EXPECT_TRUE(farFile(host, "send.bin") == data)
      << farFile(host, "send.bin").size() << " " << host.tp.screenText();
  EXPECT_EQ(host.tp.state.channels.transmit, nullptr);
  EXPECT_TRUE(shows(host, "Sending B:SEND.BIN, " + std::to_string(data.size()) + " bytes"))
      << host.tp.screenText();
  EXPECT_TRUE(shows(host, "***End of File - verified")) << host.tp.screenText();
  EXPECT_TRUE(shows(host, "***Transfer Complete")) << host.tp.screenText();
  EXPECT_FALSE(shows(host, "Repositioning")) << host.tp.screenText();
}

// -1 stands for every byte value, four times over.
INSTANTIATE_TEST_SUITE_P(Sizes, RzTest,
                         ::testing::Values(0, 1, 127, 128, 129, 1024, 1025, 1024 * 1024, -1));

// rz -e asks for every control byte escaped; the file's date goes with it.
TEST_F(RzTest, EveryControlByteEscapedWhenTheReceiverAsks) {
  const std::string data = everyByteValue() + patterned(100000);
  HostLine host(pty.slave());
  sending(host, data);
  const auto date = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(host.tp.dir.path() / "SEND.BIN", date);
  std::string written;
  PeerProcess rz(pty.master(), {"rz", "-q", "-e"}, farEnd(host));
  EXPECT_EQ(runZmodemSender(host.ctx), ZmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(rz.wait(seconds(30)), 0) << rz.errors();
  EXPECT_TRUE(farFile(host, "send.bin") == data);
  const auto arrived = std::filesystem::last_write_time(farEnd(host) / "send.bin");
  EXPECT_LT(std::chrono::abs(arrived - date), std::chrono::seconds(2));
}

// rz -r holds the first part of the file: it asks from where that ends (rounded down
// to a whole KiB, as rz does), and only the rest goes.
TEST_F(RzTest, APartialFileAtTheReceiverIsTakenUpWhereItEnds) {
  const std::string data = patterned(300000);
  HostLine host(pty.slave());
  sending(host, data);
  std::ofstream(farEnd(host) / "send.bin", std::ios::binary) << data.substr(0, 123456);
  PeerProcess rz(pty.master(), {"rz", "-q", "-r"}, farEnd(host));
  EXPECT_EQ(runZmodemSender(host.ctx), ZmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(rz.wait(seconds(30)), 0) << rz.errors();
  EXPECT_TRUE(farFile(host, "send.bin") == data) << farFile(host, "send.bin").size();
  const std::string screen = host.tp.screenText();
  std::smatch resumed;
  ASSERT_TRUE(std::regex_search(screen, resumed, std::regex("Resuming at ([0-9]+) bytes")))
      << screen;
  EXPECT_GT(std::stoi(resumed[1]), 100000);
  EXPECT_LE(std::stoi(resumed[1]), 123456);
}

// Plain rz will not overwrite a file it has: it skips it, and both sides end.
TEST_F(RzTest, AFileRzHasAlreadyIsSkipped) {
  HostLine host(pty.slave());
  sending(host, patterned(5000));
  std::ofstream(farEnd(host) / "send.bin", std::ios::binary) << "the far end's own";
  PeerProcess rz(pty.master(), {"rz", "-q"}, farEnd(host));
  EXPECT_EQ(runZmodemSender(host.ctx), ZmodemEnd::SkippedByReceiver) << host.tp.screenText();
  EXPECT_TRUE(rz.wait(seconds(30)).has_value()) << "rz did not end";
  EXPECT_EQ(farFile(host, "send.bin"), "the far end's own");
  EXPECT_TRUE(shows(host, "***Skipped by Receiver"));
}

// Through a relay that corrupts bytes both ways, the file arrives whole: the sender
// goes back to wherever rz asks.
TEST_F(RzTest, ANoisyLineCostsRepositioningsNotTheFile) {
  struct Case {
    const char* corrupt;
    size_t size;
  };
  for (const Case& c : {Case{"0.001", 200000}, Case{"0.01", 20000}}) {
    SCOPED_TRACE(c.corrupt);
    const std::string data = patterned(c.size);
    HostLine host(pty.slave());
    sending(host, data);
    PeerProcess relay(pty.master(),
                      {"python3", kNoisyLine, "--corrupt", c.corrupt, "--seed", "5", "--", "rz"},
                      farEnd(host));
    EXPECT_EQ(runZmodemSender(host.ctx), ZmodemEnd::Completed) << host.tp.screenText();
    EXPECT_EQ(relay.wait(seconds(60)), 0) << relay.errors();
    EXPECT_TRUE(farFile(host, "send.bin") == data) << farFile(host, "send.bin").size();
    EXPECT_TRUE(shows(host, "**Repositioning at")) << host.tp.screenText();
    // Wait for the relay's pty to be gone before the next case opens a line.
    relay.kill();
  }
}

// Alt-T in the middle: the receiver gets the cancel run and stops at once.
TEST_F(RzTest, AltTCancelsAndRzStops) {
  const std::string data = patterned(8 * 1024 * 1024);
  HostLine host(pty.slave());
  sending(host, data);
  PeerProcess rz(pty.master(), {"rz", "-q"}, farEnd(host));
  host.keyboard.next = [&, pressed = false]() mutable -> std::optional<PcKey> {
    std::error_code none;
    if (pressed || std::filesystem::file_size(farEnd(host) / "send.bin", none) < 200000 || none)
      return std::nullopt;
    pressed = true;
    return PcKey::extended(scan::kAltT);
  };
  EXPECT_EQ(runZmodemSender(host.ctx), ZmodemEnd::CancelledByTransmitter);
  std::optional<int> status = rz.wait(seconds(20));
  ASSERT_TRUE(status.has_value()) << "rz did not stop";
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(shows(host, "***Cancelled by Transmitter"));
  EXPECT_LT(farFile(host, "send.bin").size(), data.size());
  EXPECT_EQ(host.tp.state.channels.transmit, nullptr);
}

}  // namespace
}  // namespace meridox::test
