// Ctrl-End: a break signal on the serial line.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Holds the line in break for 3 ticks through the line-control register.
Next breakSignal(Context& ctx);

}  // namespace meridox
