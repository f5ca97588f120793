#include "transfer/xmodem_handover.h"

#include "transfer/cancel_on_signal.h"
#include "transfer/receive_command.h"
#include "transfer/transmit_command.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"

namespace meridox {

namespace {

// The transfer proper, with the cancel run armed for a signal while it runs.
XmodemEnd whileArmed(Context& ctx, XmodemEnd (*transfer)(Context&)) {
  CancelOnSignal armed(ctx.platform.serial);
  return transfer(ctx);
}

}  // namespace

bool xmodemAvailable() { return true; }

Next xmodemReceive(Context& ctx) {
  if (whileArmed(ctx, runXmodemReceiver) == XmodemEnd::Completed) return terminateReceipt(ctx);
  // A receipt that did not complete sends the remote no "received" notice.
  struct MessagesBack {
    bool& flag;
    bool was;
    ~MessagesBack() { flag = was; }
  } back{ctx.modes().messagesOn, ctx.modes().messagesOn};
  ctx.modes().messagesOn = false;
  return terminateReceipt(ctx);
}

Next xmodemSend(Context& ctx) {
  // An unacknowledged end marker after every block was: the file went, which
  // endTransmission tells, after the sender's line that the end went unconfirmed.
  const XmodemEnd end = whileArmed(ctx, runXmodemSender);
  if (end == XmodemEnd::Completed || end == XmodemEnd::EndNotAcknowledged)
    return endTransmission(ctx);
  return terminateTransmission(ctx);
}

Next cancelXmodemSend(Context& ctx) {
  (void)cancelByTransmitter(ctx);
  return terminateTransmission(ctx);
}

}  // namespace meridox
