/*
 * Adds timing, retry counting and cancelling to the framed input for XMODEM transfers. The timer's
 * start, the retry count and the cancel request live in the shared transfer state. A cancel key or
 * too many retries only raises the request; nothing here acts on it.
 */
#include "transfer/xmodem_line.h"

#include <algorithm>

#include "core/ticks.h"

namespace meridox {

namespace {
// The PC's timer input: a tick period is 65536 of its counts.
constexpr int64_t kTimerHz = 1193182;
constexpr int64_t kCountsPerTick = 65536;
constexpr int64_t kEndMarkerGapFloorUs = 100'000;
}  // namespace

int endMarkerGapTicks(const LineSettings& line, size_t blockBytes) {
  if (line.speed <= 0) return kGapTicks;
  const int64_t bitsPerByte = 1 + line.dataBits + (line.parity == 'N' ? 0 : 1) + line.stopBits;
  const int64_t bits = static_cast<int64_t>(blockBytes) * bitsPerByte;
  const int64_t us =
      std::max(kEndMarkerGapFloorUs, (bits * 1'000'000 + line.speed - 1) / line.speed);
  const int64_t perTick = kCountsPerTick * 1'000'000;
  // Rounds up: 132 bytes at 9600 with 8 data bits, no parity and 1 stop bit take 137500 us, about
  // 2.5 periods, so 3.
  const int64_t periods = (us * kTimerHz + perTick - 1) / perTick;
  // The first tick may come right after the wait starts, so one more is needed to cover the full
  // time.
  return static_cast<int>(periods) + 1;
}

XmodemLine::XmodemLine(Context& ctx) : FramedInput(ctx), x_(ctx.state.transfer.xmodem) {}

void XmodemLine::send(std::string_view bytes, Site site) {
  ctx_.platform.serial.write(bytes, site);
}

// Sends the run at most three times. A failure is swallowed, so cancelling on a broken line does
// not throw it at the caller.
void XmodemLine::sendCancel(Site site) {
  try {
    for (int round = 0; round < 3; ++round) {
      send(kCancelRun, site);
      if (!waitForBytes(ctx_.platform.clock.ticks(), kCancelAnswerTicks, false)) return;
      // The peer's own run of CANs: it has given up.
      if (purgeInput().find(kCancelRun.substr(0, 2)) != std::string::npos) return;
    }
  } catch (const Failure&) {
    // Nothing to do: the line is in trouble and the transfer has ended.
  }
}

void XmodemLine::checkCancelKey() {
  if (takeCancelKey()) x_.cancelRequested = true;
}

void XmodemLine::startTimer() { x_.timerStart = ctx_.platform.clock.ticks(); }

bool XmodemLine::timerExpired() {
  return ticksSince(x_.timerStart, ctx_.platform.clock.ticks()) >= kIntervalTicks;
}

void XmodemLine::countRetry() {
  // Counting from 0, nine calls restart the timer; the tenth requests the cancel instead.
  if (x_.startRetries < 9) {
    startTimer();
    ++x_.startRetries;
  } else {
    x_.cancelRequested = true;
  }
}

void XmodemLine::lineOfItsOwn(std::string_view text) {
  ScreenBuffer& screen = ctx_.cells();
  if (screen.column() != 1) screen.writeLine();
  screen.writeLine(text);
}

}  // namespace meridox
