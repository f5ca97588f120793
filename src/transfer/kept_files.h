// The files a sender's name may not replace in a batch receipt (YMODEM, ZMODEM), where
// the remote, not the user, names what arrives.
#pragma once

#include <string_view>

#include "core/context.h"

namespace meridox {

// Whether a received file of this name (drive and made-safe name) would take the place
// of a file the program keeps: its defaults, function keys or dialing directory, in
// the directory it runs in, whether there yet or not; the screen-dump file; or the
// printer's file while the printer is open.
bool keptFromReceipt(Context& ctx, std::string_view drive, std::string_view name);

}  // namespace meridox
