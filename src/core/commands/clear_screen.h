// Alt-C: the screen cleared, line 25 kept.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Clears rows 1 to 24 and redraws line 25.
Next clearScreenCommand(Context& ctx);

}  // namespace meridox
