// The host process's signals: news of a signal wakes the program's poll even when it
// came before the poll began, SIGPIPE is a failed write and not a death, helper threads
// take no signals, and the serial lines kept for the handlers get their farewell and
// their settings back.
#include "platform/posix/host_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <string>

#include "platform/posix/host_serial_devices.h"
#include "platform/posix/poll_waiter.h"
#include "platform/posix/quiet_thread.h"
#include "platform/posix/tty_restore.h"
#include "platform/serial_port.h"
#include "support/pty.h"

namespace meridox {
namespace {

constexpr Site kSite{905};

class NullConsole final : public Console {
 public:
  void present() override {}
  bool presentDue() const override { return false; }
};

class HostSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { installHostSignalHandlers(); }
  void TearDown() override {
    removeHostSignalHandlers();
    drainSignalWakeFd();
    (void)takeSignalNews();
  }

  // Whether the pipe that tells of a signal's news holds a byte now.
  static bool wakePipeReadable() {
    pollfd ready{signalWakeFd(), POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
  }

  // One wait of the program's poll with nothing else to wake it. It empties the pipe only
  // when its poll found the pipe readable or a handler cut it short, so an empty pipe
  // afterwards is what shows that the signal woke it; a wait that slept through it to
  // its timeout leaves the byte behind.
  static void waitOnce() {
    NullConsole console;
    HostSerialDevices devices;
    BufferedSerialPort port{devices};
    PollWaiter waiter(console, -1, {}, port, {}, signalWakeFd());
    waiter.waitForInput(Waiter::For::KeyboardOrSerial, kWaitMs);
  }

  // Long enough that only a wait the signal failed to end reaches it.
  static constexpr int kWaitMs = 5000;
};

TEST_F(HostSignalsTest, NewsOfASignalWakesThePollAlsoWhenItCameJustBefore) {
  // Each arrives between the program's last look and its poll: the poll must not sleep.
  struct Case {
    int signal;
    bool SignalNews::*news;
  };
  const Case cases[] = {{SIGWINCH, &SignalNews::resized},
                        {SIGTSTP, &SignalNews::stopAsked},
                        {SIGCONT, &SignalNews::continued}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    ASSERT_FALSE(wakePipeReadable());
    ASSERT_EQ(::raise(c.signal), 0);
    // The handler has left its byte for the poll to come.
    ASSERT_TRUE(wakePipeReadable());
    waitOnce();
    EXPECT_FALSE(wakePipeReadable()) << "the wait did not wake on the signal's byte";
    SignalNews news = takeSignalNews();
    EXPECT_TRUE(news.*c.news);
    EXPECT_EQ(news.resized + news.stopAsked + news.continued, 1);
    // Taken: the next poll sleeps again until something happens.
    EXPECT_FALSE(takeSignalNews().resized);
  }
}

TEST_F(HostSignalsTest, AResizeFromAnotherThreadReachesTheMainPoll) {
  // Sent to the process while a helper thread runs: only this thread takes it, and the
  // wait it ends is the main thread's.
  std::promise<void> started;
  startQuietThread([&started] {
    started.set_value();
    ::usleep(100 * 1000);
    ::kill(::getpid(), SIGWINCH);
  });
  started.get_future().wait();
  waitOnce();
  EXPECT_TRUE(takeSignalNews().resized) << "the wait ended before the resize came";
  EXPECT_FALSE(wakePipeReadable()) << "the wait did not wake on the signal's byte";
}

TEST_F(HostSignalsTest, AWriteIntoAPipeNobodyReadsFailsWithEpipe) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  errno = 0;
  EXPECT_EQ(::write(ends[1], "x", 1), -1);  // the process is still here
  EXPECT_EQ(errno, EPIPE);
  ::close(ends[1]);
}

TEST(QuietThreadTest, TheThreadBlocksEverySignalAndTheCallerKeepsItsMask) {
  sigset_t before;
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  std::promise<sigset_t> mask;
  startQuietThread([&mask] {
    sigset_t own;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &own);
    mask.set_value(own);
  });
  sigset_t own = mask.get_future().get();
  for (int signal :
       {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(sigismember(&own, signal), 1);
  }
  sigset_t after;
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  for (int signal = 1; signal < NSIG; ++signal) {
    EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
  }
}

class KeptLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pty.slave().empty()) << "no pty";
    setenv("MERIDOX_COM1", pty.slave().c_str(), 1);
    slave_ = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(::tcgetattr(slave_, &original), 0);
  }
  void TearDown() override {
    if (slave_ >= 0) ::close(slave_);
    unsetenv("MERIDOX_COM1");
  }
  speed_t speedNow() {
    termios now{};
    ::tcgetattr(slave_, &now);
    return cfgetospeed(&now);
  }

  test::Pty pty;
  HostSerialDevices devices;
  BufferedSerialPort port{devices};
  termios original{};

 private:
  int slave_ = -1;
};

TEST_F(KeptLineTest, ADyingProgramSendsTheFarewellThenGivesTheTtyBack) {
  port.open("COM1:2400,N,8,1,CS,DS", kSite);
  ASSERT_EQ(speedNow(), B2400);
  port.setSignalFarewell("\x18\x18\x18\x18");
  restoreKeptTtys();  // as the handler of a killing signal does
  EXPECT_EQ(pty.readMaster(4), "\x18\x18\x18\x18");
  EXPECT_EQ(speedNow(), cfgetospeed(&original));

  // Cleared: the next death sends nothing.
  port.open("COM1:2400,N,8,1,CS,DS", kSite);
  port.setSignalFarewell("\x18\x18");
  port.setSignalFarewell("");
  restoreKeptTtys();
  pollfd ready{pty.master(), POLLIN, 0};
  EXPECT_EQ(::poll(&ready, 1, 200), 0);
}

TEST_F(KeptLineTest, AStopGivesTheTtyItsOwnSettingsAndTheContinueTakesThemAgain) {
  port.open("COM1:1200,E,7,1,CS,DS", kSite);
  ASSERT_EQ(speedNow(), B1200);
  releaseKeptTtys();
  EXPECT_EQ(speedNow(), cfgetospeed(&original));
  retakeKeptTtys();
  EXPECT_EQ(speedNow(), B1200);
  // Still the program's line.
  port.write("ok", kSite);
  EXPECT_EQ(pty.readMaster(2), "ok");
}

}  // namespace
}  // namespace meridox
