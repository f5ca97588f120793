/*
 * Both calls poll the same keyboard; pollKey first draws a due frame, while waitKey polls again
 * after every wake-up.
 */
#include "core/keyboard_input.h"

namespace meridox {

std::optional<PcKey> pollKey(Context& ctx) {
  ctx.platform.console.presentIfDue();
  return ctx.platform.keyboard.poll();
}

PcKey waitKey(Context& ctx) {
  for (;;) {
    if (std::optional<PcKey> key = ctx.platform.keyboard.poll()) return *key;
    ctx.platform.waiter.waitForInput(Waiter::For::Keyboard, -1);
  }
}

}  // namespace meridox
