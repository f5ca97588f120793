// Reading the keyboard from the program: a poll that keeps the screen current, and a
// wait for one keystroke that sleeps instead of spinning.
#pragma once

#include <optional>

#include "core/context.h"
#include "platform/keyboard.h"

namespace meridox {

// The key waiting, or nothing at once when there is none.
std::optional<PcKey> pollKey(Context& ctx);
// Waits for one keystroke (nothing is shown) and returns it.
PcKey waitKey(Context& ctx);

}  // namespace meridox
