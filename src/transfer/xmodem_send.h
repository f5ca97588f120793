// Sending a file with XMODEM (128-byte blocks, 8-bit checksum; the last block filled
// up with zero bytes). A receiver that asks with C gets blocks that end in a CRC-16;
// transmitMode "K" sends 1024-byte blocks, the tail in 128-byte ones.
#pragma once

#include "core/context.h"
#include "transfer/xmodem_line.h"

namespace meridox {

// Sends the file open on channel 3 (channels.transmit, read by 128-byte records),
// showing a line per block, until the receiver has acknowledged the end marker or the
// transfer is cancelled; channel 3's file is closed on return. Each block goes out in
// one write. A failure that would go back to the terminal cancels the send (the
// receiver gets CANs); other failures travel on to the recovery as usual.
[[nodiscard]] XmodemEnd runXmodemSender(Context& ctx);

// The sender's own cancellation, for a send that the terminal finds still in
// progress: the message, channel 3's file closed, CANs to the receiver.
[[nodiscard]] XmodemEnd cancelByTransmitter(Context& ctx);

}  // namespace meridox
