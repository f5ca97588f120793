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
  FlowState& flow = ctx.state.flow;
  flow.xoffSent = true;
  flow.xoffTick = ctx.platform.clock.ticks();
  flow.owed = kXoff;
}

}  // namespace

void paceBeforeRead(Context& ctx) {
  const FlowState& flow = ctx.state.flow;
  if (ctx.platform.serial.freeSpace() < kLowWater &&
      (!flow.xoffSent ||
       ticksSince(flow.xoffTick, ctx.platform.clock.ticks()) >= kXoffRepeatTicks)) {
    askForXoff(ctx);
  }
  sendOwedFlowControl(ctx);
}

void releaseRemote(Context& ctx) {
  FlowState& flow = ctx.state.flow;
  if (flow.xoffSent) {
    flow.xoffSent = false;
    // An XOFF that never went out needs no XON.
    flow.owed = flow.owed == kXoff ? 0 : kXon;
  }
  sendOwedFlowControl(ctx);
}

void stopRemote(Context& ctx) {
  askForXoff(ctx);
  sendOwedFlowControl(ctx);
}

void sendOwedFlowControl(Context& ctx) {
  FlowState& flow = ctx.state.flow;
  if (flow.owed == 0 || !ctx.platform.serial.isOpen() || !ctx.platform.serial.lineTakesAByte())
    return;
  char owed = flow.owed;
  ctx.platform.serial.write(std::string(1, owed), owed == kXoff ? site::kSendXoff : site::kSendXon);
  flow.owed = 0;
}

void resetFlowControl(Context& ctx) {
  ctx.state.flow.owed = 0;
  releaseRemote(ctx);
}

void holdFlowControl(Context& ctx) {
  FlowState& flow = ctx.state.flow;
  bool xoffWentOut = flow.xoffSent && flow.owed != kXoff;
  flow.xonOnReturn = flow.xonOnReturn || xoffWentOut || flow.owed == kXon;
  flow.xoffSent = false;
  flow.owed = 0;
}

void resumeFlowControl(Context& ctx) {
  FlowState& flow = ctx.state.flow;
  flow.xoffSent = flow.xoffSent || flow.xonOnReturn;
  flow.xonOnReturn = false;
  resetFlowControl(ctx);
}

bool flowControlOwed(const Context& ctx) { return ctx.state.flow.owed != 0; }

}  // namespace meridox
