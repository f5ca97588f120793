// Where the receive and transmit commands hand an XMODEM transfer over to the XMODEM
// receiver and sender.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Whether XMODEM transfers can be asked for; until they can, the file-name prompt
// refuses the =X suffix with a message.
bool xmodemAvailable();

// Runs an XMODEM receipt once the receive command has opened the file on channel 2,
// shown the status message and set captureOn; the receiver replaces the file once the
// receipt is complete. Every end of the transfer ends in terminateReceipt, which sends
// the "received" notice only for a receipt that completed.
Next xmodemReceive(Context& ctx);

// Runs an XMODEM send once the transmit command has opened the file on channel 3 (the
// transmit handle), shown the status message with the block count, and set
// transmitting and fileLength. Every end goes through endTransmission or
// terminateTransmission.
Next xmodemSend(Context& ctx);
// The terminal loop found an XMODEM send in progress (a command key interrupted it):
// the send is cancelled.
Next cancelXmodemSend(Context& ctx);

}  // namespace meridox
