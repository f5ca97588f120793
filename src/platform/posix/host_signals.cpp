#include "platform/posix/host_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/posix/signals_blocked.h"
#include "platform/posix/tty_restore.h"

namespace meridox {

namespace {

struct TerminalRestore {
  char bytes[512];
  size_t length = 0;
  termios tty{};
  bool haveTty = false;
};
TerminalRestore gRestore;

// The pipe's ends; the handlers write one byte each time they have news.
int gWake[2] = {-1, -1};
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gStopAsked = 0;
volatile sig_atomic_t gContinued = 0;
volatile sig_atomic_t gContinues = 0;  // SIGCONTs counted, never reset

constexpr int kRestoredSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT,
                                    SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kNoticedSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
struct sigaction gPrevious[std::size(kRestoredSignals)];
struct sigaction gPreviousNoticed[std::size(kNoticedSignals)];

bool isFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

// Only async-signal-safe calls: write(2), tcsetattr(3), sigaction(2), raise(3).
void restoreAndDie(int signal, siginfo_t* info, void*) {
  restoreKeptTtys();
  ssize_t ignored = ::write(STDOUT_FILENO, gRestore.bytes, gRestore.length);
  (void)ignored;
  if (gRestore.haveTty) setTtyNow(STDIN_FILENO, gRestore.tty);
  for (size_t i = 0; i < std::size(kRestoredSignals); ++i) {
    if (kRestoredSignals[i] == signal) ::sigaction(signal, &gPrevious[i], nullptr);
  }
  // A real fault recurs when the handler returns, now reaching the earlier handler
  // (or the default, a core dump); a signal sent by kill(2) is sent again.
  const bool sentByProcess = info == nullptr || info->si_code <= 0;
  if (!isFault(signal) || sentByProcess) ::raise(signal);
}

void wake() {
  const int saved = errno;
  if (gWake[1] >= 0) {
    char byte = 1;
    ssize_t ignored = ::write(gWake[1], &byte, 1);  // a full pipe has news enough
    (void)ignored;
  }
  errno = saved;
}

void notice(int signal) {
  if (signal == SIGWINCH) gResized = 1;
  if (signal == SIGTSTP) gStopAsked = 1;
  if (signal == SIGCONT) {
    gContinued = 1;
    gContinues = gContinues + 1;
  }
  wake();
}

}  // namespace

void installHostSignalHandlers() {
  ::signal(SIGPIPE, SIG_IGN);
  if (gWake[0] < 0 && ::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
  struct sigaction action {};
  action.sa_sigaction = restoreAndDie;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  for (size_t i = 0; i < std::size(kRestoredSignals); ++i) {
    ::sigaction(kRestoredSignals[i], &action, &gPrevious[i]);
  }
  // No SA_RESTART: the news ends the program's poll(2) early (the pipe wakes it too).
  struct sigaction noticed {};
  noticed.sa_handler = notice;
  sigemptyset(&noticed.sa_mask);
  noticed.sa_flags = 0;
  for (size_t i = 0; i < std::size(kNoticedSignals); ++i) {
    ::sigaction(kNoticedSignals[i], &noticed, &gPreviousNoticed[i]);
  }
}

void removeHostSignalHandlers() {
  for (size_t i = 0; i < std::size(kRestoredSignals); ++i) {
    ::sigaction(kRestoredSignals[i], &gPrevious[i], nullptr);
  }
  for (size_t i = 0; i < std::size(kNoticedSignals); ++i) {
    ::sigaction(kNoticedSignals[i], &gPreviousNoticed[i], nullptr);
  }
}

void setTerminalRestore(std::string_view bytes, const termios* hostTty) {
  SignalsBlocked blocked;
  size_t n = bytes.size() < sizeof gRestore.bytes ? bytes.size() : sizeof gRestore.bytes;
  std::memcpy(gRestore.bytes, bytes.data(), n);
  gRestore.length = n;
  if (hostTty) gRestore.tty = *hostTty;
  gRestore.haveTty = hostTty != nullptr;
}

int signalWakeFd() { return gWake[0]; }

void drainSignalWakeFd() {
  if (gWake[0] < 0) return;
  char bytes[64];
  while (::read(gWake[0], bytes, sizeof bytes) > 0) {
  }
}

unsigned continuesSoFar() { return static_cast<unsigned>(gContinues); }

SignalNews takeSignalNews() {
  SignalNews news;
  // A handler sets its flag before it writes to the pipe, and the pipe is emptied
  // (drainSignalWakeFd) before the flags are read: news arriving meanwhile is seen now
  // or wakes the next poll.
  if (gResized) {
    gResized = 0;
    news.resized = true;
  }
  if (gStopAsked) {
    gStopAsked = 0;
    news.stopAsked = true;
  }
  if (gContinued) {
    gContinued = 0;
    news.continued = true;
  }
  return news;
}

void stopUntilContinued() { ::raise(SIGSTOP); }

}  // namespace meridox
