// Line input from the keyboard, and upper-casing of answers.
#pragma once

#include <string>

#include "core/context.h"

namespace meridox {

// inputText becomes empty, then editLine with the limit (0 means 255).
void readLine(Context& ctx, int limit);
// Continues the entry in inputText until Enter, taking at most `limit` characters.
// Control characters show as the letter 64 higher in the highlight colour; the C/R
// substitute is stored as a carriage return; Ctrl-2 gives the character 0.
void editLine(Context& ctx, int limit);
// a-z in inputText become A-Z.
void toUpper(Context& ctx);

}  // namespace meridox
