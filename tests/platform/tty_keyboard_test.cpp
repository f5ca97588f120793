// The keyboard on a real pty in raw mode: the test types into the master side, the
// keyboard reads the slave.
#include "platform/posix/tty_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/posix/host_serial_devices.h"
#include "platform/posix/host_signals.h"
#include "platform/posix/poll_waiter.h"
#include "platform/serial_port.h"

namespace meridox {
namespace {

class RawPty {
 public:
  RawPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    termios raw{};
    if (slave_ >= 0 && tcgetattr(slave_, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(slave_, TCSANOW, &raw);
    }
  }
  ~RawPty() {
    closeMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  RawPty(const RawPty&) = delete;
  RawPty& operator=(const RawPty&) = delete;

  int slave() const { return slave_; }
  void type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Waits as the program's one poll would, on the descriptor and the keyboard's own
// timeout, and tells the keyboard when it found input, until a key comes; "" if none
// comes within a few seconds.
std::string waitForKey(TtyKeyboard& keyboard) {
  for (int round = 0; round < 100; ++round) {
    if (std::optional<PcKey> key = keyboard.poll()) return key->text();
    pollfd ready{keyboard.fd(), POLLIN, 0};
    int timeout = keyboard.timeoutMs();
    if (::poll(&ready, 1, timeout < 0 ? 100 : timeout) > 0) keyboard.inputReady();
  }
  return "";
}

TEST(TtyKeyboardTest, DecodesWhatTheTerminalSends) {
  RawPty pty;
  ASSERT_GE(pty.slave(), 0);
  TtyKeyboard keyboard(pty.slave(), ShiftedFunctionKeys::Modifier);
  EXPECT_EQ(keyboard.poll(), std::nullopt) << "nothing typed yet";
  EXPECT_EQ(keyboard.timeoutMs(), -1);

  pty.type("a\x1b[5;5~\x1bx\r\x7f");
  EXPECT_EQ(waitForKey(keyboard), "a");
  EXPECT_EQ(waitForKey(keyboard), extendedKey(scan::kCtrlPgUp));
  EXPECT_EQ(waitForKey(keyboard), extendedKey(scan::kAltX));
  EXPECT_EQ(waitForKey(keyboard), "\r");
  EXPECT_EQ(waitForKey(keyboard), "\b");
  EXPECT_EQ(keyboard.poll(), std::nullopt);
}

TEST(TtyKeyboardTest, LoneEscapeComesWhenTheTimeoutExpires) {
  RawPty pty;
  ASSERT_GE(pty.slave(), 0);
  TtyKeyboard keyboard(pty.slave(), ShiftedFunctionKeys::Modifier);

  pty.type("\x1b");
  pollfd ready{keyboard.fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 3000), 1);
  EXPECT_EQ(keyboard.poll(), std::nullopt) << "ESC may begin a sequence";
  EXPECT_GE(keyboard.timeoutMs(), 0);
  EXPECT_LE(keyboard.timeoutMs(), KeyDecoder::kEscapeTimeoutMs);
  EXPECT_EQ(waitForKey(keyboard), "\x1b");
  EXPECT_EQ(keyboard.timeoutMs(), -1);

  pty.type("\x1bO");  // Alt-O is the start of an SS3 sequence until the timeout
  EXPECT_EQ(waitForKey(keyboard), extendedKey(scan::kAltO));
}

class NullConsole final : public Console {
 public:
  void present() override {}
  bool presentDue() const override { return false; }
};

TEST(TtyKeyboardTest, AKeyTheProgramsPollFindsIsReadAtOnce) {
  RawPty pty;
  ASSERT_GE(pty.slave(), 0);
  TtyKeyboard keyboard(pty.slave(), ShiftedFunctionKeys::Modifier);
  HostSerialDevices devices;
  BufferedSerialPort serial(devices);
  NullConsole console;
  PollWaiter waiter(
      console, keyboard.fd(), [&] { return keyboard.timeoutMs(); }, serial,
      [&](bool readable) { keyboard.looked(readable); });
  for (const char* typed : {"a", "b", "\x1b[A"}) {
    SCOPED_TRACE(typed);
    // The keyboard has just looked and found nothing; the key comes right after.
    EXPECT_EQ(keyboard.poll(), std::nullopt);
    pty.type(typed);
    waiter.waitForInput(Waiter::For::Keyboard, 3000);
    std::optional<PcKey> key = keyboard.poll();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->text(),
              PcKey::fromText(typed[0] == '\x1b' ? extendedKey(scan::kUp) : typed).text());
  }
}

TEST(TtyKeyboardTest, InputFoundBeforeAStopIsLookedForAgainAfterIt) {
  RawPty pty;
  ASSERT_GE(pty.slave(), 0);
  installHostSignalHandlers();
  TtyKeyboard keyboard(pty.slave(), ShiftedFunctionKeys::Modifier);
  EXPECT_EQ(keyboard.poll(), std::nullopt);
  pty.type("a");
  keyboard.looked(true);
  // Stopped and continued before the key is read; the shell took it meanwhile.
  char taken = 0;
  ASSERT_EQ(::read(pty.slave(), &taken, 1), 1);
  ASSERT_EQ(::raise(SIGCONT), 0);
  // A read trusting the look from before the stop would wait for ever.
  ::alarm(10);
  EXPECT_EQ(keyboard.poll(), std::nullopt);
  ::alarm(0);
  pty.type("b");
  EXPECT_EQ(waitForKey(keyboard), "b");
  removeHostSignalHandlers();
  drainSignalWakeFd();
  (void)takeSignalNews();
}

TEST(TtyKeyboardTest, TerminalGoneEndsThePolling) {
  {
    RawPty pty;
    ASSERT_GE(pty.slave(), 0);
    TtyKeyboard keyboard(pty.slave(), ShiftedFunctionKeys::Modifier);
    pty.closeMaster();
    EXPECT_THROW(keyboard.poll(), HostTerminalGone) << "a hung-up terminal";
  }
  {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::close(pipeFds[1]);
    TtyKeyboard keyboard(pipeFds[0], ShiftedFunctionKeys::Modifier);
    try {
      keyboard.poll();
      ADD_FAILURE() << "end of input did not end the polling";
    } catch (const HostTerminalGone& gone) {
      EXPECT_EQ(gone.errorNumber, 0) << "end of file";
    }
    ::close(pipeFds[0]);
  }
}

}  // namespace
}  // namespace meridox
