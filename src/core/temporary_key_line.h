// Row 25 showing the ten temporary Alt-digit strings.
#pragma once

#include "core/context.h"

namespace meridox {

// For each key 1..0: its digit in normal colours, then seven cells of its string in
// reverse video (control bytes in the highlight colour on the foreground colour, a
// carriage return as the C/R substitute). Column 80 is never written.
void drawTemporaryKeyLine(Context& ctx);

}  // namespace meridox
