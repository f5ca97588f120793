// The tick counter: about 18.2 ticks a second, 16 bits, wrapping once an hour.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace meridox {

// Ticks from start to now on the 16-bit counter, across one wrap: 0 to 65535.
constexpr int ticksSince(int start, int now) { return (now - start) & 0xFFFF; }

// The tick counter, 0 to 65535.
int readTicks(Context& ctx);
// Returns once the counter has advanced by `ticks` (one wrap allowed for), so the
// time waited lies between ticks - 1 and ticks tick periods. Sleeps between ticks
// instead of spinning.
void waitTicks(Context& ctx, float ticks);

}  // namespace meridox
