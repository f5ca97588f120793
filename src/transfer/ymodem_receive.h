// Receiving a YMODEM batch: the receiver asks with C, takes each file's block 0 (name,
// length, date), then the file in 128- and 1024-byte blocks that end in a CRC-16, and
// ends when a block 0 without a name comes.
#pragma once

#include "core/context.h"
#include "core/next.h"
#include "transfer/ymodem_end.h"

namespace meridox {

// Receives every file of the batch into the drive of transfer.receiveFileName (the
// logged drive when it names none), under the name the sender gave, made safe: a name
// that starts at a root, climbs with "..", or cannot be made safe is refused with a
// line on the screen, and its data is received and dropped, so that the rest of the
// batch still comes (YMODEM has no way to skip one file). Each file goes to its side
// file, is cut at the length block 0 gives (the filling of the last block dropped),
// gets the date block 0 gives, and takes the old file's place only once its end has
// come; the end marker is acknowledged after that. The bytes, rate and time left are
// shown as they come. Alt-R or Alt-T cancels, as do the sender's CANs, a lost line, ten
// quiet intervals of 10 s in a row, twelve errors in a row, and any failure of the
// port or the files (shown): the cancel run goes to the sender, and a file cut off
// leaves its side file, named on the screen. transfer.receiveFileName ends as the last
// file received.
[[nodiscard]] YmodemEnd runYmodemReceiver(Context& ctx);

// Runs a YMODEM receipt from the receive command (captureOn set, the status message
// shown) and ends it in terminateReceipt, which sends the "received" notice only for a
// batch that completed.
Next ymodemReceive(Context& ctx);

}  // namespace meridox
