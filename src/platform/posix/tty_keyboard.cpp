#include "platform/posix/tty_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/host_signals.h"

namespace meridox {

namespace {

ShiftedFunctionKeys shiftedFromEnvironment() {
  const char* term = std::getenv("TERM");
  return shiftedFunctionKeysFor(term ? term : "");
}

}  // namespace

TtyKeyboard::TtyKeyboard(int fd) : TtyKeyboard(fd, shiftedFromEnvironment()) {}

TtyKeyboard::TtyKeyboard(int fd, ShiftedFunctionKeys shifted) : fd_(fd), decoder_(shifted) {}

void TtyKeyboard::readAvailable() {
  // A stop since the program's poll looked: the shell may have read the terminal.
  if (readable_ && continuesSoFar() != readableAfter_) readable_ = false;
  if (!readable_) {
    Clock::time_point now = Clock::now();
    if (!lookNow_ && now - lastLook_ < kLookEvery) return;
    lookNow_ = false;
    lastLook_ = now;
    // The descriptor is shared with the shell that started us; making it non-blocking
    // would outlive the program if it were killed, so ask poll(2) first instead.
    pollfd ready{fd_, POLLIN, 0};
    int n = ::poll(&ready, 1, 0);
    if (n < 0) {
      if (errno == EINTR) return;
      throw HostTerminalGone{errno};
    }
    if (n == 0) return;
    if (ready.revents & POLLNVAL) throw HostTerminalGone{EBADF};
  }
  // The program's own poll found input (or hung up) and nothing has read it since: the
  // read cannot block, and a key costs no second look; what it leaves is looked for
  // again in a millisecond, or at once after a full read.
  if (readable_) lastLook_ = Clock::now();
  readable_ = false;

  char bytes[4096];
  ssize_t got = ::read(fd_, bytes, sizeof bytes);
  if (got == 0) throw HostTerminalGone{0};
  if (got < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return;
    throw HostTerminalGone{errno};
  }
  decoder_.feed(std::string_view(bytes, static_cast<size_t>(got)));
  // A full read may have left more behind (a paste).
  if (static_cast<size_t>(got) == sizeof bytes) lookNow_ = true;
  // The timeout runs from the last byte that arrived, so a sequence trickling in
  // over a slow connection is not cut.
  if (decoder_.pending()) heldSince_ = Clock::now();
}

void TtyKeyboard::looked(bool readable) {
  if (readable) {
    readable_ = true;
    readableAfter_ = continuesSoFar();
  } else {
    lastLook_ = Clock::now();
  }
}

std::optional<PcKey> TtyKeyboard::poll() {
  std::optional<std::string> key = decoder_.next();
  if (!key) {
    // A held sequence is decided only after a last look at what has come.
    if (decoder_.pending() && timeoutMs() == 0) lookNow_ = true;
    readAvailable();
    if (decoder_.pending() && timeoutMs() == 0) decoder_.timeout();
    key = decoder_.next();
  }
  if (!key) return std::nullopt;
  return PcKey::fromText(*key);
}

int TtyKeyboard::timeoutMs() const {
  if (!decoder_.pending()) return -1;
  auto deadline = heldSince_ + std::chrono::milliseconds(KeyDecoder::kEscapeTimeoutMs);
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace meridox
