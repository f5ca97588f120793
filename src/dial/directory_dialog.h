// Alt-D: the dialing directory, its pages and the dial prompt under them.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Opens meridox.dir, shows the page last seen and runs the dial prompt until an entry
// or a number is dialed or the user leaves. Channel 2 is given back on every way out.
Next openDirectory(Context& ctx);

}  // namespace meridox
