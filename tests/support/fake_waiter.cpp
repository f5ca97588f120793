/*
 * Each wait shows the screen where due, tells the serial port, then moves the virtual clock
 * instead of blocking.
 */
#include "support/fake_waiter.h"

#include <algorithm>
#include <optional>

namespace meridox::test {

void FakeWaiter::waitForInput(For what, int maxMs) {
  ++waits_;
  takesAtWaits_.push_back(line_.takes());
  if (what != For::StreamGap) console_.present();
  serial_.waited();
  std::optional<int64_t> next = keyboard_.nextAtMs();
  // A keyboard wait ignores the line, so bytes arriving do not end it.
  if (what != For::Keyboard && serial_.isOpen()) {
    if (std::optional<int64_t> arrival = line_.nextArrivalMs())
      next = next ? std::min(*next, *arrival) : *arrival;
    if (std::optional<int64_t> news = line_.nextNewsMs())
      next = next ? std::min(*next, *news) : *news;
  }
  int64_t now = clock_.nowMs();
  if (next && *next <= now) return;
  if (!next && maxMs < 0) throw EndOfScript{};
  int64_t until = next ? *next : now + maxMs;
  // A negative maxMs means no limit; otherwise the earlier time wins: at 100, with a key at 500
  // and maxMs 50, the clock stops at 150.
  if (maxMs >= 0) until = std::min(until, now + maxMs);
  clock_.advanceMs(until - now);
}

void FakeWaiter::sleep(int ms) {
  console_.present();
  serial_.waited();
  clock_.advanceMs(std::max(ms, 0));
}

void FakeWaiter::pause(int us) {
  console_.present();
  serial_.waited();
  clock_.advanceUs(std::max(us, 0));
}

}  // namespace meridox::test
