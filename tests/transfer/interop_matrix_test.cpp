// The interoperation matrix: each protocol the program speaks, against each peer that
// speaks it (lrzsz, Debian's python3-xmodem), in both directions, over each kind of
// line a user meets: a pty as the serial port, the built-in modem calling Debian's
// telnetd on 127.0.0.1, and a relay that corrupts bytes (tests/transfer/noisy_line.py);
// for files of the sizes where blocks begin and end, one of 1 MiB and one of every byte
// value. A row of kRows is one protocol with one peer in one direction; each row runs
// on every line with every file, a test of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/constants.h"
#include "host_line.h"
#include "transfer/xmodem_block.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"
#include "transfer/ymodem_receive.h"
#include "transfer/ymodem_send.h"
#include "transfer/zmodem_receive.h"
#include "transfer/zmodem_send.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

using std::chrono::seconds;
namespace fs = std::filesystem;

enum class Line {
  Pty,        // the far end on the master of the program's pty
  Telnetd,    // the built-in modem dials telnetd, whose login runs the far end
  Noisy,      // the relay on the pty, corrupting 0.1% of the bytes both ways
  VeryNoisy,  // the same at 1% (ZMODEM only: XMODEM spends a timeout on each error)
};

// The file sizes; kEveryByte stands for the file of every byte value.
constexpr int kEveryByte = -1;
constexpr int kMiB = 1024 * 1024;
const std::vector<int> kSizes = {0, 1, 127, 128, 129, 1024, 1025, kMiB, kEveryByte};

// Every byte value, and each value after the bytes that mean something on the way:
// telnet's IAC and CR, a tty's XON, XOFF and CR, ZMODEM's ZDLE (CAN), NUL; it ends in
// a lone CR, which telnet outside binary mode would send as CR NUL.
std::string everyByteValue() {
  std::string data;
  for (int v = 0; v < 256; ++v) data += static_cast<char>(v);
  for (int lead : {0xFF, 0x0D, 0x11, 0x13, 0x18, 0x00, 0x0A, 0x7F, 0x8D})
    for (int v = 0; v < 256; ++v) {
      data += static_cast<char>(lead);
      data += static_cast<char>(v);
    }
  return data + "\r";
}

std::string fileOfSize(int size) {
  return size == kEveryByte ? everyByteValue() : patterned(static_cast<size_t>(size));
}

// How often the relay corrupts a byte. 1 MiB at 0.1% is a thousand damaged bytes; each
// costs XMODEM a timeout on one side or the other (rx waits for a second of quiet
// before it asks again), so 1 MiB over the relay goes at 0.003%: some thirty errors.
// At 1% ZMODEM sees an error every hundred bytes, and a 1 MiB file would not arrive
// in a CI run's time: that cell is left out (see kRows).
double corruption(Line line, int size) {
  if (line == Line::VeryNoisy) return 0.01;
  return size == kMiB ? 0.00003 : 0.001;
}

std::string nameOf(Line line) {
  switch (line) {
    case Line::Pty:
      return "Pty";
    case Line::Telnetd:
      return "Telnetd";
    case Line::Noisy:
      return "Noisy";
    case Line::VeryNoisy:
      return "VeryNoisy";
  }
  return "";
}

std::string nameOf(int size) {
  if (size == kEveryByte) return "EveryByte";
  if (size == kMiB) return "MiB";
  return std::to_string(size);
}

// The far end as started on the line: the peer itself, the relay in front of it, or
// telnetd with the peer behind it. Its files are in `dir`.
class FarEnd {
 public:
  // `watch`: telnetd_host.py's --watch file (see there), in the far end's directory.
  FarEnd(HostLine& host, Line line, int pty, const std::vector<std::string>& peer, bool rawTty,
         int seed, double corrupt, const std::string& watch = "")
      : host_(host), line_(line), dir_(host.tp.dir.path() / "far") {
    fs::create_directories(dir_);
    std::vector<std::string> argv;
    const std::string tests = std::string(MERIDOX_SOURCE_DIR) + "/tests/transfer/";
    if (line == Line::Telnetd) {
      argv = {"python3",     tests + "telnetd_host.py",
              "--port-file", (dir_ / "host.port").string(),
              "--dir",       dir_.string()};
      if (rawTty) argv.emplace_back("--raw");
      if (!watch.empty()) argv.insert(argv.end(), {"--watch", (dir_ / watch).string()});
    } else if (line != Line::Pty) {
      argv = {"python3", tests + "noisy_line.py", "--corrupt", std::to_string(corrupt),
              "--seed",  std::to_string(seed)};
    }
    if (!argv.empty()) argv.emplace_back("--");
    argv.insert(argv.end(), peer.begin(), peer.end());
    if (line == Line::Telnetd) {
      nullFd_ = ::open("/dev/null", O_RDWR);
      process_ = std::make_unique<PeerProcess>(nullFd_, argv, host.tp.dir.path());
    } else {
      process_ = std::make_unique<PeerProcess>(pty, argv, dir_);
    }
  }
  ~FarEnd() {
    process_.reset();
    if (nullFd_ >= 0) ::close(nullFd_);
  }
  FarEnd(const FarEnd&) = delete;
  FarEnd& operator=(const FarEnd&) = delete;

  const fs::path& dir() const { return dir_; }

  // Dials telnetd and waits for CONNECT and for the peer to start behind it, as a user
  // starts the program's side once the host's peer is seen running; true at once on
  // the other lines.
  bool connect() {
    if (line_ != Line::Telnetd) return true;
    const fs::path portFile = dir_ / "host.port";
    for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists(portFile)) return false;
    host_.serial.write("ATDT 127.0.0.1:" + host_.tp.dir.read("far/host.port") + "\r", Site{1});
    std::string heard;
    const auto until = std::chrono::steady_clock::now() + seconds(20);
    while (heard.find("CONNECT") == std::string::npos ||
           heard.find('\n', heard.find("CONNECT")) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= until) return false;
      host_.waiter.waitForInput(Waiter::For::KeyboardOrSerial, 200);
      if (int n = host_.serial.waiting(Site{1})) heard += host_.serial.read(n, Site{1});
    }
    while (!fs::exists(dir_ / "peer.started")) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // The peer's exit status once it has ended, waiting at most `limit`.
  std::optional<int> wait(seconds limit) {
    if (line_ != Line::Telnetd) return process_->wait(limit);
    const fs::path status = dir_ / "peer.status";
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(status) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists(status)) return std::nullopt;
    return std::stoi(host_.tp.dir.read("far/peer.status"));
  }
  bool ended() { return wait(seconds(0)).has_value(); }

  std::string errors() const {
    return line_ == Line::Telnetd ? host_.tp.dir.read("far/peer.err") : process_->errors();
  }

 private:
  HostLine& host_;
  Line line_;
  fs::path dir_;
  int nullFd_ = -1;
  std::unique_ptr<PeerProcess> process_;
};

struct Row;

// One cell as it runs: the program's side, the far end, the file.
struct Cell {
  const Row& row;
  Line line;
  HostLine& host;
  FarEnd& far;
  const std::string& data;
};

// The program's side of a row: runs the transfer and checks what arrived.
using Run = void (*)(Cell&);

// How a peer wants its tty: lrzsz makes its own raw; python3-xmodem leaves it as it
// finds it, and behind telnetd that is a cooked pty that echoes.
enum class Tty { AsIs, Raw };

// The lines a row runs on.
const std::vector<Line> kEveryLine = {Line::Pty, Line::Telnetd, Line::Noisy};
const std::vector<Line> kEveryLineAndOnePercent = {Line::Pty, Line::Telnetd, Line::Noisy,
                                                   Line::VeryNoisy};
const std::vector<Line> kQuietLines = {Line::Pty, Line::Telnetd};

struct Row {
  const char* name;               // in the tests' names
  const char* suffix;             // the prompt's suffix that asks for the protocol
  std::vector<std::string> peer;  // the far end's command, on src.bin (sending) or got.bin
  Run run;
  std::vector<Line> lines;
  Tty tty = Tty::AsIs;
  size_t peerBlock = 0;  // an XMODEM sender's largest block: it fills the last one with ^Z
};

// Debian's python3-xmodem on the far end, through a small driver.
std::vector<std::string> pyXmodem(std::vector<std::string> args) {
  args.insert(args.begin(), {"/usr/bin/python3", std::string(MERIDOX_SOURCE_DIR) +
                                                     "/tests/transfer/xmodem_py_peer.py"});
  return args;
}

void receiveXmodem(Cell& c) {
  c.host.tp.state.modes.receiveMode = receiveModeOf(c.row.suffix);
  c.host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
  EXPECT_EQ(runXmodemReceiver(c.host.ctx), XmodemEnd::Completed) << c.host.tp.screenText();
  EXPECT_EQ(c.far.wait(seconds(30)), 0) << c.far.errors();
  // The sender fills its last block with ^Z, and sends an empty file as the end marker
  // alone.
  const std::string got = c.host.tp.dir.read("GOT.BIN");
  EXPECT_EQ(got.size() % kXmodemData, 0u);
  EXPECT_LT(got.size(), c.data.size() + c.row.peerBlock);
  EXPECT_TRUE(got.substr(0, c.data.size()) == c.data) << got.size() << " bytes";
  EXPECT_EQ(got.find_first_not_of(kEndOfFile, c.data.size()), std::string::npos);
  if (c.data.empty()) {
    EXPECT_EQ(got, "");
  }
}

// rx is started first and its first request waited for, as a user would start the send
// once rx is seen waiting (rx throws away its input just after that request).
void waitForFirstRequest(HostLine& host) {
  const auto until = std::chrono::steady_clock::now() + seconds(20);
  while (host.serial.waiting(Site{1}) == 0 && std::chrono::steady_clock::now() < until)
    host.waiter.waitForInput(Waiter::For::KeyboardOrSerial, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void sendXmodem(Cell& c) {
  c.host.tp.dir.write("SEND.BIN", c.data);
  c.host.tp.state.channels.transmit =
      c.host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
  c.host.tp.state.modes.transmitMode = transmitModeOf(c.row.suffix);
  waitForFirstRequest(c.host);
  // The receiver's ACK of the end marker may be lost as it exits (rx flushes its tty,
  // telnetd closes the call without waiting for the pty's last bytes): once it has gone,
  // the user gives up waiting with Alt-T.
  c.host.keyboard.next = [&c, pressed = false]() mutable -> std::optional<PcKey> {
    if (pressed || !c.far.ended()) return std::nullopt;
    pressed = true;
    return PcKey::extended(scan::kAltT);
  };
  const XmodemEnd end = runXmodemSender(c.host.ctx);
  EXPECT_EQ(c.far.wait(seconds(60)), 0) << c.far.errors();
  // The receiver keeps the blocks whole: the file, then the NUL filling of its last
  // block; an empty file goes as one block of filling.
  size_t blocks = 0;
  for (auto left = static_cast<int64_t>(c.data.size()); left > 0;) {
    const size_t size = xmodemBlockSize(left, std::string_view(c.row.suffix) == "K");
    left -= static_cast<int64_t>(size);
    blocks += size;
  }
  std::string expected = c.data;
  expected.resize(c.data.empty() ? kXmodemData : blocks, '\0');
  std::ifstream in(c.far.dir() / "got.bin", std::ios::binary);
  const std::string got{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(got == expected) << got.size() << " bytes of " << expected.size();
  const std::string screen = c.host.tp.screenText();
  if (end == XmodemEnd::EndNotAcknowledged) {
    // telnetd hangs up as soon as its login program has ended: what rx wrote last,
    // its ACK of the end marker, can go down with the call. Every block was
    // acknowledged, and the program says so.
    EXPECT_TRUE(c.line == Line::Telnetd) << screen;
    EXPECT_NE(screen.find("***End marker not acknowledged: the receiver may have the whole file"),
              std::string::npos)
        << screen;
  } else if (end != XmodemEnd::Completed) {
    EXPECT_EQ(end, XmodemEnd::CancelledByTransmitter);
    EXPECT_LT(screen.find("***Sending End Marker "), screen.find("***Cancelled by Transmitter"))
        << screen;
  }
}

void receiveZmodem(Cell& c) {
  c.host.tp.state.modes.receiveMode = ReceiveMode::Zmodem;
  c.host.tp.state.transfer.receiveFileName = "B:";
  EXPECT_EQ(runZmodemReceiver(c.host.ctx), ZmodemEnd::Completed) << c.host.tp.screenText();
  // A ZFIN of the program's damaged past knowing it for a header leaves sz waiting out
  // its own timeout (a minute) before it ends, content.
  EXPECT_EQ(c.far.wait(seconds(90)), 0) << c.far.errors();
  const std::string got = c.host.tp.dir.read("SRC.BIN");
  EXPECT_TRUE(got == c.data) << got.size() << " bytes of " << c.data.size();
  EXPECT_FALSE(c.host.tp.dir.exists("SRC.$$$"));
}

void sendZmodem(Cell& c) {
  c.host.tp.dir.write("SEND.BIN", c.data);
  c.host.tp.state.channels.transmit = c.host.tp.files->open("B:SEND.BIN", OpenMode::Input, Site{1});
  c.host.tp.state.transfer.transmitFileName = "B:SEND.BIN";
  c.host.tp.state.modes.transmitting = true;
  c.host.tp.state.modes.transmitMode = TransmitMode::Zmodem;
  EXPECT_EQ(runZmodemSender(c.host.ctx), ZmodemEnd::Completed) << c.host.tp.screenText();
  EXPECT_EQ(c.far.wait(seconds(90)), 0) << c.far.errors();
  std::ifstream in(c.far.dir() / "send.bin", std::ios::binary);
  const std::string got{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(got == c.data) << got.size() << " bytes of " << c.data.size();
}

void receiveYmodem(Cell& c) {
  c.host.tp.state.modes.receiveMode = ReceiveMode::Ymodem;
  c.host.tp.state.transfer.receiveFileName = "B:";
  EXPECT_EQ(runYmodemReceiver(c.host.ctx), YmodemEnd::Completed) << c.host.tp.screenText();
  EXPECT_EQ(c.far.wait(seconds(30)), 0) << c.far.errors();
  const std::string got = c.host.tp.dir.read("SRC.BIN");
  EXPECT_TRUE(got == c.data) << got.size() << " bytes of " << c.data.size();
  EXPECT_FALSE(c.host.tp.dir.exists("SRC.$$$"));
}

void sendYmodem(Cell& c) {
  c.host.tp.dir.write("SEND.BIN", c.data);
  c.host.tp.state.modes.transmitMode = TransmitMode::Ymodem;
  c.host.tp.state.modes.transmitting = true;
  c.host.tp.state.transfer.batchNames = {"B:SEND.BIN"};
  waitForFirstRequest(c.host);
  EXPECT_EQ(runYmodemSender(c.host.ctx), YmodemEnd::Completed) << c.host.tp.screenText();
  EXPECT_EQ(c.far.wait(seconds(30)), 0) << c.far.errors();
  std::ifstream in(c.far.dir() / "send.bin", std::ios::binary);
  const std::string got{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(got == c.data) << got.size() << " bytes of " << c.data.size();
}

// Each protocol with each peer, in each direction. XMODEM cannot carry a file's length:
// a receipt is the file and the sender's ^Z filling, a send is the file and the
// program's NUL filling, as the peer keeps it (see receiveXmodem, sendXmodem); every
// size is still a cell of its own, since where the blocks end is what they test.
const std::vector<Row> kRows = {
    // The program receives.
    {"X_from_sx", "X", {"sx", "-q", "src.bin"}, receiveXmodem, kEveryLine, Tty::AsIs, 128},
    {"X_from_sx_k", "X", {"sx", "-q", "-k", "src.bin"}, receiveXmodem, kEveryLine, Tty::AsIs, 1024},
    {"X_from_pyxmodem", "X", pyXmodem({"send", "xmodem", "src.bin"}), receiveXmodem, kEveryLine,
     Tty::Raw, 128},
    {"X_from_pyxmodem1k", "X", pyXmodem({"send", "xmodem1k", "src.bin"}), receiveXmodem, kEveryLine,
     Tty::Raw, 1024},
    {"C_from_sx", "C", {"sx", "-q", "src.bin"}, receiveXmodem, kEveryLine, Tty::AsIs, 128},
    {"C_from_sx_k", "C", {"sx", "-q", "-k", "src.bin"}, receiveXmodem, kEveryLine, Tty::AsIs, 1024},
    {"C_from_pyxmodem", "C", pyXmodem({"send", "xmodem", "src.bin"}), receiveXmodem, kEveryLine,
     Tty::Raw, 128},
    {"C_from_pyxmodem1k", "C", pyXmodem({"send", "xmodem1k", "src.bin"}), receiveXmodem, kEveryLine,
     Tty::Raw, 1024},
    // 1 MiB at 1% is left out: see corruption().
    {"ZM_from_sz", "ZM", {"sz", "-q", "src.bin"}, receiveZmodem, kEveryLineAndOnePercent},
    {"Y_from_sb", "Y", {"sb", "-q", "src.bin"}, receiveYmodem, kEveryLine},
    {"Y_from_sb_k", "Y", {"sb", "-q", "-k", "src.bin"}, receiveYmodem, kEveryLine},

    // The program sends. =X answers a receiver's C with CRC-16 blocks.
    {"X_to_rx", "X", {"rx", "-q", "got.bin"}, sendXmodem, kEveryLine},
    {"X_to_rx_c", "X", {"rx", "-q", "-c", "got.bin"}, sendXmodem, kEveryLine},
    {"K_to_rx", "K", {"rx", "-q", "got.bin"}, sendXmodem, kEveryLine},
    {"K_to_rx_c", "K", {"rx", "-q", "-c", "got.bin"}, sendXmodem, kEveryLine},
    // python3-xmodem's receiver gives up on a noisy line whatever the sender does: a
    // damaged byte where a block should start has it count errors on that one byte
    // without reading another until it aborts, and a block sent again after a damaged
    // ACK it answers with NAK, not ACK, so the sender sends it again and again.
    {"X_to_pyxmodem", "X", pyXmodem({"recv", "checksum", "got.bin"}), sendXmodem, kQuietLines,
     Tty::Raw},
    {"X_to_pyxmodem_crc", "X", pyXmodem({"recv", "crc", "got.bin"}), sendXmodem, kQuietLines,
     Tty::Raw},
    {"K_to_pyxmodem_crc", "K", pyXmodem({"recv", "crc", "got.bin"}), sendXmodem, kQuietLines,
     Tty::Raw},
    // Its noisy cells once showed a sender that sent ZEOF again every 2 s, which rz
    // ignores while it waits for the data it asked for: Noisy_EveryByte, VeryNoisy_1 and
    // VeryNoisy_EveryByte (with MERIDOX_MATRIX_SEED=1: VeryNoisy_129, _1024, _1025).
    {"ZM_to_rz", "ZM", {"rz", "-q"}, sendZmodem, kEveryLineAndOnePercent},
    {"Y_to_rb", "Y", {"rb", "-q"}, sendYmodem, kEveryLine},
};

struct CellParam {
  size_t row;
  Line line;
  int size;
};

std::vector<CellParam> cells() {
  std::vector<CellParam> all;
  for (size_t r = 0; r < kRows.size(); ++r)
    for (Line line : kRows[r].lines) {
      for (int size : kSizes) {
        if (line == Line::VeryNoisy && size == kMiB) continue;
        all.push_back({r, line, size});
      }
    }
  return all;
}

void PrintTo(const CellParam& p, std::ostream* out) {
  *out << kRows[p.row].name << " over " << nameOf(p.line) << ", " << nameOf(p.size);
}

std::string cellName(const ::testing::TestParamInfo<CellParam>& info) {
  return std::string(kRows[info.param.row].name) + "_" + nameOf(info.param.line) + "_" +
         nameOf(info.param.size);
}

// MERIDOX_MATRIX_SEED shifts every relay's seed, to run the noisy cells on other noise.
int seedShift() {
  const char* shift = std::getenv("MERIDOX_MATRIX_SEED");
  return shift != nullptr ? std::atoi(shift) : 0;
}

class InteropMatrix : public ::testing::TestWithParam<CellParam> {};

TEST_P(InteropMatrix, TheFileArrivesWhole) {
  ASSERT_TRUE(lrzszPresent()) << "lrzsz is not installed (tools/install-deps.sh)";
  const CellParam& p = GetParam();
  const Row& row = kRows[p.row];
  Pty pty;
  ASSERT_FALSE(pty.slave().empty());
  makeBlocking(pty.master());
  HostLine host(p.line == Line::Telnetd ? std::string("modem") : pty.slave());
  const std::string data = fileOfSize(p.size);
  const fs::path farDir = host.tp.dir.path() / "far";
  fs::create_directories(farDir);
  std::ofstream(farDir / "src.bin", std::ios::binary) << data;
  FarEnd far(host, p.line, pty.master(), row.peer, row.tty == Tty::Raw,
             static_cast<int>(p.row * 100 + static_cast<size_t>(p.size & 0xFFFF)) + seedShift(),
             corruption(p.line, p.size));
  ASSERT_TRUE(far.connect()) << "no CONNECT from telnetd";
  Cell cell{row, p.line, host, far, data};
  row.run(cell);
}

INSTANTIATE_TEST_SUITE_P(Cells, InteropMatrix, ::testing::ValuesIn(cells()), cellName);

const Row& rowNamed(std::string_view name) {
  for (const Row& row : kRows)
    if (row.name == name) return row;
  throw std::out_of_range(std::string(name));
}

// A count from telnetd_host.py's --watch summary: {"to-host": {"binary": N, ...}, ...}.
int64_t watched(const std::string& summary, const std::string& direction,
                const std::string& count) {
  const size_t at = summary.find("\"" + direction + "\"");
  const size_t key = summary.find("\"" + count + "\": ", at);
  if (at == std::string::npos || key == std::string::npos) return -1;
  return std::stoll(summary.substr(key + count.size() + 4));
}

// The transfer passes in binary mode both ways: the built-in modem asks for it and
// telnetd agrees, in each direction while its pty passes 8 bits untouched (lrzsz makes
// its tty raw). A watcher between the program and telnetd counts the data bytes each
// way in and out of binary mode: the file's way all in binary, the answers' way too,
// and at most a first request or two outside it (one that races lrzsz's own switch of
// its tty).
TEST(TelnetdLine, TheTransferGoesInBinaryBothWays) {
  ASSERT_TRUE(lrzszPresent()) << "lrzsz is not installed (tools/install-deps.sh)";
  const std::string data = everyByteValue() + patterned(50000);
  for (const char* name : {"ZM_from_sz", "X_to_rx"}) {
    SCOPED_TRACE(name);
    const Row& row = rowNamed(name);
    HostLine host("modem");
    const fs::path farDir = host.tp.dir.path() / "far";
    fs::create_directories(farDir);
    std::ofstream(farDir / "src.bin", std::ios::binary) << data;
    FarEnd far(host, Line::Telnetd, -1, row.peer, false, 0, 0, "watch.json");
    ASSERT_TRUE(far.connect()) << "no CONNECT from telnetd";
    Cell cell{row, Line::Telnetd, host, far, data};
    row.run(cell);
    host.serial.close();  // hangs up, if telnetd has not
    const fs::path summaryFile = farDir / "watch.json";
    for (int i = 0; i < 500 && !fs::exists(summaryFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string summary = host.tp.dir.read("far/watch.json");
    const bool toHost = std::string_view(name) == "X_to_rx";
    const std::string way = toHost ? "to-host" : "from-host";
    EXPECT_GE(watched(summary, way, "binary"), static_cast<int64_t>(data.size())) << summary;
    EXPECT_LT(watched(summary, way, "nvt"), 100) << summary;
    EXPECT_GT(watched(summary, toHost ? "from-host" : "to-host", "binary"), 0) << summary;
  }
}

}  // namespace
}  // namespace meridox::test
