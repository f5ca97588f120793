// The line of an XMODEM transfer, shared by the receiver and the sender: framed input
// from the port (FramedInput), the answers and the cancel run sent, the retry timer
// and the lines of the transfer's screen. Every timeout is counted on the tick
// counter, which runs off the monotonic clock, so an interval keeps its length
// across the turn of an hour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/text.h"
#include "platform/failure.h"
#include "platform/port_string.h"
#include "transfer/framed_input.h"
#include "transfer/transfer_state.h"

namespace meridox {

// Tick periods of the quiet gap that ends the collecting of a block (about 4 s).
constexpr int kGapTicks = 73;
// The quiet gap after a lone end marker, in tick periods: the time the bytes of a block
// of `blockBytes` take at the line's speed and framing (start bit, data bits, parity,
// stop bits), and never less than 0.1 s. The end marker may be a block's first byte
// damaged on the way, and then the rest of that block follows it within this time.
// The wait can begin anywhere in a tick period, so one period more is counted.
int endMarkerGapTicks(const LineSettings& line, size_t blockBytes);
// Tick periods of a retry interval: the first count at which 10 s have surely passed.
constexpr int kIntervalTicks = 184;
// What a side sends to cancel: a run of CANs, which a peer takes at once (one CAN
// alone is easily lost in noise or taken for a stray byte).
constexpr std::string_view kCancelRun = "\x18\x18\x18\x18\x18\x18\x18\x18";
// Tick periods to wait for a peer's answer after the cancel run (about a second).
constexpr int kCancelAnswerTicks = 19;

// How a transfer ended. EndNotAcknowledged: the sender had every block acknowledged,
// but the end marker never was.
enum class XmodemEnd { Completed, CancelledByTransmitter, CancelledByReceiver, EndNotAcknowledged };

class XmodemLine : public FramedInput {
 public:
  explicit XmodemLine(Context& ctx);

  XmodemState& state() { return x_; }
  ScreenBuffer& screen() { return ctx_.cells(); }

  // What is waiting, as soon as anything is; "" after the quiet gap.
  std::string readWithTimeout() { return FramedInput::readWithTimeout(kGapTicks); }
  using FramedInput::readWithTimeout;
  void send(std::string_view bytes, Site site);
  // Sends the cancel run. A peer that answers afterwards (its answer to the block in
  // flight) may have thrown the CANs away with the rest of that block: it gets the run
  // again, a few times at most. Failures of the port end it quietly: the transfer is
  // over whatever the line does.
  void sendCancel(Site site);

  // Alt-R or Alt-T pressed since the last look sets cancelRequested.
  void checkCancelKey();
  void startTimer();
  bool timerExpired();
  // A new interval, or cancelRequested after the tenth.
  void countRetry();

  // A line of its own: the current line is ended first when something stands on it.
  void lineOfItsOwn(std::string_view text);

 private:
  XmodemState& x_;
};

}  // namespace meridox
