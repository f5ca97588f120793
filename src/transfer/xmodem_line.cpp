#include "transfer/xmodem_line.h"

#include "core/ticks.h"

namespace meridox {

XmodemLine::XmodemLine(Context& ctx) : FramedInput(ctx), x_(ctx.state.transfer.xmodem) {}

void XmodemLine::send(std::string_view bytes, Site site) {
  ctx_.platform.serial.write(bytes, site);
}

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
