// Reading the keyboard from the program: a poll that keeps the screen current, and a
// wait for one keystroke that sleeps instead of spinning.
#pragma once

#include <string>

#include "core/context.h"

namespace meridox {

// The key text waiting, or "" at once when there is none.
std::string pollKey(Context& ctx);
// Waits for one keystroke (nothing is shown) and returns its key text.
std::string waitKey(Context& ctx);

}  // namespace meridox
