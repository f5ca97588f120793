// A clock on a virtual timeline: waits advance it at once, so tests of long waits
// take no real time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace meridox::test {

class VirtualClock : public Clock {
 public:
  // Ticks start at startTicks (to test the wrap of the counter).
  explicit VirtualClock(uint16_t startTicks = 0) : startTicks_(startTicks) {}

  uint16_t ticks() override;
  int msUntilNextTick() override;
  std::string timeOfDay() override { return timeOfDay_; }
  std::string date() override { return date_; }

  int64_t nowUs() const { return nowUs_; }
  int64_t nowMs() const { return nowUs_ / 1000; }
  void advanceUs(int64_t us) { nowUs_ += us; }
  void advanceMs(int64_t ms) { nowUs_ += ms * 1000; }
  void setTimeOfDay(std::string time) { timeOfDay_ = std::move(time); }
  void setDate(std::string date) { date_ = std::move(date); }

  // Tick periods since the start, unwrapped.
  int64_t elapsedTicks() const;

 private:
  int64_t nowUs_ = 0;
  uint16_t startTicks_;
  std::string timeOfDay_ = "12:00:00";
  std::string date_ = "12-22-2026";
};

}  // namespace meridox::test
