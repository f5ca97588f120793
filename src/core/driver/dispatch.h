// The command dispatcher: every extended key is a command.
#pragma once

#include <string>

#include "core/context.h"
#include "core/next.h"
#include "platform/keyboard.h"

namespace meridox {

// Runs the command of an extended key, with commandKey set to its scan code (PgDn as
// Alt-R, PgUp as Alt-T) and the cursor saved. Ends at the loop top, at the typed-key
// path with ScreenState::keyText replaced (keys that send text), or elsewhere as the
// command names.
Next dispatchCommand(Context& ctx, PcKey key);

}  // namespace meridox
