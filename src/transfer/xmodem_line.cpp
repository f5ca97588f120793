#include "transfer/xmodem_line.h"

#include "core/keyboard_input.h"
#include "core/sites.h"
#include "platform/keyboard.h"

namespace meridox {

namespace {
// A tick period is 54.9 ms; waits planned with the shorter figure wake a little early
// and look again rather than late.
constexpr int kMsPerTickFloor = 54;
}  // namespace

XmodemLine::XmodemLine(Context& ctx) : ctx_(ctx), x_(ctx.state.transfer.xmodem) {}

int XmodemLine::waiting() { return ctx_.platform.serial.waiting(site::kXmodemCheckReceived); }

char XmodemLine::readOne() {
  std::string byte = ctx_.platform.serial.read(1, site::kXmodemReadReceived);
  return byte.empty() ? '\0' : byte[0];
}

std::string XmodemLine::readWaiting() {
  int count = waiting();
  if (count <= 0) return {};
  return ctx_.platform.serial.read(count, site::kXmodemReadReceived);
}

std::string XmodemLine::purgeInput() {
  std::string dropped;
  for (std::string bytes = readWaiting(); !bytes.empty(); bytes = readWaiting()) dropped += bytes;
  return dropped;
}

std::string XmodemLine::readWithTimeout() {
  uint16_t start = ctx_.platform.clock.ticks();
  for (;;) {
    std::string bytes = readWaiting();
    if (!bytes.empty()) return bytes;
    if (!waitForBytes(start, kGapTicks, false)) return {};
  }
}

bool XmodemLine::waitForBytes(uint16_t since, int ticks, bool keyEnds) {
  Clock& clock = ctx_.platform.clock;
  for (;;) {
    noteKeys();
    if (waiting() > 0) return true;
    int passed = ticksSince(since);
    if (passed >= ticks || (keyEnds && cancelKeyPending_)) return false;
    int ms = clock.msUntilNextTick() + (ticks - passed - 1) * kMsPerTickFloor;
    ctx_.platform.waiter.waitForInput(Waiter::For::KeyboardOrSerial, ms);
  }
}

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

void XmodemLine::noteKeys() {
  while (std::optional<PcKey> key = pollKey(ctx_)) {
    if (key->isExtended() && (key->scan == scan::kAltR || key->scan == scan::kAltT))
      cancelKeyPending_ = true;
  }
}

void XmodemLine::checkCancelKey() {
  noteKeys();
  if (cancelKeyPending_) x_.cancelRequested = true;
  cancelKeyPending_ = false;
}

int XmodemLine::ticksSince(uint16_t since) {
  return static_cast<uint16_t>(ctx_.platform.clock.ticks() - since);
}

void XmodemLine::startTimer() { x_.timerStart = ctx_.platform.clock.ticks(); }

bool XmodemLine::timerExpired() { return ticksSince(x_.timerStart) >= kIntervalTicks; }

void XmodemLine::countRetry() {
  if (x_.startRetries < 9) {
    startTimer();
    ++x_.startRetries;
  } else {
    x_.cancelRequested = true;
  }
}

void XmodemLine::lineOfItsOwn(std::string_view text) {
  ScreenBuffer& screen = ctx_.screen();
  if (screen.column() != 1) screen.writeLine();
  screen.writeLine(text);
}

std::string numberText(int64_t n) { return " " + std::to_string(n) + " "; }

}  // namespace meridox
