// What a telnet host sends, read through the link in pieces the input chooses, with
// data going the other way meanwhile: the link never hangs or crashes, never hands on
// more data bytes than the host sent, and hands on a host's plain bytes (no 0xFF, no
// telnet at all) unchanged.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "fuzz_check.h"
#include "platform/modem/telnet_link.h"

using namespace meridox;

namespace {

void drainPeer(int fd) {
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  fuzz::Input input(data, size);
  bool plain = input.flag();
  std::string sent;
  std::string received;
  {
    TelnetLink link(fds[0]);
    while (!input.empty()) {
      std::string piece = input.bytes(200);
      if (plain)
        for (char& c : piece)
          if (static_cast<uint8_t>(c) == 0xFF) c = 'x';
      if (!piece.empty() && write(fds[1], piece.data(), piece.size()) < 0) break;
      sent += piece;
      if (!link.receive(received, 4096)) break;
      if (input.flag()) link.send(input.bytes(16));
      if (input.flag()) link.sendBreak();
      link.flush();
      drainPeer(fds[1]);
    }
    link.receive(received, 1 << 20);
    FUZZ_CHECK(received.size() <= sent.size());
    // A host that never sends 0xFF never speaks telnet: its bytes arrive unchanged.
    if (plain) FUZZ_CHECK(received == sent);
  }
  close(fds[1]);
  return 0;
}
