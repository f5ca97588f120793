#include "core/channel_restore.h"

#include "core/sites.h"

namespace meridox {

void reopenCapture(Context& ctx) {
  Channels& channels = ctx.state.channels;
  channels.channel2.reset();
  if (ctx.modes().captureOn) {
    channels.channel2 = ctx.platform.files.open(ctx.state.transfer.receiveFileName,
                                                OpenMode::Append, site::kReopenCapture);
  }
}

void restoreChannel3(Context& ctx) {
  Channels& channels = ctx.state.channels;
  channels.printer.reset();
  if (ctx.modes().printoutOn) {
    channels.printer =
        ctx.platform.printer.open(ctx.settings().printerDevice, site::kRestorePrinter);
  }
  // The file being sent keeps its own handle, opened for reading only; it is closed
  // once the transmission is over, and opened again only when it was lost.
  if (!ctx.modes().transmitting) {
    channels.transmit.reset();
  } else if (!channels.transmit) {
    channels.transmit = ctx.platform.files.open(ctx.state.transfer.transmitFileName,
                                                OpenMode::Input, site::kRestoreTransmitFile);
  }
}

}  // namespace meridox
