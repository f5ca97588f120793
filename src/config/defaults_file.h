// meridox.def: the 29 defaults between two quoted markers, one CR LF line each.
#pragma once

#include "core/context.h"

namespace meridox {

// Reads meridox.def into the table on channel 1: true when the markers and the 29
// pairs were all there (the table is then applied), false when the file is damaged.
// A missing file or one that ends early raises, for the recovery table to decide.
bool readDefaultsFile(Context& ctx);
// "*** Re-initializing Default File ***", the file deleted, then rebuildDefaults.
void reinitializeDefaults(Context& ctx);
// Built-in names and values, then saveDefaults.
void rebuildDefaults(Context& ctx);
// Closes the serial port, writes meridox.def afresh from the table, then applies it.
void saveDefaults(Context& ctx);

}  // namespace meridox
