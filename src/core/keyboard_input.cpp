#include "core/keyboard_input.h"

namespace meridox {

std::string pollKey(Context& ctx) {
  ctx.platform.console.presentIfDue();
  return ctx.platform.keyboard.poll();
}

std::string waitKey(Context& ctx) {
  for (;;) {
    std::string key = ctx.platform.keyboard.poll();
    if (!key.empty()) return key;
    ctx.platform.waiter.waitForInput(Waiter::For::Keyboard, -1);
  }
}

}  // namespace meridox
