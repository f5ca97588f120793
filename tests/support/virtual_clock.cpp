#include "support/virtual_clock.h"

namespace meridox::test {

namespace {
// 1193182/65536 ticks a second.
constexpr int64_t kTickNumerator = 1193182;
constexpr int64_t kTickDenominator = 65536LL * 1000000LL;
}  // namespace

int64_t VirtualClock::elapsedTicks() const { return nowUs_ * kTickNumerator / kTickDenominator; }

uint16_t VirtualClock::ticks() { return static_cast<uint16_t>(startTicks_ + elapsedTicks()); }

int VirtualClock::msUntilNextTick() {
  int64_t next = elapsedTicks() + 1;
  // First microsecond at which the count reaches `next`.
  int64_t atUs = (next * kTickDenominator + kTickNumerator - 1) / kTickNumerator;
  int64_t ms = (atUs - nowUs_ + 999) / 1000;
  return ms < 1 ? 1 : static_cast<int>(ms);
}

}  // namespace meridox::test
