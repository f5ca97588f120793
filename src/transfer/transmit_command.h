// Transmitting a file: Alt-T (or PgUp) sends a file as text, paced text or binary,
// record by record, and the same key terminates the transmission in progress.
#pragma once

#include <optional>

#include "core/context.h"
#include "core/next.h"
#include "platform/keyboard.h"

namespace meridox {

// Terminates the transmission in progress, or asks for a file and starts one. A
// started transmission goes on at Next::Transmission.
Next transmitCommand(Context& ctx);

// Where a run of the transmission stopped: at a step, or at a command key pressed
// meanwhile, which the dispatcher runs while the transmission pauses; the next pass
// of the terminal loop hands control back here.
struct TransmissionPause {
  Next next = Next::LoopTop;
  std::optional<PcKey> commandKey;
};

// Sends the file from where it stopped (its next record, or in paced mode the line
// after the one a command key came behind) until it ends (endTransmission), the
// transmission is terminated, or a command key comes. After each record: XON/XOFF
// from the remote, then one look at the keyboard (ordinary keys are dropped); in paced
// mode also during the wait after each line.
TransmissionPause continueTransmission(Context& ctx);

// "===TRANSMISSION OF FILE <name> TERMINATED===", the file closed, line 25 redrawn,
// the notice to the remote when messages are on; the loop top. Also where a line that
// times out or fails while the file goes out, and a file that shrinks, end.
Next terminateTransmission(Context& ctx);

// The normal end after the last byte: "===END OF FILE <name>===", the file closed,
// line 25 redrawn, the notice to the remote when messages are on; the loop top.
Next endTransmission(Context& ctx);

}  // namespace meridox
