// Giving channels 2 and 3 back after other work borrowed them.
#pragma once

#include "core/context.h"

namespace meridox {

// Closes channel 2; while capturing, reopens the receive file for appending.
void reopenCapture(Context& ctx);
// Closes channel 3; reopens the printer while printout is on, and the transmitted
// file (128-byte records) while a transmission runs.
void restoreChannel3(Context& ctx);

}  // namespace meridox
