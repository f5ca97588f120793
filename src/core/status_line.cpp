/*
 * Redraws row 25 and returns the cursor through the dialog's savedRow and savedColumn.
 * refreshLine25 stores the cursor there before it picks a line; drawStatusLine called alone goes
 * to whatever position was stored last.
 */
#include "core/status_line.h"

#include <string>

#include "core/screen_helpers.h"
#include "core/temporary_key_line.h"

namespace meridox {

namespace {
constexpr std::string_view kHelpLine =
    "^PrtSc=prnt  Alt- T=tran R=recv V=view D=dial E=echo M=mesg X=exit <Home>=Help";
static_assert(kHelpLine.size() == 78);
}  // namespace

void drawStatusLine(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.locate(25, 1);
  if (ctx.modes().helpLineOn) {
    screen.put(' ');
    writeReverse(ctx, kHelpLine);
  } else {
    // As wide as the blank plus the 78-character help text, so it covers that line fully.
    screen.write(std::string(79, ' '));
  }
  screen.locate(ctx.dialog().savedRow, ctx.dialog().savedColumn);
}

void refreshLine25(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  ctx.dialog().savedRow = screen.row();
  ctx.dialog().savedColumn = screen.column();
  if (ctx.state.keys.anyTemporary()) {
    screen.showCursor(true);
    drawTemporaryKeyLine(ctx);
    screen.locate(ctx.dialog().savedRow, ctx.dialog().savedColumn);
    return;
  }
  drawStatusLine(ctx);
}

}  // namespace meridox
