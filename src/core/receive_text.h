// The receive path of the terminal: what happens to one chunk of received text.
#pragma once

#include <string>

#include "config/settings.h"
#include "core/context.h"

namespace meridox {

// One chunk of received text: the strip table, the capture file, line feeds removed,
// the screen (a backspace erases), the printer.
void receiveText(Context& ctx, std::string text);

// Applies strip pairs 1 to count, in order, each to the output of the ones before.
void applyStripTable(std::string& text, const StripTable& table, int count);

}  // namespace meridox
