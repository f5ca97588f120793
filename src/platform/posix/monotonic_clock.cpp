/*
 * Tick counts come from the local time read once at construction plus the CLOCK_MONOTONIC time
 * elapsed since, while timeOfDay() and date() read the host's clock at each call. After the host's
 * time is set, the two can therefore disagree.
 */
#include "platform/posix/monotonic_clock.h"

#include <time.h>

#include <cstdio>

namespace meridox {

namespace {

constexpr int64_t kTimerHz = 1193182;
constexpr int64_t kCountsPerTick = 65536;
constexpr int64_t kNsPerSecond = 1000000000;

int64_t nowNs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

// Timer counts in a span of nanoseconds, split so that the product cannot overflow.
int64_t countsIn(int64_t ns) {
  // Whole seconds and the rest are converted apart: 1.5 s gives 1193182 + 596591 = 1789773.
  // Multiplied in one go, 64 bits would overflow after a little over two hours.
  return ns / kNsPerSecond * kTimerHz + ns % kNsPerSecond * kTimerHz / kNsPerSecond;
}

tm localNow() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

MonotonicClock::MonotonicClock() : monotonicStartNs_(nowNs(CLOCK_MONOTONIC)) {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  tm local{};
  localtime_r(&wall.tv_sec, &local);
  int64_t sinceMidnightNs =
      static_cast<int64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * kNsPerSecond +
      wall.tv_nsec;
  countsAtStart_ = countsIn(sinceMidnightNs);
}

int64_t MonotonicClock::timerCounts() const {
  return countsAtStart_ + countsIn(nowNs(CLOCK_MONOTONIC) - monotonicStartNs_);
}

uint16_t MonotonicClock::ticks() {
  // Wraps to 0 after 65535, about once an hour, and is not reset at midnight.
  return static_cast<uint16_t>(timerCounts() / kCountsPerTick & 0xFFFF);
}

int MonotonicClock::msUntilNextTick() {
  int64_t counts = timerCounts();
  int64_t left = kCountsPerTick - counts % kCountsPerTick;
  // Rounded up so that a wait does not end before the tick: a full 65536 counts last 54.9 ms and
  // give 55.
  int64_t ms = (left * 1000 + kTimerHz - 1) / kTimerHz;
  return ms < 1 ? 1 : static_cast<int>(ms);
}

std::string MonotonicClock::timeOfDay() {
  tm local = localNow();
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string MonotonicClock::date() {
  tm local = localNow();
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

}  // namespace meridox
