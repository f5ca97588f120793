#include "platform/posix/tty_trouble.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace meridox {

namespace {

// The process, other than this one, that holds a lock on the file (flock or POSIX),
// from /proc/locks, whose lines read "1: FLOCK  ADVISORY  WRITE 1234 00:1b:3 0 EOF".
std::optional<long> lockHolder(const struct stat& info) {
  std::ifstream locks("/proc/locks");
  std::string line;
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, file;
    if (!(fields >> number >> kind)) continue;
    if (kind == "->") fields >> kind;  // a waiter, listed under the holder
    if (!(fields >> mode >> access >> pid >> file) || file != device) continue;
    long holder = std::strtol(pid.c_str(), nullptr, 10);
    if (holder > 0 && holder != ::getpid()) return holder;
  }
  return std::nullopt;
}

// A process, other than this one, with the device open, from /proc/N/fd.
std::optional<long> openedBy(const struct stat& info) {
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    std::string name = process.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    long pid = std::strtol(name.c_str(), nullptr, 10);
    if (pid == ::getpid()) continue;
    std::error_code ignored;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", ignored)) {
      struct stat target {};
      if (::stat(fd.path().c_str(), &target) == 0 && S_ISCHR(target.st_mode) &&
          target.st_rdev == info.st_rdev) {
        return pid;
      }
    }
  }
  return std::nullopt;
}

// The command name of a process, from /proc/N/comm; empty when it cannot be read.
std::string commandOf(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::string inUseBy(std::optional<long> holder) {
  if (!holder) return "in use by another program";
  std::string text = "in use by process " + std::to_string(*holder);
  std::string command = commandOf(*holder);
  if (!command.empty()) text += " (" + command + ")";
  return text;
}

// What is wrong with a tty that opened: not a tty, locked, or unreadable settings.
std::string troubleOfOpenTty(int fd, const struct stat& info) {
  if (!::isatty(fd)) return "not a tty";
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return inUseBy(lockHolder(info));
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return std::strerror(errno);
  return "not available";
}

}  // namespace

std::string ttyTrouble(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "no such file";
    if (errno == EACCES) return "permission denied";
    return std::strerror(errno);
  }
  if (!S_ISCHR(info.st_mode)) return "not a tty";
  if (std::optional<long> holder = lockHolder(info)) return inUseBy(holder);
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (error == EACCES || error == EPERM) return "permission denied";
    if (error == EBUSY) return inUseBy(openedBy(info));
    if (error == ENXIO || error == ENODEV) return "no such device";
    return std::strerror(error);
  }
  std::string why = troubleOfOpenTty(fd, info);
  ::close(fd);
  return why;
}

}  // namespace meridox
