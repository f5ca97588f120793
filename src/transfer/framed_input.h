// The input side of a transfer protocol's line: bytes from the port, framed by the
// protocol above it. What a protocol has read but not yet used (the start of the next
// block that came in the same read as the last one) is put back and read first, so
// no byte is lost between frames. Every wait sleeps in the Waiter and wakes as soon
// as a byte arrives; timeouts are counted on the tick counter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/context.h"

namespace meridox {

// Two CANs in a row: how a peer that gives up begins its cancel.
bool startsCancelRun(std::string_view bytes);
// Whether bytes about to be thrown away hold a peer's cancel: a run of four CANs or
// more anywhere, or of two or more at the end (backspaces after them not counted),
// the rest of the run having gone in an earlier or still to come read.
bool holdsCancelRun(std::string_view bytes);

class FramedInput {
 public:
  explicit FramedInput(Context& ctx) : ctx_(ctx) {}

  // Bytes waiting: those put back and those at the port.
  int waiting();
  // One waiting byte.
  char readOne();
  // Everything waiting now ("" when nothing is).
  std::string readWaiting();
  // What is waiting, as soon as anything is; "" after `gapTicks` without a byte (keys
  // do not end the wait).
  std::string readWithTimeout(int gapTicks);
  // Bytes read beyond the end of a frame: they are the first read next.
  void putBack(std::string bytes);
  // Reads and drops what is waiting, until nothing is; returns what was dropped.
  std::string purgeInput();
  // Sleeps until a byte waits (true) or `ticks` periods have passed since `since`
  // (false); with keyEnds, a cancel key pressed meanwhile ends it too (false). A line
  // that is lost ends it at once (false). Keys are noted as they come, so a waiting
  // key never keeps the wait awake.
  bool waitForBytes(uint16_t since, int ticks, bool keyEnds);
  // The device behind the port has vanished (a USB adapter pulled out): nothing more
  // will come. Its news stays for the terminal to show.
  bool lineLost() { return ctx_.platform.serial.lineLost(); }

  // Alt-R or Alt-T pressed and not yet taken; other keys are read and dropped.
  bool cancelKeyPending() const { return cancelKeyPending_; }
  // Looks at the keys; true when a cancel key was pressed since the last take.
  bool takeCancelKey();

 protected:
  Context& ctx_;

 private:
  void noteKeys();

  std::string pending_;
  bool cancelKeyPending_ = false;
};

}  // namespace meridox
