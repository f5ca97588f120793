// Where the receive and transmit commands hand an XMODEM transfer over to the XMODEM
// receiver and sender.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Whether XMODEM transfers can be asked for; until they can, the file-name prompt
// refuses the =X suffix with a message.
bool xmodemAvailable();

// Runs an XMODEM receipt once the receive command has opened its empty file of
// 128-byte records on channel 2, shown the status message and set captureOn. Every
// end of the transfer ends in terminateReceipt.
Next xmodemReceive(Context& ctx);

}  // namespace meridox
