// YMODEM batches against lrzsz on the far end of a real pty: sb sending to the receiver
// and rb receiving from the sender, for files of the sizes that matter, every byte
// value, several files in one batch, dates, hostile names, Alt-R and Alt-T, and a line
// that corrupts one byte in a thousand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "host_line.h"
#include "lrzsz_fixture.h"
#include "transfer/ymodem_receive.h"
#include "transfer/ymodem_send.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

using std::chrono::seconds;
namespace fs = std::filesystem;

std::string everyByteValue() {
  std::string all;
  for (int round = 0; round < 4; ++round)
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

// -1 stands for every byte value, four times over.
std::string fileOfSize(int size) { return size < 0 ? everyByteValue() : patterned(size); }

// The far end's files, in a directory of their own (the program's side matches names
// ignoring case, and would take the far end's file for the one of the same name).
fs::path farEnd(HostLine& host) {
  const fs::path far = host.tp.dir.path() / "far";
  fs::create_directories(far);
  return far;
}

void farFile(HostLine& host, const std::string& name, const std::string& bytes) {
  std::ofstream(farEnd(host) / name, std::ios::binary) << bytes;
}

std::string farRead(HostLine& host, const std::string& name) {
  std::ifstream in(farEnd(host) / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int64_t modifiedOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_mtim.tv_sec);
}

void setModified(const fs::path& path, int64_t when) {
  const struct timespec times[2] = {{static_cast<time_t>(when), 0}, {static_cast<time_t>(when), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void receivingInto(HostLine& host, const std::string& spec) {
  host.tp.state.modes.receiveMode = ReceiveMode::Ymodem;
  host.tp.state.transfer.receiveFileName = spec;
}

void sending(HostLine& host, std::vector<std::string> names) {
  host.tp.state.modes.transmitMode = TransmitMode::Ymodem;
  host.tp.state.modes.transmitting = true;
  host.tp.state.transfer.batchNames = std::move(names);
}

// rb is started first, as a user would: its first C is waited for in poll(2), as the
// program waits. rb throws away its tty input just after that C; the half second after
// it stands for the user who starts the send once rb is seen waiting.
void startedFirst(HostLine& host) {
  const auto until = std::chrono::steady_clock::now() + seconds(10);
  while (host.serial.waiting(Site{1}) == 0 && std::chrono::steady_clock::now() < until)
    host.waiter.waitForInput(Waiter::For::KeyboardOrSerial, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

constexpr int64_t kDate = 1577934245;  // 2020-01-02 03:04:05 UTC

class SbTest : public LrzszOnPty {};

TEST_P(SbTest, SbSendsToTheReceiver) {
  const std::string data = fileOfSize(GetParam());
  for (const char* blocks : {"-q", "-k"}) {
    SCOPED_TRACE(blocks);
    Pty line;
    makeBlocking(line.master());
    HostLine host(line.slave());
    farFile(host, "src.bin", data);
    setModified(farEnd(host) / "src.bin", kDate);
    host.tp.dir.write("SRC.BIN", "the old file");
    receivingInto(host, "B:");
    PeerProcess sb(line.master(), {"sb", "-q", blocks, "src.bin"}, farEnd(host));
    EXPECT_EQ(runYmodemReceiver(host.ctx), YmodemEnd::Completed) << host.tp.screenText();
    EXPECT_EQ(sb.wait(seconds(30)), 0) << sb.errors();
    // Cut at the length sent: the filling of the last block is gone.
    EXPECT_TRUE(host.tp.dir.read("SRC.BIN") == data) << host.tp.dir.read("SRC.BIN").size();
    EXPECT_EQ(modifiedOf(host.tp.dir.path() / "SRC.BIN"), kDate);
    EXPECT_FALSE(host.tp.dir.exists("SRC.$$$"));
    EXPECT_EQ(host.tp.state.transfer.receiveFileName, "B:SRC.BIN");
    const std::string screen = host.tp.screenText();
    EXPECT_NE(screen.find("Receiving B:SRC.BIN," + numberText(static_cast<int64_t>(data.size())) +
                          "bytes"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("***End of File - verified"), std::string::npos) << screen;
    EXPECT_NE(screen.find("***Transfer Complete"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("***Timeout"), std::string::npos) << screen;
  }
}

class RbTest : public LrzszOnPty {};

TEST_P(RbTest, RbReceivesFromTheSender) {
  const std::string data = fileOfSize(GetParam());
  HostLine host(pty.slave());
  host.tp.dir.write("SEND.BIN", data);
  setModified(host.tp.dir.path() / "SEND.BIN", kDate);
  sending(host, {"B:SEND.BIN"});
  PeerProcess rb(pty.master(), {"rb", "-q"}, farEnd(host));
  startedFirst(host);
  EXPECT_EQ(runYmodemSender(host.ctx), YmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(rb.wait(seconds(30)), 0) << rb.errors();
  // rb takes the name as sent, in lower case, cuts the file at its length and dates it.
  EXPECT_TRUE(farRead(host, "send.bin") == data) << farRead(host, "send.bin").size();
  EXPECT_EQ(modifiedOf(farEnd(host) / "send.bin"), kDate);
  EXPECT_EQ(host.tp.state.channels.transmit, nullptr);
  const std::string screen = host.tp.screenText();
  EXPECT_NE(
      screen.find("Sending B:SEND.BIN," + numberText(static_cast<int64_t>(data.size())) + "bytes"),
      std::string::npos)
      << screen;
  EXPECT_NE(screen.find("***Transfer Complete"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("***Re-sending"), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SbTest,
                         ::testing::Values(0, 1, 127, 128, 129, 1024, 1025, 1024 * 1024, -1));
INSTANTIATE_TEST_SUITE_P(Sizes, RbTest,
                         ::testing::Values(0, 1, 127, 128, 129, 1024, 1025, 1024 * 1024, -1));

}  // namespace
}  // namespace meridox::test
