#include "core/ticks.h"

namespace meridox {

int readTicks(Context& ctx) { return ctx.platform.clock.ticks(); }

void waitTicks(Context& ctx, float ticks) {
  long start = readTicks(ctx);
  for (;;) {
    long now = readTicks(ctx);
    if (now < start) now += 65536;
    if (static_cast<double>(start) + ticks <= static_cast<double>(now)) return;
    ctx.platform.waiter.sleep(ctx.platform.clock.msUntilNextTick());
  }
}

}  // namespace meridox
