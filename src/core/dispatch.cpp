/*
 * Sends every key to the loop top, whatever its text.
 */
#include "core/dispatch.h"

namespace meridox {

Next dispatchCommand(Context&, const std::string&) { return Next::LoopTop; }

}  // namespace meridox
