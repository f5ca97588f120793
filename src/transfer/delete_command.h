// Deleting a file (Alt-Y): its first lines are shown and the user confirms.
#pragma once

#include <optional>
#include <string>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Asks for the file, shows its first five lines, asks "***ARE YOU SURE (y/n)?" and
// deletes it on Y. A file the program is writing or sending is not deleted. The file is
// the command's own, so a capture, a transmission and printout in progress keep their
// files. Ends at the loop top.
Next deleteCommand(Context& ctx);

// Why the named file, open as `file`, may not be deleted now (the capture file, the
// file being sent, the file printout goes to, the screen-dump file), as a line to
// show; nothing when it may.
std::optional<std::string> fileInUse(Context& ctx, const std::string& name, const File& file);

}  // namespace meridox
