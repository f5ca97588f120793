// Alt-E, Alt-M and Ctrl-PrtSc: echo, messages and printout on and off.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

Next echoToggle(Context& ctx);
Next messagesToggle(Context& ctx);
// Printout on opens the printer, writes its init and prints what the buffer kept.
Next printoutToggle(Context& ctx);

}  // namespace meridox
