// Sending a YMODEM batch: for each file, block 0 with its name, length and date, then
// its data in 1024-byte blocks that end in a CRC-16 (128-byte ones for a tail of 896
// bytes or fewer, and for a while after a block went wrong), then the end marker; an
// empty block 0 ends the batch.
#pragma once

#include "core/context.h"
#include "core/next.h"
#include "transfer/ymodem_end.h"

namespace meridox {

// Sends the files of transfer.batchNames (each a DOS name; none: the one file of
// transfer.transmitFileName) as one batch, showing the bytes, rate and time left as
// they go. The first file may already be open on channel 3 (channels.transmit); each
// other one is opened in its turn, and channel 3 is closed on return. The receiver's C
// starts each file; its NAK, a C or a silence of 10 s has a block sent again, up to 12
// times in a row; a NAK after the end marker has it sent again. Alt-R or Alt-T cancels
// (the receiver gets the cancel run), as do the receiver's CANs, a lost line, and a
// failure of the port or a file (shown). A batch-end block 0 that the receiver does
// not acknowledge within two seconds still completes the batch: every file was.
[[nodiscard]] YmodemEnd runYmodemSender(Context& ctx);

// Runs a YMODEM send once the transmit command has shown the status message and set
// transmitting; it ends in endTransmission or terminateTransmission.
Next ymodemSend(Context& ctx);
// The terminal loop found a YMODEM send in progress: it is cancelled.
Next cancelYmodemSend(Context& ctx);

}  // namespace meridox
