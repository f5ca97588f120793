#include "core/flow_control.h"

#include <string>

#include "core/constants.h"
#include "core/sites.h"
#include "core/ticks.h"

namespace meridox {

namespace {

// The XOFF threshold: fewer free bytes than this in the receive buffer.
constexpr int kLowWater = 128;
// XOFF is repeated after this many ticks (a second) while the buffer stays low.
constexpr int kXoffRepeatTicks = 19;

void askForXoff(Context& ctx) {
  ModeFlags& modes = ctx.modes();
  modes.xoffSent = true;
  modes.xoffTick = ctx.platform.clock.ticks();
  modes.flowOwed = kXoff;
}

}  // namespace

void paceBeforeRead(Context& ctx) {
  ModeFlags& modes = ctx.modes();
  if (ctx.platform.serial.freeSpace() < kLowWater &&
      (!modes.xoffSent ||
       ticksSince(modes.xoffTick, ctx.platform.clock.ticks()) >= kXoffRepeatTicks)) {
    askForXoff(ctx);
  }
  sendOwedFlowControl(ctx);
}

void releaseRemote(Context& ctx) {
  ModeFlags& modes = ctx.modes();
  if (modes.xoffSent) {
    modes.xoffSent = false;
    // An XOFF that never went out needs no XON.
    modes.flowOwed = modes.flowOwed == kXoff ? 0 : kXon;
  }
  sendOwedFlowControl(ctx);
}

void stopRemote(Context& ctx) {
  askForXoff(ctx);
  sendOwedFlowControl(ctx);
}

void sendOwedFlowControl(Context& ctx) {
  ModeFlags& modes = ctx.modes();
  if (modes.flowOwed == 0 || !ctx.platform.serial.isOpen() || !ctx.platform.serial.lineTakesAByte())
    return;
  char owed = modes.flowOwed;
  ctx.platform.serial.write(std::string(1, owed), owed == kXoff ? site::kSendXoff : site::kSendXon);
  modes.flowOwed = 0;
}

void resetFlowControl(Context& ctx) {
  ctx.modes().flowOwed = 0;
  releaseRemote(ctx);
}

}  // namespace meridox
