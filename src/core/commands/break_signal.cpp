/*
 * The break lasts as long as the wait between the two setBreak calls.
 */
#include "core/commands/break_signal.h"

#include "core/ticks.h"

namespace meridox {

Next breakSignal(Context& ctx) {
  SerialPort& serial = ctx.platform.serial;
  serial.setBreak(true);
  waitTicks(ctx, 3);
  serial.setBreak(false);
  return Next::LoopTop;
}

}  // namespace meridox
