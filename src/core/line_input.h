// Line input from the keyboard.
#pragma once

#include <string>

#include "core/context.h"

namespace meridox {

// A line typed from nothing, at most `limit` characters (0 means 255), as editLine.
std::string readLine(Context& ctx, int limit);
// Continues the entry `text` (already on the screen) until Enter, taking at most
// `limit` characters, and returns it. Control characters show as the letter 64
// higher in the highlight colour; the C/R substitute is kept as a carriage return;
// Ctrl-2 gives the character 0.
std::string editLine(Context& ctx, std::string text, int limit);

}  // namespace meridox
