/*
 * A transfer's progress is turned into one line of text and written over its last showing. start
 * must come before the first show of each file, because it sets the tick count from which the
 * elapsed time and the rate are reckoned. show adds up the ticks on every call, even when it is
 * too soon to write. Overwriting relies on the cursor still being on the line, so other output has
 * to be reported through interrupted.
 */
#include "transfer/progress_line.h"

#include "core/text.h"
#include "core/ticks.h"

namespace meridox {

namespace {

// Tick periods between two showings (about half a second).
constexpr int64_t kShowTicks = 9;
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

std::string twoDigits(int64_t value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

// 65 seconds give "1:05", and 3725 give "1:02:05".
std::string durationText(int64_t seconds) {
  const int64_t hours = seconds / 3600;
  const int64_t minutes = seconds / 60 % 60;
  const std::string rest = twoDigits(seconds % 60);
  if (hours == 0) return std::to_string(minutes) + ":" + rest;
  return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + rest;
}

}  // namespace

std::string progressText(std::string_view verb, int64_t bytes, std::optional<int64_t> length,
                         double seconds) {
  const auto rate = seconds > 0 ? static_cast<int64_t>(static_cast<double>(bytes) / seconds) : 0;
  std::string text(verb);
  text += numberText(bytes);
  if (length) text += "of" + numberText(*length);
  text += "bytes," + numberText(rate) + "bytes/s";
  if (length && rate > 0) {
    // Rounded up, so that 0:00 appears only when nothing is left: 100 bytes at 2048 bytes/s give 1
    // second.
    const int64_t left = *length > bytes ? (*length - bytes + rate - 1) / rate : 0;
    text += ", " + durationText(left) + " left";
  }
  return text;
}

void ProgressLine::start(std::optional<int64_t> length) {
  length_ = length;
  lastTicks_ = clock_.ticks();
  ticks_ = 0;
  // A negative value lets the first show of a file through without the half-second wait.
  shownAt_ = -1;
  shown_ = false;
}

void ProgressLine::show(int64_t bytes, bool now) {
  const uint16_t ticks = clock_.ticks();
  // Done before the early return below, so that each span added is only the time between two calls
  // and not between two showings.
  ticks_ += ticksSince(lastTicks_, ticks);
  lastTicks_ = ticks;
  if (!now && shownAt_ >= 0 && ticks_ - shownAt_ < kShowTicks) return;
  shownAt_ = ticks_;
  std::string text =
      progressText(verb_, bytes, length_, static_cast<double>(ticks_) / kTicksPerSecond);
  if (shown_) {
    screen_.locate(screen_.row(), 1);
    // Blanks cover the tail of a longer earlier text, for instance when the time left loses a
    // digit.
    if (text.size() < width_) text.resize(width_, ' ');
  } else if (screen_.column() != 1) {
    screen_.writeLine();
  }
  width_ = text.size();
  screen_.write(text);
  shown_ = true;
}

}  // namespace meridox
