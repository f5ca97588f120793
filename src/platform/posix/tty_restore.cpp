/*
 * Keeps a fixed table of descriptors in static storage that a signal handler can walk. Keeping a
 * line claims the first free slot, forgetting it frees the slot, and a farewell attaches only to a
 * slot already claimed. Restoring walks the table twice, for bytes and then for settings, while
 * release and retake swap a tty between its original settings and those noted at release.
 */
#include "platform/posix/tty_restore.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/posix/signals_blocked.h"

namespace meridox {

namespace {

struct KeptLine {
  // Negative marks the slot free; its other fields may then hold leftovers, which nothing uses.
  volatile sig_atomic_t fd = -1;
  bool isTty = false;
  termios original{};
  termios during{};  // the program's own settings, noted while it is stopped
  bool haveDuring = false;
  char farewell[kFarewellMax]{};
  volatile sig_atomic_t farewellLength = 0;
};

// COM1:, COM2:, a call of the built-in modem and room to spare.
std::array<KeptLine, 6> gKept;

bool keep(int fd, bool isTty, const termios* original) {
  SignalsBlocked blocked;
  for (KeptLine& slot : gKept) {
    if (slot.fd < 0) {
      slot.isTty = isTty;
      if (original) slot.original = *original;
      slot.haveDuring = false;
      // A reused slot would otherwise send the farewell of the line that had it before.
      slot.farewellLength = 0;
      slot.fd = fd;
      return true;
    }
  }
  return false;
}

// Writes what it can without waiting; a line that takes nothing more gets no more.
void sendFarewell(const KeptLine& slot) {
  const char* next = slot.farewell;
  size_t left = static_cast<size_t>(slot.farewellLength);
  while (left > 0) {
    ssize_t n = ::write(slot.fd, next, left);
    if (n < 0 && errno == EINTR) continue;
    // A full queue on a non-blocking descriptor (EAGAIN) ends here too, dropping the remaining
    // bytes.
    if (n <= 0) return;
    next += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

int setTtyNow(int fd, const termios& settings) {
  int result;
  do {
    result = ::tcsetattr(fd, TCSANOW, &settings);
  } while (result != 0 && errno == EINTR);
  return result;
}

bool keepTtyForSignals(int fd, const termios& original) { return keep(fd, true, &original); }

bool keepSocketForSignals(int fd) { return keep(fd, false, nullptr); }

void forgetTtyForSignals(int fd) {
  SignalsBlocked blocked;
  for (KeptLine& slot : gKept) {
    if (slot.fd == fd) slot.fd = -1;
  }
}

void setFarewellForSignals(int fd, std::string_view bytes) {
  SignalsBlocked blocked;
  for (KeptLine& slot : gKept) {
    // Free slots hold -1, so without the second test a call with fd -1 would match them.
    if (slot.fd != fd || fd < 0) continue;
    size_t n = bytes.size() < kFarewellMax ? bytes.size() : kFarewellMax;
    std::memcpy(slot.farewell, bytes.data(), n);
    slot.farewellLength = static_cast<sig_atomic_t>(n);
  }
}

void restoreKeptTtys() {
  // The farewells first, so that they leave at the line's own speed.
  for (KeptLine& slot : gKept) {
    if (slot.fd >= 0 && slot.farewellLength > 0) sendFarewell(slot);
  }
  for (KeptLine& slot : gKept) {
    int fd = slot.fd;
    if (fd >= 0 && slot.isTty) setTtyNow(fd, slot.original);
  }
}

void releaseKeptTtys() {
  SignalsBlocked blocked;
  for (KeptLine& slot : gKept) {
    if (slot.fd < 0 || !slot.isTty) continue;
    // If the read fails, the original settings still go on, but retakeKeptTtys() then skips this
    // slot.
    slot.haveDuring = ::tcgetattr(slot.fd, &slot.during) == 0;
    setTtyNow(slot.fd, slot.original);
  }
}

void retakeKeptTtys() {
  SignalsBlocked blocked;
  for (KeptLine& slot : gKept) {
    if (slot.fd < 0 || !slot.isTty || !slot.haveDuring) continue;
    setTtyNow(slot.fd, slot.during);
    // A second call with no release in between changes nothing.
    slot.haveDuring = false;
  }
}

}  // namespace meridox
