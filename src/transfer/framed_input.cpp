/*
 * Reads for a transfer protocol come from two places in order: first the bytes held in pending_,
 * then the serial port. A timed read sleeps in waitForBytes and, once something is there, collects
 * it with readWaiting. The same sleep empties the keyboard, and an Alt-R or Alt-T found there
 * stays noted until takeCancelKey clears it. The two free functions only inspect bytes that a
 * caller already holds.
 */
#include "transfer/framed_input.h"

#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/sites.h"
#include "core/ticks.h"
#include "platform/keyboard.h"

namespace meridox {

namespace {
// A tick period is 54.9 ms; waits planned with the shorter figure wake a little early
// and look again rather than late.
constexpr int kMsPerTickFloor = 54;
}  // namespace

bool startsCancelRun(std::string_view bytes) {
  return bytes.size() >= 2 && bytes[0] == kCan && bytes[1] == kCan;
}

bool holdsCancelRun(std::string_view bytes) {
  if (bytes.find(std::string(4, kCan)) != std::string_view::npos) return true;
  // CAN CAN BS BS gives end = 1 and counts as a cancel; a single CAN gives end = 0 and does not.
  const size_t end = bytes.find_last_not_of('\b');
  if (end == std::string_view::npos) return false;
  return end >= 1 && bytes[end] == kCan && bytes[end - 1] == kCan;
}

int FramedInput::waiting() {
  return static_cast<int>(pending_.size()) +
         ctx_.platform.serial.waiting(site::kXmodemCheckReceived);
}

char FramedInput::readOne() {
  if (!pending_.empty()) {
    const char c = pending_.front();
    pending_.erase(0, 1);
    return c;
  }
  std::string byte = ctx_.platform.serial.read(1, site::kXmodemReadReceived);
  // An empty read comes back as NUL, which looks just like a received zero byte, so a caller has
  // to ask waiting() first.
  return byte.empty() ? '\0' : byte[0];
}

std::string FramedInput::readWaiting() {
  std::string bytes = std::move(pending_);
  // A moved-from string has no specified content; without the clear, old bytes could be read
  // twice.
  pending_.clear();
  const int count = ctx_.platform.serial.waiting(site::kXmodemCheckReceived);
  if (count > 0) bytes += ctx_.platform.serial.read(count, site::kXmodemReadReceived);
  return bytes;
}

// These bytes were read before the ones still held, so they go in front: "AB" put back before "CD"
// leaves "ABCD".
void FramedInput::putBack(std::string bytes) { pending_ = std::move(bytes) + pending_; }

std::string FramedInput::purgeInput() {
  std::string dropped;
  for (std::string bytes = readWaiting(); !bytes.empty(); bytes = readWaiting()) dropped += bytes;
  return dropped;
}

std::string FramedInput::readWithTimeout(int gapTicks) {
  const uint16_t start = ctx_.platform.clock.ticks();
  for (;;) {
    std::string bytes = readWaiting();
    if (!bytes.empty()) return bytes;
    if (!waitForBytes(start, gapTicks, false)) return {};
  }
}

bool FramedInput::waitForBytes(uint16_t since, int ticks, bool keyEnds) {
  Clock& clock = ctx_.platform.clock;
  for (;;) {
    noteKeys();
    // Bytes are looked for before the timeout and the lost line, so data that came with the last
    // tick is still delivered.
    if (waiting() > 0) return true;
    const int passed = ticksSince(since, clock.ticks());
    if (passed >= ticks || (keyEnds && cancelKeyPending_) || lineLost()) return false;
    // The rest of the current tick, then the whole ticks after it: with ticks = 18 and passed =
    // 15, that is the time to the next tick plus 2 * 54 ms.
    const int ms = clock.msUntilNextTick() + (ticks - passed - 1) * kMsPerTickFloor;
    ctx_.platform.waiter.waitForInput(Waiter::For::KeyboardOrSerial, ms);
  }
}

void FramedInput::noteKeys() {
  while (std::optional<PcKey> key = pollKey(ctx_)) {
    if (key->isExtended() && (key->scan == scan::kAltR || key->scan == scan::kAltT))
      cancelKeyPending_ = true;
  }
}

bool FramedInput::takeCancelKey() {
  noteKeys();
  const bool pressed = cancelKeyPending_;
  cancelKeyPending_ = false;
  return pressed;
}

}  // namespace meridox
