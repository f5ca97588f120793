// meridox.key: 128-byte records, a header and one record a function-key string
// (126 bytes of text padded with blanks, then its length, low byte first).
#pragma once

#include "core/context.h"

namespace meridox {

// Loads function-key strings 1 to 40 on channel 2, creating the file when it lacks
// its header; channel 2 is closed afterwards.
void loadKeyStrings(Context& ctx);
// Writes the header and 40 empty records to the open key file.
void createKeyFile(Context& ctx, File& file);

}  // namespace meridox
