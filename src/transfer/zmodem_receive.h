// Receiving files with ZMODEM (streaming, 16- or 32-bit CRCs, repositioning after an
// error, resuming a receipt that was cut off) into the drive of the receive name.
#pragma once

#include <string>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// How a ZMODEM transfer ended. SkippedByReceiver: a send whose receiver did not want
// the file (ZSKIP).
enum class ZmodemEnd { Completed, CancelledByTransmitter, CancelledByReceiver, SkippedByReceiver };

// Receives every file the sender offers, showing a line per event and the bytes and
// rate as they come, until the sender's ZFIN or a cancellation. Each file goes to the
// drive of transfer.receiveFileName under the name the sender gave (made safe; a name
// refused is skipped), first into its side file, which takes the old file's place only
// once it is complete. A side file of the same name left by a receipt that was cut off
// is taken up where it ends. Alt-R or Alt-T cancels, as do five CANs from the sender,
// ten timeouts in a row, twenty errors in a row, and any failure of the port or the
// files (shown). transfer.receiveFileName ends as the last file received. `first` are
// bytes the sender sent before the receiver ran (the start the terminal found): they
// are read first, and the receiver then waits for them to be answered rather than
// asking the sender unprompted.
[[nodiscard]] ZmodemEnd runZmodemReceiver(Context& ctx, std::string first = {});

// The same, with what came from the remote after the sender's end (its "OO" and its
// ZFINs left out): the shell's prompt, say, for the terminal to show.
struct ZmodemReceipt {
  ZmodemEnd end = ZmodemEnd::CancelledByReceiver;
  std::string after;
};
[[nodiscard]] ZmodemReceipt receiveZmodemFiles(Context& ctx, std::string first = {});

// Runs a ZMODEM receipt from the receive command (captureOn set, the status message
// shown) and ends it in terminateReceipt, which sends the "received" notice only for a
// receipt that completed; what came after the sender's end then goes to the terminal's
// receive path, as received text.
Next zmodemReceive(Context& ctx, std::string first = {});

}  // namespace meridox
