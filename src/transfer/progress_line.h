// The line of a transfer's screen that tells how far a file has come, written again in
// place as it goes: "Received 4096 of 10000 bytes, 2048 bytes/s, 0:03 left" (without
// "of" and the time left when the length is not known).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/screen_buffer.h"

namespace meridox {

// The text of the line: the verb ("Received", "Sent"), the bytes so far, the length when
// known, the rate over the seconds taken, and the time left at that rate (minutes and
// seconds; hours too past an hour).
std::string progressText(std::string_view verb, int64_t bytes, std::optional<int64_t> length,
                         double seconds);

class ProgressLine {
 public:
  ProgressLine(ScreenBuffer& screen, Clock& clock, std::string verb)
      : screen_(screen), clock_(clock), verb_(std::move(verb)) {}

  // A new file of that length (nothing: unknown): its time starts now.
  void start(std::optional<int64_t> length);
  // Shows the bytes so far, at most twice a second unless `now`.
  void show(int64_t bytes, bool now = false);
  // Something else was written on the screen: the next showing takes a line of its own.
  void interrupted() { shown_ = false; }

 private:
  ScreenBuffer& screen_;
  Clock& clock_;
  std::string verb_;
  std::optional<int64_t> length_;
  uint16_t lastTicks_ = 0;
  int64_t ticks_ = 0;  // since the file's start, summed so that the counter may wrap
  int64_t shownAt_ = -1;
  bool shown_ = false;
  size_t width_ = 0;
};

}  // namespace meridox
