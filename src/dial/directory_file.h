// meridox.dir on channel 2: opening it (creating or re-initialising it as needed),
// its records by number, and the dialing command and long-distance numbers of
// records 2 to 4. Record n + 4 holds entry n.
#pragma once

#include "core/context.h"
#include "dial/directory_record.h"

namespace meridox {

// Closes channel 2 (a capture file with it) and opens meridox.dir there, created
// when missing. A file without the header is initialised in full; one that held
// anything is first kept as meridox.dir.bak. Returns whether that happened.
bool openDirectoryFile(Context& ctx);
// Rewrites records 1 to 4 from memory ("ATDT" when the dialing command is empty) and
// writes the blank entry over entries first to last (none when first > last).
void initialiseDirectory(Context& ctx, int first, int last);

DirectoryRecord readDirectoryRecord(Context& ctx, int record);
void writeDirectoryRecord(Context& ctx, int record, const DirectoryRecord& data);
inline DirectoryRecord readEntry(Context& ctx, int entry) {
  return readDirectoryRecord(ctx, entry + 4);
}

// Loads the dialing command and the two long-distance numbers from records 2 to 4.
void loadDialingNumbers(Context& ctx);

// Gives channel 2 back: the directory is closed, a capture file reopened.
void leaveDirectory(Context& ctx);

constexpr std::string_view kDirectoryBackupName = "meridox.dir.bak";

}  // namespace meridox
