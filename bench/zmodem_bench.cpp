// One ZMODEM transfer over a real pty, timed: the program's sender or receiver on the
// slave side, the peer command (rz, sz, or either behind the noisy line) on the master.
//
//   meridox_zmodem_bench send DATA -- rz               the program sends DATA to rz
//   meridox_zmodem_bench receive DATA -- sz DATA       sz sends DATA to the program
//
// The peer runs in a directory of its own, far/ in a temporary directory; rz writes
// there under the name the program gives (data.bin), sz is given DATA by its path.
// Prints one JSON line: the seconds until the file was complete (rz, which writes it,
// exited; the program's receiver ended its receipt), how the program's side ended,
// whether the file came out byte for byte, and the peer's exit status.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "transfer/host_line.h"
#include "transfer/zmodem_receive.h"
#include "transfer/zmodem_send.h"

namespace meridox::test {
namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

const char* endName(ZmodemEnd end) {
  switch (end) {
    case ZmodemEnd::Completed:
      return "completed";
    case ZmodemEnd::CancelledByTransmitter:
      return "cancelled by transmitter";
    case ZmodemEnd::CancelledByReceiver:
      return "cancelled by receiver";
    case ZmodemEnd::SkippedByReceiver:
      return "skipped by receiver";
  }
  return "?";
}

int run(int argc, char** argv) {
  if (argc < 5 || std::string(argv[3]) != "--") {
    std::cerr << "usage: meridox_zmodem_bench send|receive DATA -- PEER ARGS...\n";
    return 2;
  }
  const std::string mode = argv[1];
  const std::string data = slurp(argv[2]);
  std::vector<std::string> peerCommand(argv + 4, argv + argc);
  Pty pty;
  makeBlocking(pty.master());
  HostLine host(pty.slave());
  const std::filesystem::path far = host.tp.dir.path() / "far";
  std::filesystem::create_directories(far);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  double seconds = 0;
  ZmodemEnd end{};
  bool ok = false;
  int peerStatus = -1;
  if (mode == "send") {
    host.tp.dir.write("DATA.BIN", data);
    host.tp.state.channels.transmit = host.tp.files->open("B:DATA.BIN", OpenMode::Input, Site{1});
    host.tp.state.transfer.transmitFileName = "B:DATA.BIN";
    host.tp.state.modes.transmitting = true;
    host.tp.state.modes.transmitMode = TransmitMode::Zmodem;
    PeerProcess peer(pty.master(), peerCommand, far);
    end = runZmodemSender(host.ctx);
    std::optional<int> status = peer.wait(std::chrono::seconds(60));
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    peerStatus = status.value_or(-1);
    ok = end == ZmodemEnd::Completed && status == 0 && slurp(far / "data.bin") == data;
  } else {
    host.tp.state.modes.receiveMode = ReceiveMode::Zmodem;
    host.tp.state.transfer.receiveFileName = "B:";
    PeerProcess peer(pty.master(), peerCommand, far);
    end = runZmodemReceiver(host.ctx);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    peerStatus = peer.wait(std::chrono::seconds(60)).value_or(-1);
    const std::string name = std::filesystem::path(argv[2]).filename().string();
    std::string upper = name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    ok = end == ZmodemEnd::Completed && host.tp.dir.read(upper) == data;
  }
  std::printf("{\"seconds\": %.3f, \"end\": \"%s\", \"ok\": %s, \"peer_status\": %d}\n", seconds,
              endName(end), ok ? "true" : "false", peerStatus);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace meridox::test

int main(int argc, char** argv) { return meridox::test::run(argc, argv); }
