// The host clock: the PC tick counter run from CLOCK_MONOTONIC, and the local time
// of day and date.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace meridox {

class MonotonicClock final : public Clock {
 public:
  // The count starts where a PC's would stand at this time of day (ticks since
  // midnight) and then follows the monotonic clock, so setting the host's time
  // never makes it jump.
  MonotonicClock();

  uint16_t ticks() override;
  int msUntilNextTick() override;
  std::string timeOfDay() override;
  std::string date() override;

 private:
  // Counts of the PC's 1193182 Hz timer input since midnight; a tick is 65536 of them.
  int64_t timerCounts() const;

  int64_t countsAtStart_;
  int64_t monotonicStartNs_;
};

}  // namespace meridox
