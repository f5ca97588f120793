#include "platform/posix/tty_restore.h"

#include <signal.h>

#include <array>

namespace meridox {

namespace {

struct KeptTty {
  volatile sig_atomic_t fd = -1;
  termios original{};
};

// COM1:, COM2: and room to spare.
std::array<KeptTty, 4> gKept;

// The slots change only with the signals blocked, so no handler sees one half written.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

bool keepTtyForSignals(int fd, const termios& original) {
  SignalsBlocked blocked;
  for (KeptTty& slot : gKept) {
    if (slot.fd < 0) {
      slot.original = original;
      slot.fd = fd;
      return true;
    }
  }
  return false;
}

void forgetTtyForSignals(int fd) {
  SignalsBlocked blocked;
  for (KeptTty& slot : gKept) {
    if (slot.fd == fd) slot.fd = -1;
  }
}

void restoreKeptTtys() {
  for (KeptTty& slot : gKept) {
    int fd = slot.fd;
    if (fd >= 0) ::tcsetattr(fd, TCSANOW, &slot.original);
  }
}

}  // namespace meridox
