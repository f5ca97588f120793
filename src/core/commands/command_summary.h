// Home: the command summary box on the right half of the screen.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Draws the summary in rows 1 to 24 from column 39; the cursor goes back.
Next commandSummary(Context& ctx);

}  // namespace meridox
