// The screen dump: the text of rows 1 to 24 appended, with a dated trailer, to the
// screen-dump file.
#pragma once

#include <string>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Borrows channel 2 for the screen-dump file and gives it back to a capture in
// progress before the terminal loop runs again. Ends at the loop top.
Next screenDumpCommand(Context& ctx);

// What one dump appends: 24 lines of the 79 codes of columns 1 to 79, then the
// trailer with the date and time of day. Lines end in CR LF.
std::string screenDumpText(const ScreenBuffer& screen, const std::string& date,
                           const std::string& time);

}  // namespace meridox
