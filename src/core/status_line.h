// Line 25: the help line, a blank line, or the temporary-key line.
#pragma once

#include "core/context.h"

namespace meridox {

// The help line (or 79 blanks) on row 25; the cursor goes to savedRow, savedColumn.
void drawStatusLine(Context& ctx);
// Keeps the cursor in savedRow/savedColumn and redraws row 25: the temporary-key line
// when any temporary string is set, otherwise the status line.
void refreshLine25(Context& ctx);

}  // namespace meridox
