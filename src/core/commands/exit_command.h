// Alt-X: the question, and the way out of the program.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Asks for confirmation; Next::Exit on "Y", else back to the terminal.
Next exitCommand(Context& ctx);

}  // namespace meridox
