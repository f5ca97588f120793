// What the command line asks for once the terminal first starts: a capture, then a
// host or a directory entry dialed.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Carries the requests out the first time it is called; later calls (a warm
// restart) do nothing. Returns where the program goes on.
Next carryOutStartRequests(Context& ctx);

}  // namespace meridox
