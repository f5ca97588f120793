// The serial port on a real pty: the test holds the master side, the port opens the
// slave through MERIDOX_COM1.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/posix/host_serial_devices.h"
#include "platform/posix/poll_waiter.h"
#include "platform/posix/tty_serial_device.h"
#include "platform/posix/tty_trouble.h"
#include "platform/serial_port.h"
#include "support/failure_of.h"
#include "support/pty.h"

namespace meridox {
namespace {

constexpr Site kSite{903};

using test::Pty;

class NullConsole final : public Console {
 public:
  void present() override {}
  bool presentDue() const override { return false; }
};

std::string allByteValues() {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

using test::failureOf;

// An unprivileged user (nobody) when the tests run as root; whoever runs them otherwise.
// Its /proc entries stay readable by that user, as a program's own are.
void dropPrivileges() {
  if (::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(99);
  }
  ::prctl(PR_SET_DUMPABLE, 1);
}

// What `check` returns when run in a child process with dropPrivileges.
std::string unprivileged(const std::function<std::string()>& check) {
  int answer[2];
  if (::pipe(answer) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    dropPrivileges();
    std::string text = check();
    (void)!::write(answer[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(answer[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

class TtySerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pty.slave().empty()) << "no pty";
    setenv("MERIDOX_COM1", pty.slave().c_str(), 1);
  }
  void TearDown() override { unsetenv("MERIDOX_COM1"); }

  Pty pty;
  HostSerialDevices devices;
  BufferedSerialPort port{devices};
};

TEST_F(TtySerialTest, EveryByteValuePassesBothWaysUntouched) {
  // A pty runs 8 bits without parity whatever it is told, so even a 7-bit line
  // opens on it and passes whole bytes.
  for (const char* text : {"COM1:9600,N,8,1,CS,DS", "COM1:300,E,7,1,CS,DS"}) {
    SCOPED_TRACE(text);
    port.open(text, kSite);
    const std::string all = allByteValues();
    port.write(all, kSite);
    EXPECT_EQ(pty.readMaster(all.size()), all);

    ASSERT_EQ(::write(pty.master(), all.data(), all.size()), 256);
    NullConsole console;
    PollWaiter waiter(console, -1, {}, port);
    std::string got;
    for (int wakeUps = 0; got.size() < all.size() && wakeUps < 100; ++wakeUps) {
      waiter.waitForInput(Waiter::For::KeyboardOrSerial, 3000);
      port.waiting(kSite);
      got += port.read(port.capacity(), kSite);
    }
    EXPECT_EQ(got, all);
  }
}

TEST_F(TtySerialTest, SettingsReachTheTtyAndItsOwnAreBackAfterClose) {
  int watcher = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(watcher, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(watcher, &before), 0);

  port.open("COM1:2400,N,8,2", kSite);
  termios during{};
  ASSERT_EQ(tcgetattr(watcher, &during), 0);
  EXPECT_EQ(cfgetospeed(&during), B2400);
  EXPECT_EQ(during.c_cflag & (CSIZE | CSTOPB | PARENB | CLOCAL | CREAD | CRTSCTS),
            static_cast<tcflag_t>(CS8 | CSTOPB | CLOCAL | CREAD));
  EXPECT_EQ(during.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP), 0u);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);

  port.close();
  termios after{};
  ASSERT_EQ(tcgetattr(watcher, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  ::close(watcher);
}

TEST_F(TtySerialTest, MissingOrBusyDeviceIsUnavailable) {
  // Missing, there but no tty, and a directory.
  for (const char* path : {"/dev/no-such-tty-here", "/dev/null", "/dev"}) {
    SCOPED_TRACE(path);
    setenv("MERIDOX_COM1", path, 1);
    EXPECT_EQ(failureOf([&] { port.open("COM1:9600,N,8,1", kSite); }),
              (Failure{fail::kDeviceUnavailable, kSite}));
  }

  setenv("MERIDOX_COM1", pty.slave().c_str(), 1);
  port.open("COM1:9600,N,8,1", kSite);
  HostSerialDevices otherDevices;
  BufferedSerialPort other(otherDevices);
  EXPECT_EQ(failureOf([&] { other.open("COM1:9600,N,8,1", kSite); }),
            (Failure{fail::kDeviceUnavailable, kSite}));
  port.close();  // the lock goes with the port
  other.open("COM1:9600,N,8,1", kSite);
  EXPECT_TRUE(other.isOpen());
}

TEST_F(TtySerialTest, RefusedSettingsRaise64AndLeaveTheTtyFreeAndAsItWas) {
  int watcher = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(watcher, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(watcher, &before), 0);
  // Refused by the port string, and by the tty layer itself (no such line speed).
  EXPECT_EQ(failureOf([&] { port.open("COM1:9999,N,8,1", kSite); }),
            (Failure{fail::kBadFileName, kSite}));
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(failureOf([&] {
              TtySerialDevice::open(pty.slave(), {1, 9999, 'N', 8, 1}, kSite);
            }),
            (Failure{fail::kBadFileName, kSite}));
  termios after{};
  ASSERT_EQ(tcgetattr(watcher, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  ::close(watcher);
  port.open("COM1:9600,N,8,1", kSite);  // nothing was left locked
  EXPECT_TRUE(port.isOpen());
}

TEST_F(TtySerialTest, NewSettingsReachTheOpenTtyAndSpeedZeroNever) {
  int watcher = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(watcher, 0);
  port.open("COM1:300,N,8,1", kSite);
  struct Case {
    const char* openString;
    speed_t code;
  };
  const Case cases[] = {
      {"COM1:19200,N,8,1", B19200},   {"COM1:38400,N,8,2", B38400},   {"COM1:57600,N,8,1", B57600},
      {"COM1:115200,N,8,1", B115200}, {"COM1:230400,N,8,1", B230400}, {"COM1:1200,N,8,1", B1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.openString);
    port.reconfigure(c.openString, kSite);
    termios now{};
    ASSERT_EQ(tcgetattr(watcher, &now), 0);
    EXPECT_EQ(cfgetospeed(&now), c.code);
    EXPECT_EQ(cfgetispeed(&now), c.code);
  }
  // The lock stays with the open line throughout.
  HostSerialDevices otherDevices;
  BufferedSerialPort other(otherDevices);
  EXPECT_EQ(failureOf([&] { other.open("COM1:9600,N,8,1", kSite); }).number,
            fail::kDeviceUnavailable);

  // Speed 0 would hang the line up: refused before it reaches the tty.
  LineSettings zero{1, 0, 'N', 8, 1};
  EXPECT_EQ(failureOf([&] { port.device()->applySettings(zero, kSite); }),
            (Failure{fail::kBadFileName, kSite}));
  EXPECT_EQ(failureOf([&] { TtySerialDevice::open(pty.slave(), zero, kSite); }).number,
            fail::kDeviceUnavailable);  // still locked by the port
  termios now{};
  ASSERT_EQ(tcgetattr(watcher, &now), 0);
  EXPECT_EQ(cfgetospeed(&now), B1200);
  port.write("up", kSite);
  EXPECT_EQ(pty.readMaster(2), "up");
  ::close(watcher);
}

TEST_F(TtySerialTest, TroubleSaysWhyATtyCannotBeHad) {
  char scratch[] = "/tmp/meridox-trouble-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  std::string plainFile = std::string(scratch) + "/file";
  ::close(::open(plainFile.c_str(), O_CREAT | O_WRONLY, 0600));
  struct Case {
    std::string path;
    std::string trouble;
  };
  const Case cases[] = {
      {"/dev/no-such-tty-here", "no such file"},
      {plainFile + "/below-a-file", "no such file"},
      {"/dev/null", "not a tty"},
      {plainFile, "not a tty"},
      {scratch, "not a tty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ttyTrouble(c.path), c.trouble);
  }
  ::unlink(plainFile.c_str());
  ::rmdir(scratch);

  // Held by another process: a child takes the lock and waits to be ended.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::prctl(PR_SET_NAME, "line-holder");
    int fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) (void)!::write(ready[1], "k", 1);
    ::pause();
    ::_exit(0);
  }
  char got = 0;
  EXPECT_EQ(::read(ready[0], &got, 1), 1);
  EXPECT_EQ(ttyTrouble(pty.slave()),
            "in use by process " + std::to_string(child) + " (line-holder)");
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  // A tty the user may not open (as root the check runs as an unprivileged user).
  ::chmod(pty.slave().c_str(), 0);
  EXPECT_EQ(unprivileged([&] { return ttyTrouble(pty.slave()); }), "permission denied");
  ::chmod(pty.slave().c_str(), 0620);
}

TEST_F(TtySerialTest, TroubleNamesAProcessThatHoldsTheTtyForItself) {
  // Another program of the same user has the tty open in exclusive mode (TIOCEXCL):
  // opening it fails with EBUSY, and the holder is found among the open files in /proc.
  ::chmod(pty.slave().c_str(), 0666);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    dropPrivileges();
    ::prctl(PR_SET_NAME, "line-keeper");
    int fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0) (void)!::write(ready[1], "k", 1);
    ::pause();
    ::_exit(0);
  }
  char got = 0;
  EXPECT_EQ(::read(ready[0], &got, 1), 1);
  EXPECT_EQ(unprivileged([&] { return ttyTrouble(pty.slave()); }),
            "in use by process " + std::to_string(holder) + " (line-keeper)");
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ::chmod(pty.slave().c_str(), 0620);
}

TEST(TtyTookSettingsTest, ReadBackMustMatchExceptWhatAPtyCannotHold) {
  termios wanted{};
  cfmakeraw(&wanted);
  wanted.c_cflag = (wanted.c_cflag & ~(CSIZE | PARENB | PARODD | CSTOPB)) | CS7 | PARENB | CREAD;
  cfsetspeed(&wanted, B300);
  struct Case {
    const char* what;
    std::function<void(termios&)> change;
    bool takenByTty;
    bool takenByPty;
  };
  const Case cases[] = {
      {"as asked", [](termios&) {}, true, true},
      {"8 bits without parity",
       [](termios& t) { t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB)) | CS8; }, false, true},
      {"parity odd", [](termios& t) { t.c_cflag |= PARODD; }, false, false},
      {"2 stop bits", [](termios& t) { t.c_cflag |= CSTOPB; }, false, false},
      {"mark or space", [](termios& t) { t.c_cflag |= CMSPAR; }, false, false},
      {"another speed", [](termios& t) { cfsetspeed(&t, B1200); }, false, false},
      {"a flag that is no setting", [](termios& t) { t.c_cflag |= HUPCL; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    termios got = wanted;
    c.change(got);
    EXPECT_EQ(ttyTookSettings(wanted, got, false), c.takenByTty);
    EXPECT_EQ(ttyTookSettings(wanted, got, true), c.takenByPty);
  }
}

// A pty keeps 8 bits without parity whatever it is told; the 7-bit, even-parity line
// must still go on it again and again, as a settings screen does.
TEST_F(TtySerialTest, TheSevenBitLineGoesOnAPtyAgainAndAgain) {
  int watcher = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(watcher, 0);
  port.open("COM1:300,E,7,1,CS,DS", kSite);
  for (const char* openString : {"COM1:300,E,7,1,CS,DS", "COM1:1200,E,7,1", "COM1:1200,N,8,1",
                                 "COM1:2400,E,7,1", "COM1:2400,O,7,2"}) {
    SCOPED_TRACE(openString);
    port.reconfigure(openString, kSite);
    EXPECT_EQ(port.settings(), parsePortString(openString, kSite));
  }
  termios now{};
  ASSERT_EQ(tcgetattr(watcher, &now), 0);
  EXPECT_EQ(cfgetospeed(&now), B2400);
  EXPECT_TRUE(now.c_cflag & CSTOPB);
  ::close(watcher);
}

TEST_F(TtySerialTest, BreakOnAPtyIsHarmlessAndOutputReadsDrained) {
  port.open("COM1:9600,N,8,1", kSite);
  port.setBreak(true);
  EXPECT_TRUE(port.inBreak());
  port.setBreak(false);
  EXPECT_TRUE(port.lineTakesAByte());
  port.write("ok", kSite);
  EXPECT_EQ(pty.readMaster(2), "ok");
}

// A pty has no modem lines: its hang-up drops no DTR, waits for nothing and leaves the
// line open on its settings, every byte received before it still there.
TEST_F(TtySerialTest, HangingUpAPtyKeepsTheLineAndItsBytes) {
  port.open("COM1:9600,N,8,1", kSite);
  port.write("before", kSite);
  ASSERT_TRUE(pty.writeMaster("last words"));
  auto start = std::chrono::steady_clock::now();
  while (port.waiting(kSite) < 10 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    port.waited();
    ::poll(nullptr, 0, 5);
  }
  port.hangUp();
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.read(20, kSite), "last words");
  port.write("after", kSite);
  EXPECT_EQ(pty.readMaster(11), "beforeafter");
}

// The wait with DTR low is only for a tty that has the line to drop.
TEST_F(TtySerialTest, APtysHangUpDoesNotWait) {
  static int paused;
  paused = 0;
  auto tty = TtySerialDevice::open(pty.slave(), {1, 9600, 'N', 8, 1}, kSite,
                                   TtySerialDevice::kWriteTimeoutMs,
                                   TtySerialDevice::kReturnCheckMs, [](int) { ++paused; });
  tty->hangUp();
  EXPECT_EQ(paused, 0);
  tty->write("still open", kSite);
  EXPECT_EQ(pty.readMaster(10), "still open");
}

TEST_F(TtySerialTest, VanishedLineIsToldOnceAndTakenBackWhenATtyReturnsAtItsPath) {
  char scratch[] = "/tmp/meridox-return-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const std::string link = std::string(scratch) + "/line";
  ASSERT_EQ(::symlink(pty.slave().c_str(), link.c_str()), 0);
  // Looks at the path on every service() call.
  auto tty = TtySerialDevice::open(link, {1, 1200, 'E', 7, 1}, kSite, 2000, 0);
  const LineNews lost{LineNews::Kind::Lost, {}};
  const LineNews back{LineNews::Kind::Back, {}};
  const LineNews notATty{LineNews::Kind::Refused, "not a tty"};

  // The adapter is pulled out: the far end and the link go.
  pty.closeMaster();
  ::unlink(link.c_str());
  uint8_t bytes[64];
  EXPECT_FALSE(tty->lineLost()) << "not yet read: nothing has told it";
  EXPECT_EQ(tty->readSome(bytes, sizeof bytes, kSite), 0u);
  EXPECT_TRUE(tty->lineLost());
  EXPECT_TRUE(tty->lineLost()) << "asking takes no news";
  EXPECT_EQ(tty->takeNews(), lost);
  EXPECT_TRUE(tty->lineLost());
  EXPECT_EQ(tty->readSome(bytes, sizeof bytes, kSite), 0u);
  std::vector<pollfd> fds;
  tty->addPollFds(fds);
  EXPECT_TRUE(fds.empty()) << "a lost line must give the poll nothing to wake on";
  EXPECT_EQ(tty->pollTimeoutMs(), 0) << "but the poll wakes to look for its return";
  EXPECT_FALSE(tty->outputDrained());
  EXPECT_EQ(failureOf([&] { tty->write("x", kSite); }), (Failure{fail::kDeviceIoError, kSite}));
  tty->service();
  EXPECT_EQ(tty->takeNews(), std::nullopt) << "lost once, and nothing at the path yet";
  // New settings meanwhile are kept for the return; impossible ones are refused.
  EXPECT_EQ(failureOf([&] {
              tty->applySettings({1, 12345, 'N', 8, 1}, kSite);
            }),
            (Failure{fail::kBadFileName, kSite}));
  tty->applySettings({1, 9600, 'N', 8, 1}, kSite);

  // What appears at the path but is no tty is refused once, and never opened.
  const std::string plainFile = std::string(scratch) + "/file";
  ::close(::open(plainFile.c_str(), O_CREAT | O_WRONLY, 0600));
  for (const std::string& target : {plainFile, std::string("/dev/null")}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    tty->service();
    tty->service();
    EXPECT_EQ(tty->takeNews(), notATty);
    EXPECT_EQ(tty->takeNews(), std::nullopt);
    EXPECT_TRUE(tty->isLost());
    ::unlink(link.c_str());
    tty->service();
  }

  // A tty at the path again: taken with the settings last given, bytes pass both ways.
  Pty second;
  ASSERT_EQ(::symlink(second.slave().c_str(), link.c_str()), 0);
  tty->service();
  EXPECT_EQ(tty->takeNews(), back);
  EXPECT_EQ(tty->takeNews(), std::nullopt);
  EXPECT_FALSE(tty->lineLost());
  int watcher = ::open(second.slave().c_str(), O_RDWR | O_NOCTTY);
  termios now{};
  ASSERT_EQ(::tcgetattr(watcher, &now), 0);
  EXPECT_EQ(cfgetospeed(&now), B9600);
  EXPECT_NE(::flock(watcher, LOCK_EX | LOCK_NB), 0) << "the line is locked again";
  ::close(watcher);
  tty->write("again", kSite);
  EXPECT_EQ(second.readMaster(5), "again");
  ASSERT_TRUE(second.writeMaster("back"));
  fds.clear();
  tty->addPollFds(fds);
  ASSERT_EQ(fds.size(), 1u);
  ASSERT_EQ(::poll(fds.data(), 1, 3000), 1);
  size_t got = tty->readSome(bytes, sizeof bytes, kSite);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), got), "back");

  ::unlink(link.c_str());
  ::unlink(plainFile.c_str());
  ::rmdir(scratch);
}

TEST_F(TtySerialTest, AReturningTtyAnotherProgramHoldsIsRefusedOnceUntilItLetsGo) {
  char scratch[] = "/tmp/meridox-held-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const std::string link = std::string(scratch) + "/line";
  ASSERT_EQ(::symlink(pty.slave().c_str(), link.c_str()), 0);
  auto tty = TtySerialDevice::open(link, {1, 1200, 'E', 7, 1}, kSite, 2000, 0);
  pty.closeMaster();
  ::unlink(link.c_str());
  uint8_t bytes[16];
  EXPECT_EQ(tty->readSome(bytes, sizeof bytes, kSite), 0u);
  EXPECT_EQ(tty->takeNews(), (LineNews{LineNews::Kind::Lost, {}}));

  // The new adapter is taken first by another program (as a modem manager probing it).
  Pty second;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::prctl(PR_SET_NAME, "line-prober");
    int fd = ::open(second.slave().c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) (void)!::write(ready[1], "k", 1);
    ::pause();
    ::_exit(0);
  }
  char got = 0;
  EXPECT_EQ(::read(ready[0], &got, 1), 1);
  ASSERT_EQ(::symlink(second.slave().c_str(), link.c_str()), 0);
  tty->service();
  tty->service();
  const std::string why = "in use by process " + std::to_string(holder) + " (line-prober)";
  EXPECT_EQ(tty->takeNews(), (LineNews{LineNews::Kind::Refused, why}));
  EXPECT_EQ(tty->takeNews(), std::nullopt) << "refused once while the holder keeps it";
  EXPECT_TRUE(tty->isLost());

  // Let go: the line is taken with its settings.
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  tty->service();
  EXPECT_EQ(tty->takeNews(), (LineNews{LineNews::Kind::Back, {}}));
  EXPECT_FALSE(tty->isLost());
  tty->write("taken", kSite);
  EXPECT_EQ(second.readMaster(5), "taken");

  ::close(ready[0]);
  ::close(ready[1]);
  ::unlink(link.c_str());
  ::rmdir(scratch);
}

TEST_F(TtySerialTest, DrainLeavesEveryByteWithTheFarEndAndRaises57OnceItIsGone) {
  port.open("COM1:9600,N,8,1", kSite);
  const std::string all = allByteValues();
  port.write(all, kSite);
  port.drain(kSite);
  EXPECT_EQ(pty.readMaster(all.size()), all);
  port.write("lost", kSite);
  pty.closeMaster();
  EXPECT_EQ(failureOf([&] { port.drain(kSite); }), (Failure{fail::kDeviceIoError, kSite}));
  port.close();
  EXPECT_EQ(failureOf([&] { port.drain(kSite); }), (Failure{fail::kBadChannel, kSite}));
}

TEST_F(TtySerialTest, WriteThatCannotGetOutTimesOutWith24) {
  auto tty = TtySerialDevice::open(pty.slave(), {1, 9600, 'N', 8, 1}, kSite, 50);
  // Nobody reads the master: the pty's buffers fill and the write stalls.
  const std::string flood(1 << 20, 'x');
  EXPECT_EQ(failureOf([&] { tty->write(flood, kSite); }), (Failure{fail::kDeviceTimeout, kSite}));
}

TEST_F(TtySerialTest, AWriteThePtyTakesInPartsIsCompleted) {
  // The pty holds far less than the write: it goes in many parts while the far end
  // reads a little at a time, and every byte arrives once, in order.
  auto tty = TtySerialDevice::open(pty.slave(), {1, 9600, 'N', 8, 1}, kSite, 5000);
  std::string sent(1 << 20, '\0');
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 4096);
  std::string got;
  std::thread farEnd([&] {
    char buffer[4096];
    while (got.size() < sent.size()) {
      pollfd fd{pty.master(), POLLIN, 0};
      if (::poll(&fd, 1, 3000) <= 0) return;
      ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
      if (n <= 0) return;
      got.append(buffer, static_cast<size_t>(n));
      ::usleep(200);
    }
  });
  tty->write(sent, kSite);
  farEnd.join();
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent);
}

TEST_F(TtySerialTest, Com2IsTheDeviceNamedForIt) {
  unsetenv("MERIDOX_COM1");
  setenv("MERIDOX_COM2", pty.slave().c_str(), 1);
  port.open("COM2:19200,N,8,1", kSite);
  port.writeLine("AT", kSite);
  EXPECT_EQ(pty.readMaster(3), "AT\r");
  unsetenv("MERIDOX_COM2");
}

TEST(HostSerialDevicesTest, TheWordModemIsTheBuiltInModemWhichOutlivesThePort) {
  setenv("MERIDOX_COM1", "modem", 1);
  HostSerialDevices devices;
  BufferedSerialPort port(devices);
  NullConsole console;
  PollWaiter waiter(console, -1, {}, port);
  auto answerTo = [&](const std::string& command) {
    port.writeLine(command, kSite);
    std::string got;
    for (int wakeUps = 0; got.find("OK") == std::string::npos && wakeUps < 50; ++wakeUps) {
      waiter.waitForInput(Waiter::For::KeyboardOrSerial, 100);
      got += port.read(port.waiting(kSite), kSite);
    }
    return got;
  };
  port.open("COM1:1200,N,8,1", kSite);
  EXPECT_NE(answerTo("AT").find("OK"), std::string::npos);
  // Echo off, then a new port open: the same modem answers, still without echo.
  answerTo("ATE0");
  port.open("COM1:2400,E,7,1", kSite);
  std::string answer = answerTo("AT");
  EXPECT_NE(answer.find("OK"), std::string::npos);
  EXPECT_EQ(answer.find("AT"), std::string::npos) << answer;
  unsetenv("MERIDOX_COM1");
}

TEST(HostSerialDevicesTest, UnsetCom1IsTheModemAndCom2IsTheSecondTty) {
  unsetenv("MERIDOX_COM1");
  unsetenv("MERIDOX_COM2");
  HostSerialDevices devices;
  EXPECT_EQ(devices.deviceFor(1), HostSerialDevices::kModem);
  EXPECT_EQ(devices.deviceFor(2), "/dev/ttyS1");
}

TEST(HostSerialDevicesTest, ADeviceGivenStandsBehindCom1WhateverTheEnvironmentSays) {
  setenv("MERIDOX_COM1", "/dev/ttyS7", 1);
  unsetenv("MERIDOX_COM2");
  HostSerialDevices devices(std::string("/dev/ttyUSB3"));
  EXPECT_EQ(devices.deviceFor(1), "/dev/ttyUSB3");
  EXPECT_EQ(devices.deviceFor(2), "/dev/ttyS1");
  unsetenv("MERIDOX_COM1");
}

}  // namespace
}  // namespace meridox
