// Sending a file with ZMODEM: the receiver's capabilities taken from its ZRINIT (CRC-32
// or CRC-16, control bytes escaped, its buffer size), the file offered with name, size
// and date, data streamed from any position the receiver asks for (a resumed receipt,
// a repositioning after an error), ZEOF and the session ended with ZFIN and "OO".
#pragma once

#include <string>

#include "core/context.h"
#include "core/next.h"
#include "transfer/zmodem_receive.h"

namespace meridox {

// Sends the file open on channel 3 (channels.transmit), named by
// transfer.transmitFileName, showing a line per event and the bytes, rate and time left
// as they go, until the receiver has it whole (Completed), skipped it
// (SkippedByReceiver) or the send is cancelled. Alt-T or Alt-R cancels (the receiver
// gets the cancel run), as do ten timeouts in a row, twenty errors without progress and
// any failure of the port or the file (shown); five CANs or an abort from the receiver
// end it too. Channel 3's file is closed on return.
[[nodiscard]] ZmodemEnd runZmodemSender(Context& ctx);

// The same, with what the remote sent after the receiver's last frame once this side
// cancelled (the shell's prompt once rz has ended), for the terminal to show.
struct ZmodemSent {
  ZmodemEnd end = ZmodemEnd::CancelledByTransmitter;
  std::string after;
};
[[nodiscard]] ZmodemSent sendZmodemFile(Context& ctx);

// Runs a ZMODEM send from the transmit command (transmitting set, the status message
// shown), with the cancel run armed for a signal; a send that completed ends in
// endTransmission, any other in terminateTransmission.
Next zmodemSend(Context& ctx);

// The terminal found a ZMODEM send in progress (a failure sent the program back to the
// loop meanwhile): the receiver gets the cancel run and the transmission is terminated.
Next cancelZmodemSend(Context& ctx);

}  // namespace meridox
