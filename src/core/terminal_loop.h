// The terminal: typed keys go to the serial line, received text is filtered, shown,
// captured and printed, and XON/XOFF paces the remote.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Runs terminal passes from the given entry (LoopTop, TypedKeyPath with
// ScreenState::keyText set, or ReceivePass) until a command names a step outside
// the terminal (leaving the program, a restart). Sleeps when nothing happens.
Next runTerminalLoop(Context& ctx, Next entry);

// One chunk of received text: the strip table, the capture file, line feeds removed,
// the screen (a backspace erases), the printer.
void receiveText(Context& ctx, std::string text);

// Applies strip pairs 1 to count, in order, each to the output of the ones before.
void applyStripTable(std::string& text, const StripTable& table, int count);

}  // namespace meridox
