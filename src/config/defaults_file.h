// meridox.def: the 29 defaults between two quoted markers, one CR LF line each.
#pragma once

#include "config/parameter_table.h"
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
// Writes meridox.def from a table: into a new file first, put in place of the old one
// once it is whole, so a failed write (a full disk, say) leaves the old file as it was.
void writeDefaultsFile(Context& ctx, const ParameterTable& table);
// Writes meridox.def from the table, then applies it. The serial line is left alone.
void saveDefaults(Context& ctx);

}  // namespace meridox
