// The command dispatcher: every extended key is a command.
#pragma once

#include <string>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Runs the command of an extended key. Ends at the loop top, at the typed-key path
// with ScreenState::keyText replaced (keys that send text), or elsewhere as the
// command names.
Next dispatchCommand(Context& ctx, const std::string& keyText);

}  // namespace meridox
