// Alt-W: the margin width of the width alarm.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Shows the margin width and takes a new one (three characters; empty keeps it).
Next marginWidthCommand(Context& ctx);

}  // namespace meridox
