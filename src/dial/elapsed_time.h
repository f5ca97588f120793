// Alt-Z: the whole minutes since the call began, in a framed box at the top right.
#pragma once

#include <string_view>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Clock minutes from the start time to now, both "hh:mm:ss" (seconds ignored);
// across midnight 1440 is added. A start of "--" (no call yet) gives 0.
int elapsedMinutes(std::string_view start, std::string_view now);

// Draws the box over the terminal text; the cursor goes back to savedRow and
// savedColumn.
Next showElapsedTime(Context& ctx);

}  // namespace meridox
