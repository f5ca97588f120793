// Alt-L: the drive that file names without one are taken on.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Shows the logged drive and takes a new one (two characters at most; empty keeps it).
Next loggedDriveCommand(Context& ctx);

}  // namespace meridox
