// Ctrl-End: a break signal on the serial line.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Holds the line in break for 3 ticks, then ends the break.
Next breakSignal(Context& ctx);

}  // namespace meridox
