// A pseudo-terminal pair for tests: the test holds the master side and hands the
// slave's path to the program as its serial device.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace meridox::test {

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
  }
  ~Pty() { closeMaster(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& slave() const { return slave_; }
  int master() const { return master_; }
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Reads from the master until count bytes came or nothing came for a while.
  std::string readMaster(size_t count) {
    std::string got;
    char buffer[512];
    while (got.size() < count) {
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, 3000) <= 0) break;
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

  // Writes every byte to the master, waiting for room a bounded time.
  bool writeMaster(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      pollfd fd{master_, POLLOUT, 0};
      if (::poll(&fd, 1, 3000) <= 0) return false;
    }
    return true;
  }

 private:
  int master_ = -1;
  std::string slave_;
};

}  // namespace meridox::test
