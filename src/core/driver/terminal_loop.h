// The terminal: typed keys go to the serial line, received text is filtered, shown,
// captured and printed, and XON/XOFF paces the remote.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Runs terminal passes from the given entry (LoopTop or ReceivePass) until a command
// names a step outside the terminal (leaving the program, a restart). Sleeps when
// nothing happens.
Next runTerminalLoop(Context& ctx, Next entry);
// The same, from a pass that begins with the text of a key that sends text (one
// pressed while a file was sent): counted, echoed and sent as if typed.
Next runTerminalLoopTyping(Context& ctx, const std::string& text);

}  // namespace meridox
