// The line-25 entry of a temporary Alt-digit string (Alt-=): a digit chooses the
// string, a line of up to 50 bytes replaces it. Received data keep being shown while
// the entry waits: it hands the terminal the receive half of a pass and is resumed
// once the line is drained.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Alt-=: "  set Alt-(1-0):  " on row 25 and the entry waiting for its digit. The
// cursor position to go back to is in savedRow, savedColumn.
Next startTemporaryKeyEntry(Context& ctx);

// Goes on with the entry (after the terminal drained the line, savedRow and
// savedColumn holding its cursor). Ends at ReceivePass while data wait or once a
// string was set, at LoopTop when all ten strings are empty.
Next resumeTemporaryKeyEntry(Context& ctx);

// True while the entry runs (waiting for its digit or taking text).
bool temporaryKeyEntryRunning(const Context& ctx);

// Redraws row 25 as the entry shows it, for an entry resumed after the screen was
// redrawn (a failure handled, a restart).
void redrawTemporaryKeyEntry(Context& ctx);

}  // namespace meridox
