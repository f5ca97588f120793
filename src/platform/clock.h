// Time: the PC's tick counter (1193182/65536 ticks a second, low 16 bits), the time of
// day and the date.
#pragma once

#include <cstdint>
#include <string>

namespace meridox {

class Clock {
 public:
  virtual ~Clock() = default;
  // The low 16 bits of the tick count; wraps after 65535, about once an hour.
  virtual uint16_t ticks() = 0;
  // Milliseconds until the tick count next advances (at least 1).
  virtual int msUntilNextTick() = 0;
  // "hh:mm:ss", local time.
  virtual std::string timeOfDay() = 0;
  // "mm-dd-yyyy", local time.
  virtual std::string date() = 0;
};

}  // namespace meridox
