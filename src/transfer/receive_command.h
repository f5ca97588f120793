// Receiving a file: Alt-R (or PgDn) starts a capture of received text into a file,
// appended to what it held, and the same key ends it.
#pragma once

#include <string>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Ends the receipt in progress, or asks for a file and starts one. A plain receipt
// goes on in the receive half of a terminal pass, which captures from then on.
Next receiveCommand(Context& ctx);

// Ends a receipt: "===RECEIPT OF FILE <name> TERMINATED===", channel 2 closed, line
// 25 redrawn, "===FILE RECEIVED===" to the remote when messages are on; the loop top.
// Also the end of a capture on a full disk and of every XMODEM receipt.
Next terminateReceipt(Context& ctx);

// A capture asked for when the program starts: the file (a name as the receive
// prompt takes it, without a transfer suffix) is opened for appending on channel 2
// and the receive runs as if started with Alt-R. A file that cannot be opened gives
// "*** Can't capture to " and the name, and nothing is captured.
void captureFromStart(Context& ctx, const std::string& name);

}  // namespace meridox
