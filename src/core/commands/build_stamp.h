// Shift-Tab: the build stamp.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Writes the build stamp on a line of its own.
Next buildStamp(Context& ctx);

}  // namespace meridox
