// Received bytes shown as `hexdump -C` shows them: the offset, sixteen bytes in hex
// (a gap after the eighth) and the same bytes as text between bars, "." for a byte
// that is no printable ASCII. Only the screen changes: the capture file and the
// printer get the text as ever.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// One line for up to 16 bytes at the offset; 78 characters for 16 bytes.
std::string hexdumpLine(uint64_t offset, std::string_view bytes);

// The bytes as received, before the strip pairs: the line being filled is drawn again
// on the cursor's row as each byte comes, and a full line ends with a line end.
void showReceivedAsHex(Context& ctx, std::string_view bytes);

// Alt-H: an empty line, then "===HEX VIEW ON===" (offsets count from 0 again) or,
// once the line being filled is ended, "===HEX VIEW OFF===".
Next hexViewToggle(Context& ctx);

}  // namespace meridox
