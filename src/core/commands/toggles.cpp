#include "core/commands/toggles.h"

#include "core/channel_restore.h"
#include "core/print_buffer.h"
#include "core/sites.h"

namespace meridox {

namespace {

Next toggle(Context& ctx, bool& flag, std::string_view on, std::string_view off) {
  ctx.cells().writeLine();
  flag = !flag;
  ctx.cells().writeLine(flag ? on : off);
  return Next::LoopTop;
}

}  // namespace

Next echoToggle(Context& ctx) {
  return toggle(ctx, ctx.modes().echoOn, "===ECHO ON===", "===ECHO OFF===");
}

Next messagesToggle(Context& ctx) {
  return toggle(ctx, ctx.modes().messagesOn, "===MESSAGES ON===", "===MESSAGES OFF===");
}

// The screen stays as it is; the ANSI terminal starts with its modes at their
// defaults and the cursor where the line leaves it.
Next ansiToggle(Context& ctx) {
  if (!ctx.modes().ansiOn) ctx.state.ansi.startOver();
  return toggle(ctx, ctx.modes().ansiOn, "===ANSI TERMINAL ON===", "===ANSI TERMINAL OFF===");
}

Next utf8Toggle(Context& ctx) {
  bool on = ctx.state.ansi.utf8();
  Next next = toggle(ctx, on, "===UTF-8 ON===", "===UTF-8 OFF===");
  ctx.state.ansi.setUtf8(on);
  return next;
}

// The printer buffer is left as it is: text still in it is printed once printout
// comes on again.
Next printoutToggle(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  Channels& channels = ctx.state.channels;
  screen.writeLine();
  ctx.modes().printoutOn = !ctx.modes().printoutOn;
  if (ctx.modes().printoutOn) {
    screen.writeLine("===PRINTOUT ON===");
    channels.printer.reset();
    channels.printer = ctx.platform.printer.open(ctx.settings().printerDevice, site::kOpenPrinter);
    channels.printer->write(ctx.settings().printerInit, site::kWritePrinterInit);
    // What an earlier printer failure left in the buffer is printed now.
    flushPrintBuffer(ctx);
  } else {
    channels.printer.reset();
    screen.writeLine("===PRINTOUT OFF===");
    restoreChannel3(ctx);
  }
  return Next::LoopTop;
}

}  // namespace meridox
