// The terminal: typed keys go to the serial line, received text is filtered, shown,
// captured and printed, and XON/XOFF paces the remote.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Runs terminal passes from the given entry (LoopTop, TypedKeyPath with
// ScreenState::keyText set, or ReceivePass) until a command names a step outside
// the terminal (leaving the program, a restart). Sleeps when nothing happens.
Next runTerminalLoop(Context& ctx, Next entry);

}  // namespace meridox
