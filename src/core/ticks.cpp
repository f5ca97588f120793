/*
 * Reads the platform's tick counter and waits by re-reading it after each sleep; zero ticks return
 * at once.
 */
#include "core/ticks.h"

namespace meridox {

int readTicks(Context& ctx) { return ctx.platform.clock.ticks(); }

void waitTicks(Context& ctx, float ticks) {
  const int start = readTicks(ctx);
  for (;;) {
    if (ticks <= static_cast<float>(ticksSince(start, readTicks(ctx)))) return;
    ctx.platform.waiter.sleep(ctx.platform.clock.msUntilNextTick());
  }
}

}  // namespace meridox
