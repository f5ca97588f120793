#include "transfer/xmodem_handover.h"

#include "transfer/receive_command.h"
#include "transfer/transmit_command.h"

namespace meridox {

// The XMODEM receiver and sender are not part of the program yet; the prompt refuses
// =X, so the hand-overs below are not reached.
bool xmodemAvailable() { return false; }

Next xmodemReceive(Context& ctx) { return terminateReceipt(ctx); }
Next xmodemSend(Context& ctx) { return terminateTransmission(ctx); }
Next cancelXmodemSend(Context& ctx) { return terminateTransmission(ctx); }

}  // namespace meridox
