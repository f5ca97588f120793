#include "platform/posix/tty_serial_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "platform/posix/failure_from_errno.h"
#include "platform/posix/tty_restore.h"
#include "platform/posix/tty_trouble.h"

namespace meridox {

namespace {

struct SpeedCode {
  int speed;
  speed_t code;
};

// Never B0: that speed hangs the line up instead of setting it.
constexpr std::array<SpeedCode, 30> kSpeedCodes = {{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

bool speedCode(int speed, speed_t& code) {
  for (const SpeedCode& entry : kSpeedCodes) {
    if (entry.speed == speed) {
      code = entry.code;
      return true;
    }
  }
  return false;
}

// The bits of c_cflag that carry the line settings; a tty that changes any of them
// on the way in did not take the settings.
constexpr tcflag_t kFramingBits = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;

bool frame(const LineSettings& settings, termios& tio) {
  speed_t code;
  if (!speedCode(settings.speed, code)) return false;
  cfmakeraw(&tio);
  // The program paces the line itself with XON and XOFF, and binary transfers must
  // get every byte through, so no flow control of the driver's own.
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cflag &= ~(kFramingBits | CRTSCTS);
  tio.c_cflag |= CLOCAL | CREAD;
  static constexpr std::array<tcflag_t, 4> kSizes = {CS5, CS6, CS7, CS8};
  if (settings.dataBits < 5 || settings.dataBits > 8) return false;
  tio.c_cflag |= kSizes[static_cast<size_t>(settings.dataBits - 5)];
  if (settings.stopBits == 2) tio.c_cflag |= CSTOPB;
  switch (settings.parity) {
    case 'N':
      break;
    case 'E':
      tio.c_cflag |= PARENB;
      break;
    case 'O':
      tio.c_cflag |= PARENB | PARODD;
      break;
    // Mark and space parity: the parity bit stuck at 1 or 0.
    case 'M':
      tio.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case 'S':
      tio.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      return false;
  }
  // With VMIN 1 a read finding nothing fails with EAGAIN, so a read of 0 bytes means
  // the tty hung up.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  return cfsetispeed(&tio, code) == 0 && cfsetospeed(&tio, code) == 0;
}

// Unix 98 pty slaves: majors 136 to 143.
bool isPty(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  unsigned int deviceMajor = major(info.st_rdev);
  return deviceMajor >= 136 && deviceMajor <= 143;
}

// Closes a descriptor unless released, for the early ways out of open().
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Puts the settings on the tty, starting from its present termios `from`. When the tty
// does not take them (see ttyTookSettings), `from` is put back and the result is false.
// The change is at once: output still queued goes at the new speed.
bool takeSettings(int fd, const LineSettings& settings, const termios& from) {
  termios wanted = from;
  if (!frame(settings, wanted)) return false;
  bool pty = isPty(fd);
  // A pty is asked for what it keeps anyway (8 bits, no parity): some kernels refuse,
  // with EINVAL, a request that differs from its settings only there, which would
  // refuse putting the 7-bit line on it a second time.
  if (pty) wanted.c_cflag = (wanted.c_cflag & ~(CSIZE | PARENB)) | CS8;
  termios got{};
  if (setTtyNow(fd, wanted) != 0 || ::tcgetattr(fd, &got) != 0 ||
      !ttyTookSettings(wanted, got, pty)) {
    setTtyNow(fd, from);
    return false;
  }
  return true;
}

}  // namespace

bool ttyTookSettings(const termios& wanted, const termios& got, bool pty) {
  // A pty has no wire: its driver keeps every byte 8 bits wide and drops parity
  // whatever it is told, and passes each byte whole. Holding that against it would
  // refuse the 7-bit, even-parity line most hosts are set up for.
  tcflag_t compared = pty ? kFramingBits & ~(CSIZE | PARENB) : kFramingBits;
  return (wanted.c_cflag & compared) == (got.c_cflag & compared) &&
         cfgetispeed(&wanted) == cfgetispeed(&got) && cfgetospeed(&wanted) == cfgetospeed(&got);
}

std::unique_ptr<TtySerialDevice> TtySerialDevice::open(const std::string& path,
                                                       const LineSettings& settings, Site site,
                                                       int writeTimeoutMs, int returnCheckMs,
                                                       Pause pause) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) raise(failureFromErrno(errno, HostObject::SerialDevice), site);
  FdGuard guard(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    raise(failureFromErrno(errno, HostObject::SerialDevice), site);
  termios original{};
  if (::tcgetattr(fd, &original) != 0)
    raise(failureFromErrno(errno, HostObject::SerialDevice), site);

  if (!takeSettings(fd, settings, original)) raise(fail::kBadFileName, site);
  return std::unique_ptr<TtySerialDevice>(new TtySerialDevice(
      guard.release(), original, path, settings, writeTimeoutMs, returnCheckMs, pause));
}

void TtySerialDevice::applySettings(const LineSettings& settings, Site site) {
  if (fd_ < 0) {
    // A lost line takes them when it is back; settings no tty could take are refused.
    termios probe{};
    if (!frame(settings, probe)) raise(fail::kBadFileName, site);
    settings_ = settings;
    return;
  }
  termios previous{};
  if (::tcgetattr(fd_, &previous) != 0) die(site);
  if (!takeSettings(fd_, settings, previous)) raise(fail::kBadFileName, site);
  settings_ = settings;
}

TtySerialDevice::TtySerialDevice(int fd, const termios& original, std::string path,
                                 LineSettings settings, int writeTimeoutMs, int returnCheckMs,
                                 Pause pause)
    : fd_(fd),
      original_(original),
      path_(std::move(path)),
      settings_(settings),
      writeTimeoutMs_(writeTimeoutMs),
      returnCheckMs_(returnCheckMs),
      pause_(pause) {
  keepTtyForSignals(fd_, original_);
}

TtySerialDevice::~TtySerialDevice() {
  if (fd_ >= 0) {
    forgetTtyForSignals(fd_);
    setTtyNow(fd_, original_);
    ::close(fd_);
  }
}

void TtySerialDevice::lose() {
  if (fd_ < 0) return;
  forgetTtyForSignals(fd_);
  ::close(fd_);
  fd_ = -1;
  refused_.clear();
  news_.push_back(LineNews{LineNews::Kind::Lost, {}});
  nextLook_ = Clock::now() + std::chrono::milliseconds(returnCheckMs_);
}

void TtySerialDevice::die(Site site) {
  lose();
  raise(fail::kDeviceIoError, site);
}

size_t TtySerialDevice::readSome(uint8_t* buffer, size_t max, Site) {
  if (fd_ < 0 || max == 0) return 0;
  for (;;) {
    ssize_t n = ::read(fd_, buffer, max);
    if (n > 0) return static_cast<size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    // Hung up (0, or EIO once the far side is gone) or failed: the tty is lost.
    lose();
    return 0;
  }
}

int TtySerialDevice::pollTimeoutMs() const {
  if (fd_ >= 0) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(nextLook_ - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void TtySerialDevice::service() {
  if (fd_ >= 0 || Clock::now() < nextLook_) return;
  nextLook_ = Clock::now() + std::chrono::milliseconds(returnCheckMs_);
  lookForReturn();
}

std::optional<LineNews> TtySerialDevice::takeNews() {
  if (news_.empty()) return std::nullopt;
  LineNews news = std::move(news_.front());
  news_.pop_front();
  return news;
}

void TtySerialDevice::refuse(const std::string& why) {
  if (why == refused_) return;
  refused_ = why;
  news_.push_back(LineNews{LineNews::Kind::Refused, why});
}

void TtySerialDevice::lookForReturn() {
  struct stat info {};
  // Nothing there yet, or the old device node still going away: look again later.
  if (::stat(path_.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) refused_.clear();
    if (errno != ENOENT && errno != ENOTDIR) refuse(ttyTrouble(path_));
    return;
  }
  // Only a tty is ever opened as the line.
  if (!S_ISCHR(info.st_mode)) return refuse("not a tty");
  int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENXIO || errno == ENODEV || errno == EIO || errno == ENOENT) return;
    return refuse(ttyTrouble(path_));
  }
  FdGuard guard(fd);
  termios original{};
  if (!::isatty(fd) || ::tcgetattr(fd, &original) != 0) return refuse("not a tty");
  // A node left behind by the device that went, hung up already.
  pollfd hangUp{fd, POLLIN, 0};
  if (::poll(&hangUp, 1, 0) > 0 && (hangUp.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return refuse(ttyTrouble(path_));
  }
  if (!takeSettings(fd, settings_, original)) return refuse("settings refused");
  fd_ = guard.release();
  original_ = original;
  keepTtyForSignals(fd_, original_);
  setFarewellForSignals(fd_, farewell_);
  refused_.clear();
  news_.push_back(LineNews{LineNews::Kind::Back, {}});
}

void TtySerialDevice::write(std::string_view bytes, Site site) {
  if (fd_ < 0) raise(fail::kDeviceIoError, site);
  auto deadline = Clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
  bool hungUp = false;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      deadline = Clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) die(site);
    // A tty that reports a hang-up yet still takes nothing will never take anything,
    // nor will one that takes nothing without saying why (poll would call it writable
    // again at once).
    if (hungUp || n == 0) die(site);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) raise(fail::kDeviceTimeout, site);
    pollfd fd{fd_, POLLOUT, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count()) + 1) > 0) {
      hungUp = (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
  }
}

void TtySerialDevice::setSignalFarewell(std::string_view bytes) {
  farewell_ = bytes;
  if (fd_ >= 0) setFarewellForSignals(fd_, farewell_);
}

void TtySerialDevice::setBreak(bool on) {
  if (fd_ >= 0) ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
}

void TtySerialDevice::hangUp() {
  if (fd_ < 0) return;
  int dtr = TIOCM_DTR;
  if (::ioctl(fd_, TIOCMBIC, &dtr) != 0) return;
  pause_(kHangUpMs);
  ::ioctl(fd_, TIOCMBIS, &dtr);
}

void TtySerialDevice::sleepMs(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    ::poll(nullptr, 0, static_cast<int>(left));
  }
}

void TtySerialDevice::drain(Site site) {
  if (fd_ < 0) raise(fail::kDeviceIoError, site);
  while (::tcdrain(fd_) != 0) {
    if (errno != EINTR) die(site);
  }
}

bool TtySerialDevice::outputDrained() {
  if (fd_ < 0) return false;
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) return true;
  return queued == 0;
}

void TtySerialDevice::addPollFds(std::vector<pollfd>& fds) const {
  if (fd_ >= 0) fds.push_back(pollfd{fd_, POLLIN, 0});
}

}  // namespace meridox
