// Receiving a file with XMODEM (128-byte blocks, 8-bit checksum) into the receive file.
#pragma once

#include "core/context.h"
#include "transfer/xmodem_line.h"

namespace meridox {

// Receives one file into transfer.receiveFileName, showing a line per event, until the
// sender's end marker or a cancellation. The file of that name is replaced only once
// the first good block has arrived (or the end marker, for an empty file): a receipt
// that fails before then leaves it as it was. Each record is written before its ACK
// and the file is closed before the end marker's ACK; after a cancellation the records
// already verified stay on disk. Channel 2 is closed on return.
// A device error on the port resumes the wait for a block; a full disk shows its
// message and cancels. Other failures travel on to the recovery as usual.
[[nodiscard]] XmodemEnd runXmodemReceiver(Context& ctx);

}  // namespace meridox
