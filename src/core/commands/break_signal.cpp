#include "core/commands/break_signal.h"

#include "core/ticks.h"

namespace meridox {

Next breakSignal(Context& ctx) {
  SerialPort& serial = ctx.platform.serial;
  uint16_t port = ctx.settings().lineControlPort;
  uint8_t kept = serial.in(port);
  serial.out(port, kept | 0x40);
  waitTicks(ctx, 3);
  serial.out(port, kept);
  return Next::LoopTop;
}

}  // namespace meridox
