#include "platform/posix/poll_waiter.h"

#include <errno.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/posix/host_signals.h"

namespace meridox {

namespace {

// The sooner of two timeouts, where -1 means none.
int sooner(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

}  // namespace

PollWaiter::PollWaiter(Console& console, int keyboardFd, std::function<int()> keyboardTimeoutMs,
                       SerialPort& serial, std::function<void(bool)> keyboardLooked, int wakeFd)
    : console_(console),
      keyboardFd_(keyboardFd),
      keyboardTimeoutMs_(std::move(keyboardTimeoutMs)),
      serial_(serial),
      keyboardLooked_(std::move(keyboardLooked)),
      wakeFd_(wakeFd) {}

void PollWaiter::waitForInput(For what, int maxMs) {
  if (what != For::StreamGap) console_.present();
  std::vector<pollfd>& fds = fds_;
  fds.clear();
  if (keyboardFd_ >= 0) fds.push_back(pollfd{keyboardFd_, POLLIN, 0});
  int timeout = maxMs;
  if (keyboardTimeoutMs_) timeout = sooner(timeout, keyboardTimeoutMs_());
  if (wakeFd_ >= 0) fds.push_back(pollfd{wakeFd_, POLLIN, 0});
  SerialDevice* device = serial_.device();
  if (device && what != For::Keyboard) {
    device->addPollFds(fds);
    timeout = sooner(timeout, device->pollTimeoutMs());
  }
  // EINTR (a signal's news) is a normal early return: the caller looks again.
  int ready = ::poll(fds.data(), fds.size(), timeout);
  if (ready >= 0 && keyboardFd_ >= 0 && keyboardLooked_) keyboardLooked_(fds[0].revents != 0);
  // The signal handlers' bytes are taken here, where the poll said they came or a
  // handler cut it short; their news is in flags the console takes as it draws, so a
  // frame costs no read of the pipe.
  const bool interrupted = ready < 0 && errno == EINTR;
  if (wakeFd_ >= 0 && (interrupted || (ready > 0 && fds[keyboardFd_ >= 0 ? 1 : 0].revents != 0))) {
    drainSignalWakeFd();
  }
  serial_.waited();
  if (device) device->service();
}

void PollWaiter::sleep(int ms) {
  console_.present();
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    ::poll(nullptr, 0, static_cast<int>(left));
  }
  serial_.waited();
}

void PollWaiter::pause(int us) {
  using Clock = std::chrono::steady_clock;
  // The time counts from the call: the drawing is done within it, not before it.
  const auto deadline = Clock::now() + std::chrono::microseconds(us);
  console_.present();
  // It sleeps at least once, however short the time: the processor goes to whoever
  // waits for it meanwhile.
  for (bool slept = false;; slept = true) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (slept && left.count() <= 0) break;
    const int64_t ns = std::max<int64_t>(left.count(), 1);
    const timespec wait{static_cast<time_t>(ns / 1'000'000'000),
                        static_cast<long>(ns % 1'000'000'000)};
    ::nanosleep(&wait, nullptr);
  }
  serial_.waited();
}

}  // namespace meridox
