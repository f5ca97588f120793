// Line input from the keyboard, and upper-casing of answers.
#pragma once

#include "core/context.h"

namespace meridox {

// inputText becomes empty, inputLimit 0 becomes 255, then editLine.
void readLine(Context& ctx);
// Continues the entry in inputText until Enter, taking at most inputLimit characters.
// Control characters show as the letter 64 higher in the highlight colour; the C/R
// substitute is stored as a carriage return; Ctrl-2 gives the character 0.
void editLine(Context& ctx);
// a-z in inputText become A-Z.
void toUpper(Context& ctx);
std::string upperCaseLetters(std::string text);

}  // namespace meridox
