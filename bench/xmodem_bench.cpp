// One XMODEM transfer over a real pty, timed: the program's receiver or sender on the
// slave side, the peer command (sx, rx, or either behind the noisy line) on the master.
//
//   meridox_xmodem_bench receive DATA -- sx -q DATA     the peer sends DATA
//   meridox_xmodem_bench send DATA -- rx -q OUT         the program sends DATA to OUT
//
// The peer runs in a temporary directory of its own (rx writes only below the directory
// it runs in), so a relative OUT is read from there.
// Prints one JSON line: the seconds until the file was complete (the receiver closed it;
// rx, which writes it, exited), how the program's side ended, whether the file came out
// byte for byte (up to the padding of the last block), whether the sender was ended by
// Alt-T once the peer had gone (its last ACK lost), and the peer's exit status.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/constants.h"
#include "transfer/host_line.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"

namespace meridox::test {
namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string filled(std::string data, char pad) {
  size_t size = data.empty() ? 128 : (data.size() + 127) / 128 * 128;
  data.resize(size, pad);
  return data;
}

const char* endName(XmodemEnd end) {
  switch (end) {
    case XmodemEnd::Completed:
      return "completed";
    case XmodemEnd::CancelledByTransmitter:
      return "cancelled by transmitter";
    case XmodemEnd::CancelledByReceiver:
      return "cancelled by receiver";
    case XmodemEnd::EndNotAcknowledged:
      return "end not acknowledged";
  }
  return "?";
}

int run(int argc, char** argv) {
  if (argc < 5 || std::string(argv[3]) != "--") {
    std::cerr << "usage: meridox_xmodem_bench receive|send DATA -- PEER ARGS...\n";
    return 2;
  }
  const std::string mode = argv[1];
  const std::string data = slurp(argv[2]);
  std::vector<std::string> peerCommand(argv + 4, argv + argc);
  Pty pty;
  makeBlocking(pty.master());
  HostLine host(pty.slave());
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  double seconds = 0;
  XmodemEnd end{};
  bool ok = false;
  bool peerLeft = false;  // the sender was ended by Alt-T once the peer had gone
  int peerStatus = -1;
  if (mode == "receive") {
    host.tp.state.modes.receiveMode = ReceiveMode::Xmodem;
    host.tp.state.transfer.receiveFileName = "B:GOT.BIN";
    PeerProcess peer(pty.master(), peerCommand, host.tp.dir.path());
    end = runXmodemReceiver(host.ctx);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    peer.wait(std::chrono::seconds(60));
    const std::string got = host.tp.dir.read("GOT.BIN");
    ok = end == XmodemEnd::Completed &&
         (data.empty() ? got.empty() : got == filled(data, kEndOfFile));
  } else {
    host.tp.dir.write("SEND.BIN", data);
    host.tp.state.channels.transmit = host.tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
    // The peer's exit interrupts the program's sleep, so that it is seen at once.
    struct sigaction wake {};
    wake.sa_handler = [](int) {};
    ::sigaction(SIGCHLD, &wake, nullptr);
    PeerProcess peer(pty.master(), peerCommand, host.tp.dir.path());
    bool pressed = false;
    // rx writes the file and exits; when its last ACK is lost, the wait is given up.
    host.keyboard.next = [&]() -> std::optional<PcKey> {
      if (pressed || !peer.wait(std::chrono::seconds(0))) return std::nullopt;
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      pressed = true;
      return PcKey::extended(scan::kAltT);
    };
    end = runXmodemSender(host.ctx);
    std::optional<int> status = peer.wait(std::chrono::seconds(60));
    peerLeft = pressed;
    peerStatus = status.value_or(-1);
    if (!pressed) seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The peer's output file is named by the caller, its last argument.
    const std::string got = slurp(host.tp.dir.path() / peerCommand.back());
    ok = status == 0 && got == filled(data, '\0');
  }
  std::printf(
      "{\"seconds\": %.3f, \"end\": \"%s\", \"ok\": %s, \"peer_left\": %s, \"peer_status\": %d}\n",
      seconds, endName(end), ok ? "true" : "false", peerLeft ? "true" : "false", peerStatus);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace meridox::test

int main(int argc, char** argv) { return meridox::test::run(argc, argv); }
