// YMODEM batches against lrzsz on the far end of a real pty: sb sending to the receiver
// and rb receiving from the sender, for files of the sizes that matter, every byte
// value, several files in one batch, dates, hostile names, Alt-R and Alt-T, and a line
// that corrupts one byte in a thousand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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
  // (A block sent again is rb's flush on a busy machine, not a fault: what arrives is
  // what counts.)
  EXPECT_NE(screen.find("***Transfer Complete"), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SbTest,
                         ::testing::Values(0, 1, 127, 128, 129, 1024, 1025, 1024 * 1024, -1));
INSTANTIATE_TEST_SUITE_P(Sizes, RbTest,
                         ::testing::Values(0, 1, 127, 128, 129, 1024, 1025, 1024 * 1024, -1));

// Several files in one batch, both ways; a file of the same name is replaced.
class BatchTest : public LrzszOnPty {};

const std::vector<std::pair<std::string, std::string>> kBatch = {
    {"a.txt", patterned(5000)}, {"b.txt", ""}, {"c.dat", everyByteValue()}, {"d.txt", "x"}};

TEST_F(BatchTest, FourFilesFromSb) {
  HostLine host(pty.slave());
  std::vector<std::string> argv = {"sb", "-q"};
  for (const auto& [name, bytes] : kBatch) {
    farFile(host, name, bytes);
    argv.push_back(name);
  }
  host.tp.dir.write("C.DAT", "the old file");
  receivingInto(host, "B:");
  PeerProcess sb(pty.master(), argv, farEnd(host));
  EXPECT_EQ(runYmodemReceiver(host.ctx), YmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(sb.wait(seconds(30)), 0) << sb.errors();
  for (const auto& [name, bytes] : kBatch) {
    EXPECT_TRUE(host.tp.dir.read(upperCaseLetters(name)) == bytes) << name;
  }
  EXPECT_EQ(host.tp.state.transfer.receiveFileName, "B:D.TXT");
}

TEST_F(BatchTest, APatternToRb) {
  HostLine host(pty.slave());
  for (const auto& [name, bytes] : kBatch) host.tp.dir.write(upperCaseLetters(name), bytes);
  host.tp.dir.write("OTHER.BIN", "not in the batch");
  sending(host, {"B:A.TXT", "B:B.TXT", "B:D.TXT"});
  PeerProcess rb(pty.master(), {"rb", "-q"}, farEnd(host));
  startedFirst(host);
  EXPECT_EQ(runYmodemSender(host.ctx), YmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(rb.wait(seconds(30)), 0) << rb.errors();
  for (const char* name : {"a.txt", "b.txt", "d.txt"}) {
    const auto& bytes = std::find_if(kBatch.begin(), kBatch.end(), [&](const auto& file) {
                          return file.first == name;
                        })->second;
    EXPECT_TRUE(farRead(host, name) == bytes) << name;
  }
  EXPECT_FALSE(fs::exists(farEnd(host) / "c.dat"));
  EXPECT_FALSE(fs::exists(farEnd(host) / "other.bin"));
}

// sb -f sends names as given: one that climbs out, one from the root and one with a
// control byte are refused and listed, their data dropped; the rest of the batch comes.
TEST_F(BatchTest, HostileNamesAreRefusedAndListed) {
  HostLine host(pty.slave());
  const fs::path far = farEnd(host);
  fs::create_directories(far / "deeper");
  farFile(host, "up.txt", "climbs out");
  farFile(host, "root.txt", "from the root");
  farFile(host,
          std::string("a\x01"
                      "b"),
          "control byte");
  std::ofstream(far / "deeper" / "good.txt", std::ios::binary) << "welcome";
  const std::string rooted = (far / "root.txt").string();
  PeerProcess sb(pty.master(),
                 {"sb", "-q", "-f", "../up.txt", rooted,
                  std::string("../a\x01"
                              "b"),
                  "good.txt"},
                 far / "deeper");
  receivingInto(host, "B:");
  EXPECT_EQ(runYmodemReceiver(host.ctx), YmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(sb.wait(seconds(30)), 0) << sb.errors();
  const std::string screen = host.tp.screenText();
  for (const std::string& shown : {std::string("../up.txt"), rooted, std::string("../a?b")})
    EXPECT_NE(screen.find("***Name Refused, File Skipped: " + shown), std::string::npos)
        << shown << "\n"
        << screen;
  EXPECT_EQ(host.tp.dir.read("GOOD.TXT"), "welcome");
  for (const char* name : {"UP.TXT", "ROOT.TXT",
                           "A\x01"
                           "B",
                           "A?B"})
    EXPECT_FALSE(host.tp.dir.exists(name)) << name;
  EXPECT_EQ(farRead(host, "up.txt"), "climbs out");
  EXPECT_EQ(farRead(host, "root.txt"), "from the root");
  // Nothing else in the drive's directory: the far end's directory and GOOD.TXT.
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(host.tp.dir.path()))
    entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"GOOD.TXT", "far"}));
}

// Alt-R or Alt-T in the middle: the cancel run goes, and the peer stops at once.
class YmodemCancelTest : public LrzszOnPty {};

TEST_F(YmodemCancelTest, AltRStopsSbAtOnce) {
  HostLine host(pty.slave());
  farFile(host, "big.bin", patterned(2 * 1024 * 1024));
  host.tp.dir.write("BIG.BIN", "the old file");
  receivingInto(host, "B:");
  PeerProcess sb(pty.master(), {"sb", "-q", "big.bin"}, farEnd(host));
  host.keyboard.next = [&, pressed = false]() mutable -> std::optional<PcKey> {
    if (pressed || !host.tp.dir.exists("BIG.$$$") || host.tp.dir.read("BIG.$$$").size() < 100000)
      return std::nullopt;
    pressed = true;
    return PcKey::extended(scan::kAltR);
  };
  EXPECT_EQ(runYmodemReceiver(host.ctx), YmodemEnd::CancelledByReceiver);
  std::optional<int> status = sb.wait(seconds(20));
  ASSERT_TRUE(status.has_value()) << "sb did not stop";
  EXPECT_NE(*status, 0);
  EXPECT_EQ(host.tp.dir.read("BIG.BIN"), "the old file");
  const std::string part = host.tp.dir.read("BIG.$$$");
  EXPECT_TRUE(part == patterned(2 * 1024 * 1024).substr(0, part.size()));
  EXPECT_NE(host.tp.screenText().find("***Received blocks kept in B:BIG.$$$"), std::string::npos)
      << host.tp.screenText();
}

TEST_F(YmodemCancelTest, AltTStopsRbAtOnce) {
  HostLine host(pty.slave());
  host.tp.dir.write("BIG.BIN", patterned(2 * 1024 * 1024));
  sending(host, {"B:BIG.BIN"});
  PeerProcess rb(pty.master(), {"rb", "-q"}, farEnd(host));
  startedFirst(host);
  host.keyboard.next = [&, pressed = false]() mutable -> std::optional<PcKey> {
    if (pressed || host.tp.screenText().find("Sent ") == std::string::npos) return std::nullopt;
    pressed = true;
    return PcKey::extended(scan::kAltT);
  };
  EXPECT_EQ(runYmodemSender(host.ctx), YmodemEnd::CancelledByTransmitter);
  std::optional<int> status = rb.wait(seconds(20));
  ASSERT_TRUE(status.has_value()) << "rb did not stop";
  EXPECT_NE(*status, 0);
  EXPECT_NE(host.tp.screenText().find("***Cancelled by Transmitter"), std::string::npos);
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

// How many bytes the relay corrupted, from the line it ends with ("N corrupted").
int corrupted(const PeerProcess& relay) {
  const std::string said = relay.errors();
  const size_t word = said.find(" corrupted");
  if (word == std::string::npos) return -1;
  const size_t start = said.find_last_not_of("0123456789", word - 1);
  const std::string digits = said.substr(start == std::string::npos ? 0 : start + 1,
                                         word - (start == std::string::npos ? 0 : start + 1));
  return digits.empty() ? -1 : std::stoi(digits);
}

class YmodemNoiseTest : public LrzszOnPty {};

TEST_P(YmodemNoiseTest, SbThroughNoise) {
  const std::string a = patterned(64 * 1024 + 100);
  const std::string b = everyByteValue();
  HostLine host(pty.slave());
  farFile(host, "a.bin", a);
  farFile(host, "b.bin", b);
  receivingInto(host, "B:");
  PeerProcess relay(pty.master(), throughNoise(GetParam(), {"sb", "-q", "-k", "a.bin", "b.bin"}),
                    farEnd(host));
  EXPECT_EQ(runYmodemReceiver(host.ctx), YmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(relay.wait(seconds(60)), 0) << relay.errors();
  EXPECT_TRUE(host.tp.dir.read("A.BIN") == a);
  EXPECT_TRUE(host.tp.dir.read("B.BIN") == b);
  EXPECT_GT(corrupted(relay), 0) << relay.errors();
}

// rb waits for a second of quiet before it asks for a damaged block again: a smaller
// file keeps the run short.
TEST_P(YmodemNoiseTest, RbThroughNoise) {
  const std::string a = patterned(16 * 1024 + 100);
  const std::string b = everyByteValue();
  HostLine host(pty.slave());
  host.tp.dir.write("A.BIN", a);
  host.tp.dir.write("B.BIN", b);
  sending(host, {"B:A.BIN", "B:B.BIN"});
  PeerProcess relay(pty.master(), throughNoise(GetParam(), {"rb", "-q"}), farEnd(host));
  const YmodemEnd end = runYmodemSender(host.ctx);
  EXPECT_EQ(end, YmodemEnd::Completed) << host.tp.screenText();
  EXPECT_EQ(relay.wait(seconds(60)), 0) << relay.errors();
  EXPECT_TRUE(farRead(host, "a.bin") == a);
  EXPECT_TRUE(farRead(host, "b.bin") == b);
  EXPECT_GT(corrupted(relay), 0) << relay.errors();
}

INSTANTIATE_TEST_SUITE_P(Seeds, YmodemNoiseTest, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace meridox::test
