// A transfer over a real line: the program's serial port on a pty (or the built-in
// modem), the poll(2) waiter and the monotonic clock of the host, and a peer program
// (lrzsz's sx or rx) run on the far end. The screen, files and state are the test
// platform's, in its temporary directory.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard.h"
#include "platform/posix/host_serial_devices.h"
#include "platform/posix/monotonic_clock.h"
#include "platform/posix/poll_waiter.h"
#include "platform/serial_port.h"
#include "support/pty.h"
#include "support/test_platform.h"

namespace meridox::test {

// A keyboard whose keys come from a function the test gives (nothing by default).
class HookKeyboard final : public Keyboard {
 public:
  std::function<std::optional<PcKey>()> next;
  std::optional<PcKey> poll() override { return next ? next() : std::nullopt; }
};

// A program run with its standard input and output on a descriptor, in a directory.
class PeerProcess {
 public:
  PeerProcess(int fd, const std::vector<std::string>& argv, const std::filesystem::path& dir)
      : dir_(dir) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    // The child: only async-signal-safe calls from here on, and exec.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    int err = ::open("peer.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) ::dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ~PeerProcess() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // What the program wrote to its standard error.
  std::string errors() const {
    std::ifstream in(dir_ / "peer.err", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  bool running() const { return pid_ > 0 && !status_; }
  // Ends the program at once and waits for it: its ends of the line are closed.
  void kill() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    status_ = 128 + SIGKILL;
  }
  void interrupt() { ::kill(pid_, SIGINT); }
  // The exit status once the program has ended, waiting at most `limit`; nothing
  // when it still runs then (it is killed when the object goes).
  std::optional<int> wait(std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (status_ || std::chrono::steady_clock::now() >= until) return status_;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The program's side on the host: its serial port opens COM1:, which stands for the
// given device (a pty's slave, or "modem").
class HostLine {
 public:
  explicit HostLine(const std::string& device) {
    ::setenv("MERIDOX_COM1", device.c_str(), 1);
    serial.open("COM1:9600,N,8,1,CS,DS", Site{1});
  }
  ~HostLine() {
    serial.close();
    ::unsetenv("MERIDOX_COM1");
  }
  HostLine(const HostLine&) = delete;
  HostLine& operator=(const HostLine&) = delete;

  TestPlatform tp;  // the temporary directory, files, screen and state
  HostSerialDevices devices;
  BufferedSerialPort serial{devices};
  MonotonicClock clock;
  HookKeyboard keyboard;
  PollWaiter waiter{tp.console, -1, {}, serial};
  Platform platform{tp.console, keyboard, serial, *tp.printer, *tp.files, clock, waiter};
  Context ctx{platform, tp.state};
};

// A pty whose master side is blocking, as a peer program on it expects.
inline void makeBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

inline bool lrzszPresent() {
  return ::system("command -v sx >/dev/null 2>&1 && command -v rx >/dev/null 2>&1") == 0;
}

}  // namespace meridox::test
