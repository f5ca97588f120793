// Giving channels 2 and 3 back after other work borrowed them.
#pragma once

#include "core/context.h"

namespace meridox {

// Closes channel 2; while capturing, reopens the receive file for appending.
void reopenCapture(Context& ctx);
// Closes the printer and reopens it while printout is on. The transmitted file keeps
// its own handle while a transmission runs (it is opened, for reading, only when it
// is missing) and is closed when none runs.
void restoreChannel3(Context& ctx);

}  // namespace meridox
