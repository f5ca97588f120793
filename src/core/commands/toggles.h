// Alt-E, Alt-M, Alt-A and Ctrl-PrtSc: echo, messages, the ANSI terminal and printout
// on and off.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

Next echoToggle(Context& ctx);
Next messagesToggle(Context& ctx);
// Alt-A: the ANSI terminal on and off.
Next ansiToggle(Context& ctx);
// Printout on opens the printer, writes its init and prints what the buffer kept.
Next printoutToggle(Context& ctx);

}  // namespace meridox
