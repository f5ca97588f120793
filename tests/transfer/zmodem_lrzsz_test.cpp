// ZMODEM from lrzsz's sz on the far end of a real pty into the receiver: files of the
// sizes that matter, every byte value, a receipt cut off and taken up again.
#include <gtest/gtest.h>

#include <string>

#include "host_line.h"
#include "lrzsz_fixture.h"
#include "transfer/zmodem_receive.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

using std::chrono::seconds;

std::string everyByteValue() {
  std::string all;
  for (int round = 0; round < 4; ++round)
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

std::string fileOfSize(int size) { return size < 0 ? everyByteValue() : patterned(size); }

// The far end's files, in a directory of their own (the program's side matches names
// ignoring case, and would take the far end's file for the one of the same name).
std::filesystem::path farEnd(HostLine& host) {
  const std::filesystem::path far = host.tp.dir.path() / "far";
  std::filesystem::create_directories(far);
  return far;
}

void farFile(HostLine& host, const std::string& name, const std::string& bytes) {
  std::ofstream(farEnd(host) / name, std::ios::binary) << bytes;
}

void receivingInto(HostLine& host, const std::string& spec) {
  host.tp.state.modes.receiveMode = ReceiveMode::Zmodem;
  host.tp.state.transfer.receiveFileName = spec;
}

class SzTest : public LrzszOnPty {};

TEST_P(SzTest, SzSendsToTheReceiver) {
  const std::string data = fileOfSize(GetParam());
  HostLine host(pty.slave());
  farFile(host, "src.bin", data);
  receivingInto(host, "B:");
  PeerProcess sz(pty.master(), {"sz", "-q", "src.bin"}, farEnd(host));
  EXPECT_EQ(runZmodemReceiver(host.ctx), ZmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(sz.wait(seconds(30)), 0) << sz.errors();
  EXPECT_TRUE(host.tp.dir.read("SRC.BIN") == data)
      << host.tp.dir.read("SRC.BIN").size() << " " << host.tp.screenText();
  EXPECT_FALSE(host.tp.dir.exists("SRC.$$$"));
  EXPECT_EQ(host.tp.state.transfer.receiveFileName, "B:SRC.BIN");
  const std::string screen = host.tp.screenText();
  EXPECT_NE(screen.find("Receiving B:SRC.BIN," + std::string(" ") + std::to_string(data.size()) +
                        " bytes"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("***End of File - verified"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("CRC Error"), std::string::npos) << screen;
}

// -1 stands for every byte value, four times over.
INSTANTIATE_TEST_SUITE_P(Sizes, SzTest, ::testing::Values(0, 1, 1024, 1025, 1024 * 1024, -1));

// sz -e escapes every control byte, sz -8 sends subpackets of up to 8 KiB.
TEST_F(SzTest, EveryControlByteEscapedAndLongSubpackets) {
  for (const char* option : {"-e", "-8"}) {
    SCOPED_TRACE(option);
    const std::string data = everyByteValue() + patterned(100000);
    HostLine host(pty.slave());
    farFile(host, "src.bin", data);
    receivingInto(host, "B:");
    PeerProcess sz(pty.master(), {"sz", "-q", option, "src.bin"}, farEnd(host));
    EXPECT_EQ(runZmodemReceiver(host.ctx), ZmodemEnd::Completed) << host.tp.screenText();
    EXPECT_EQ(sz.wait(seconds(30)), 0) << sz.errors();
    EXPECT_TRUE(host.tp.dir.read("SRC.BIN") == data);
    EXPECT_EQ(host.tp.screenText().find("Error"), std::string::npos) << host.tp.screenText();
  }
}

TEST_F(SzTest, TwoFilesInOneBatch) {
  HostLine host(pty.slave());
  farFile(host, "a.txt", patterned(5000));
  farFile(host, "b.txt", patterned(7));
  receivingInto(host, "B:");
  PeerProcess sz(pty.master(), {"sz", "-q", "a.txt", "b.txt"}, farEnd(host));
  EXPECT_EQ(runZmodemReceiver(host.ctx), ZmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(sz.wait(seconds(30)), 0) << sz.errors();
  EXPECT_TRUE(host.tp.dir.read("A.TXT") == patterned(5000));
  EXPECT_TRUE(host.tp.dir.read("B.TXT") == patterned(7));
}

TEST_F(SzTest, AFileOfThisNameIsReplacedOnlyWhenComplete) {
  const std::string data = patterned(300000);
  HostLine host(pty.slave());
  farFile(host, "src.bin", data);
  host.tp.dir.write("SRC.BIN", "the old file");
  receivingInto(host, "B:");
  PeerProcess sz(pty.master(), {"sz", "-q", "src.bin"}, farEnd(host));
  bool sawOld = false;
  host.keyboard.next = [&]() -> std::optional<PcKey> {
    if (host.tp.screenText().find("Receiving B:SRC.BIN") != std::string::npos &&
        host.tp.screenText().find("***End of File") == std::string::npos)
      sawOld = sawOld || host.tp.dir.read("SRC.BIN") == "the old file";
    return std::nullopt;
  };
  EXPECT_EQ(runZmodemReceiver(host.ctx), ZmodemEnd::Completed);
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(host.tp.dir.read("SRC.BIN") == data);
}

// Alt-R in the middle: the receiver sends the cancel run, sz stops, the side file
// keeps what came; the same file sent again goes on from where the side file ends.
TEST_F(SzTest, AReceiptCutOffIsTakenUpWhereItEnded) {
  const std::string data = patterned(2 * 1024 * 1024);
  HostLine host(pty.slave());
  farFile(host, "src.bin", data);
  receivingInto(host, "B:");
  {
    PeerProcess sz(pty.master(), {"sz", "-q", "src.bin"}, farEnd(host));
    host.keyboard.next = [&, pressed = false]() mutable -> std::optional<PcKey> {
      if (pressed || !host.tp.dir.exists("SRC.$$$") || host.tp.dir.read("SRC.$$$").size() < 200000)
        return std::nullopt;
      pressed = true;
      return PcKey::extended(scan::kAltR);
    };
    EXPECT_EQ(runZmodemReceiver(host.ctx), ZmodemEnd::CancelledByReceiver);
    std::optional<int> status = sz.wait(seconds(20));
    ASSERT_TRUE(status.has_value()) << "sz did not stop";
    EXPECT_NE(*status, 0);
  }
  const std::string part = host.tp.dir.read("SRC.$$$");
  ASSERT_GE(part.size(), 200000u);
  ASSERT_LT(part.size(), data.size());
  EXPECT_TRUE(part == data.substr(0, part.size()));
  EXPECT_FALSE(host.tp.dir.exists("SRC.BIN"));

  host.keyboard.next = nullptr;
  host.tp.screen().clear();
  while (host.serial.waiting(Site{1}) > 0) (void)host.serial.read(4096, Site{1});
  PeerProcess again(pty.master(), {"sz", "-q", "src.bin"}, farEnd(host));
  EXPECT_EQ(runZmodemReceiver(host.ctx), ZmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(again.wait(seconds(30)), 0) << again.errors();
  EXPECT_TRUE(host.tp.dir.read("SRC.BIN") == data);
  const std::string screen = host.tp.screenText();
  EXPECT_NE(screen.find("Resuming at " + std::to_string(part.size()) + " bytes"), std::string::npos)
      << screen;
}

}  // namespace
}  // namespace meridox::test
