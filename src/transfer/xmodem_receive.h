// Receiving a file with XMODEM (128-byte blocks, 8-bit checksum) into the receive file.
// 1024-byte blocks (behind STX) are taken as well as 128-byte ones. receiveMode "C"
// asks with C for blocks that end in a CRC-16 (XMODEM-CRC), falling back to NAK and
// the checksum after three.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"
#include "transfer/xmodem_line.h"

namespace meridox {

// Receives one file into transfer.receiveFileName, showing a line per event, until the
// sender's end marker or a cancellation. The records go to the side file (see
// sideFileName), created when the first good block has arrived; each is written before
// its ACK. At the end marker the side file is closed and takes the name, before the
// end marker's ACK. A receipt that ends early, or a program killed meanwhile, leaves
// the file of that name as it was and the verified records in the side file, with a
// line that names it. Channel 2 is closed on return.
// A device error on the port resumes the wait for a block; a full disk shows its
// message and cancels. Other failures travel on to the recovery as usual.
[[nodiscard]] XmodemEnd runXmodemReceiver(Context& ctx);

// Where a receipt goes until it is complete: the name with the extension $$$ ($$% for a
// name that has that extension already), in the same directory.
std::string sideFileName(std::string_view name);

}  // namespace meridox
