#include "platform/posix/poll_waiter.h"

#include <poll.h>

#include <chrono>
#include <vector>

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
                       SerialPort& serial, std::function<void()> keyboardReady, int wakeFd)
    : console_(console),
      keyboardFd_(keyboardFd),
      keyboardTimeoutMs_(std::move(keyboardTimeoutMs)),
      serial_(serial),
      keyboardReady_(std::move(keyboardReady)),
      wakeFd_(wakeFd) {}

void PollWaiter::waitForInput(For what, int maxMs) {
  console_.present();
  std::vector<pollfd> fds;
  if (keyboardFd_ >= 0) fds.push_back(pollfd{keyboardFd_, POLLIN, 0});
  int timeout = maxMs;
  if (keyboardTimeoutMs_) timeout = sooner(timeout, keyboardTimeoutMs_());
  if (wakeFd_ >= 0) fds.push_back(pollfd{wakeFd_, POLLIN, 0});
  SerialDevice* device = serial_.device();
  if (device && what == For::KeyboardOrSerial) {
    device->addPollFds(fds);
    timeout = sooner(timeout, device->pollTimeoutMs());
  }
  // EINTR (a signal's news) is a normal early return: the caller looks again.
  int ready = ::poll(fds.data(), fds.size(), timeout);
  if (ready > 0 && keyboardFd_ >= 0 && fds[0].revents != 0 && keyboardReady_) keyboardReady_();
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

}  // namespace meridox
