// Viewing a text file page by page (Alt-V), and the one rule for showing a file's line
// on the screen that view and delete share.
#pragma once

#include <string_view>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Asks for the file, shows it 20 screen lines a page with a wait for the blank between
// pages (Alt-V ends the view). The viewed file is the command's own, so a capture, a
// transmission and printout in progress keep their files. Ends at the loop top.
Next viewCommand(Context& ctx);

// Writes a line of a file on the screen from column 1 and leaves the cursor at the
// start of the next row. A line longer than the screen is wide wraps onto as many rows
// as it needs. Returns the rows it took.
int writeFileLine(ScreenBuffer& screen, std::string_view line);

}  // namespace meridox
