// The program's driver: start-up, the terminal loop, and the one place that turns
// the step each dialog names next into the step itself.
#pragma once

#include "core/next.h"
#include "platform/platform.h"

namespace meridox {

struct StartOptions;
// Runs the program on the given platform until it ends; returns the exit status.
int runProgram(Platform& platform);
// The same with what the command line asked of the run.
int runProgram(Platform& platform, const StartOptions& options);

struct Context;
// Runs the program with a state of the caller's (tests look at it afterwards).
int runProgram(Context& ctx);
// Runs the program from the given step on (the terminal loop's top, say).
int runFrom(Context& ctx, Next next);

}  // namespace meridox
