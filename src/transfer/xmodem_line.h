// The port, keyboard and timer routines that the XMODEM receiver and sender share.
// Every wait sleeps in the Waiter and wakes as soon as a byte arrives; every timeout
// is counted on the tick counter, which runs off the monotonic clock, so an interval
// keeps its length across the turn of an hour.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/next.h"
#include "core/recovery.h"
#include "platform/failure.h"
#include "transfer/transfer_state.h"

namespace meridox {

// Tick periods of the quiet gap that ends the collecting of a block (about 4 s).
constexpr int kGapTicks = 73;
// Tick periods of a retry interval: the first count at which 10 s have surely passed.
constexpr int kIntervalTicks = 184;
// What a side sends to cancel: a run of CANs, which a peer takes at once (one CAN
// alone is easily lost in noise or taken for a stray byte).
constexpr std::string_view kCancelRun = "\x18\x18\x18\x18\x18\x18\x18\x18";
// Tick periods to wait for a peer's answer after the cancel run (about a second).
constexpr int kCancelAnswerTicks = 19;

// How a transfer ended.
enum class XmodemEnd { Completed, CancelledByTransmitter, CancelledByReceiver };

class XmodemLine {
 public:
  explicit XmodemLine(Context& ctx);

  XmodemState& state() { return x_; }
  ScreenBuffer& screen() { return ctx_.screen(); }

  int waiting();
  // One waiting byte.
  char readOne();
  // Everything waiting at the port now ("" when nothing is).
  std::string readWaiting();
  // Reads and drops what is waiting, until nothing is; returns what was dropped.
  std::string purgeInput();
  // What is waiting, as soon as anything is; "" after the quiet gap (keys do not end it).
  std::string readWithTimeout();
  // Sleeps until a byte waits at the port (true) or `ticks` periods have passed since
  // `since` (false); with keyEnds, a cancel key pressed meanwhile ends it too (false).
  // Keys are noted as they come, so a waiting key never keeps the wait awake.
  bool waitForBytes(uint16_t since, int ticks, bool keyEnds);
  void send(std::string_view bytes, Site site);
  // Sends the cancel run. A peer that answers afterwards (its answer to the block in
  // flight) may have thrown the CANs away with the rest of that block: it gets the run
  // again, a few times at most. Failures of the port end it quietly: the transfer is
  // over whatever the line does.
  void sendCancel(Site site);

  // Alt-R or Alt-T pressed since the last look sets cancelRequested; other keys are
  // read and dropped.
  void checkCancelKey();
  bool cancelKeyPending() const { return cancelKeyPending_; }
  void startTimer();
  bool timerExpired();
  // A new interval, or cancelRequested after the tenth.
  void countRetry();

  // A line of its own: the current line is ended first when something stands on it.
  void lineOfItsOwn(std::string_view text);

 private:
  int ticksSince(uint16_t since);
  void noteKeys();

  Context& ctx_;
  XmodemState& x_;
  bool cancelKeyPending_ = false;
};

// Runs body. Returns nothing when it completes. A failure inside it that the recovery
// table sends to one of `ours` is recovered (shown, state changed) and its place is
// returned; any other failure travels on unchanged.
template <class Body>
std::optional<Next> resumesAt(Context& ctx, std::initializer_list<Next> ours, Body&& body) {
  try {
    body();
    return std::nullopt;
  } catch (const Failure& failure) {
    const Next where = decisionFor(ctx, failure);
    for (Next here : ours) {
      if (here != where) continue;
      (void)recover(ctx, failure, here);
      return where;
    }
    throw;
  }
}

// " 12 ": a blank in the sign position, the digits, a blank.
std::string numberText(int64_t n);

}  // namespace meridox
