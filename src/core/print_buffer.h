// Printer echo: characters gather in printBuffer and go to the printer a line at a
// time.
#pragma once

#include <string_view>

#include "core/context.h"

namespace meridox {

// Prints the complete lines of printBuffer (backspaces applied first) and, past 220
// characters without a line end, all of it. Printer trouble turns printout off and
// this returns to its caller.
void flushPrintBuffer(Context& ctx);
// Appends text to printBuffer and flushes. Long text goes in as many pieces as needed,
// each flushed before the next, so that the buffer never passes 255 characters and
// nothing is lost while printout stays on.
void appendToPrintBuffer(Context& ctx, std::string_view text);

}  // namespace meridox
