// Alt-E, Alt-M, Alt-A, Alt-U and Ctrl-PrtSc: echo, messages, the ANSI terminal, its
// character set and printout on and off.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

Next echoToggle(Context& ctx);
Next messagesToggle(Context& ctx);
// Alt-A: the ANSI terminal on and off.
Next ansiToggle(Context& ctx);
// Alt-U: the ANSI terminal's host character set, code page 437 or UTF-8. It is kept
// while the dumb terminal runs, for when the ANSI terminal comes on again.
Next utf8Toggle(Context& ctx);
// Printout on opens the printer, writes its init and prints what the buffer kept.
Next printoutToggle(Context& ctx);

}  // namespace meridox
