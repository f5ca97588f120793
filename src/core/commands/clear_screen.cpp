#include "core/commands/clear_screen.h"

#include "core/constants.h"
#include "core/status_line.h"

namespace meridox {

Next clearScreenCommand(Context& ctx) {
  ctx.cells().put(kClearScreen);
  ctx.cells().writeLine();
  refreshLine25(ctx);
  return Next::LoopTop;
}

}  // namespace meridox
