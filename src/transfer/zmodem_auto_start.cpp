/*
 * Splits what the terminal receives into ordinary text and the start of a ZMODEM send, and runs a
 * receipt when such a start comes. Bytes that may still become a start stay in state.zmodemWatch
 * between reads; zmodemStartWaitMs and showHeldZmodemStart are what let them out if nothing more
 * arrives. Text left over from a receipt comes back through here, so one receipt can lead to the
 * next.
 */
#include "transfer/zmodem_auto_start.h"

#include <algorithm>
#include <utility>

#include "config/temporary_key_entry.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "transfer/xmodem_line.h"
#include "transfer/zmodem_receive.h"

namespace meridox {

namespace {

bool watching(Context& ctx) {
  const ModeFlags& modes = ctx.modes();
  return ctx.state.start.zmodemStart && !modes.captureOn && !modes.transmitting &&
         !temporaryKeyEntryRunning(ctx);
}

}  // namespace

Next remoteTextAfterTransfer(Context& ctx, std::string text, Next next) {
  if (text.empty()) return next;
  CaptureGather capture(ctx);
  std::optional<Next> again = receiveWatchingForZmodem(ctx, std::move(text), capture);
  capture.write();
  return again ? *again : next;
}

std::optional<Next> receiveWatchingForZmodem(Context& ctx, std::string text,
                                             CaptureGather& capture) {
  ZmodemStartWatch& watch = ctx.state.zmodemWatch;
  if (!watching(ctx)) {
    // Bytes held before the watch went off come first, so the text keeps its order.
    if (watch.holding()) text.insert(0, watch.release());
    receiveText(ctx, std::move(text), capture);
    return std::nullopt;
  }
  std::optional<std::string> start = watch.take(text, ctx.platform.clock);
  if (!text.empty()) receiveText(ctx, std::move(text), capture);
  if (!start) return std::nullopt;
  // Written now, because the receipt runs to its end inside the next call.
  capture.write();
  return receiveZmodemStart(ctx, std::move(*start));
}

bool showHeldZmodemStart(Context& ctx, bool onlyWhenDue) {
  ZmodemStartWatch& watch = ctx.state.zmodemWatch;
  if (!watch.holding()) return false;
  // A byte waiting at the port may complete the start, so the held ones stay until it has been
  // read.
  if (onlyWhenDue && (!watch.due(ctx.platform.clock.ticks()) ||
                      ctx.platform.serial.waiting(site::kCheckReceived) > 0))
    return false;
  receiveText(ctx, watch.release());
  return true;
}

int zmodemStartWaitMs(Context& ctx, int timeoutMs) {
  if (!ctx.state.zmodemWatch.holding()) return timeoutMs;
  const int tick = ctx.platform.clock.msUntilNextTick();
  // A negative timeout counts as no limit: with 30 ms to the tick, -1 gives 30 and 20 stays 20.
  return timeoutMs < 0 ? tick : std::min(timeoutMs, tick);
}

Next receiveZmodemStart(Context& ctx, std::string start) {
  ScreenBuffer& screen = ctx.cells();
  if (screen.column() != 1) screen.writeLine();
  // Checked before any mode changes, so a refusal has no mode to put back.
  if (ctx.settings().lineDataBits != "8") {
    screen.writeLine("*** You must communicate at 8 DATA BITS for binary or XMODEM ***");
    XmodemLine(ctx).sendCancel(site::kZmodemSendAnswer);
    return Next::LoopTop;
  }
  ModeFlags& modes = ctx.modes();
  modes.receiveMode = ReceiveMode::Zmodem;
  ctx.state.transfer.receiveFileName = ctx.settings().loggedDrive;
  showStatusMessage(ctx, " ===ZMODEM RECEIVE STARTED===  (ALT-R to Terminate)");
  // From here on watching() is false while the flag stays set.
  modes.captureOn = true;
  return zmodemReceive(ctx, std::move(start));
}

}  // namespace meridox
