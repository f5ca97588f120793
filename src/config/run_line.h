// The line the command line gives for this run, put in place of the defaults' line
// once the defaults are applied at start-up: the four line settings, COM1: when a
// device or host was given, and the default and current port open strings built
// from them. The parameter table is not touched, so meridox.def keeps its line.
#pragma once

#include "core/context.h"

namespace meridox {

// Whether the command line asked for a line or a port of its own.
bool runLineGiven(const Context& ctx);
// Puts the run's line in force; does nothing when none was given. Never opens the
// port.
void applyRunLine(Context& ctx);

}  // namespace meridox
