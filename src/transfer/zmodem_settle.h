// The end of a ZMODEM transfer that this side cancels: the cancel run, then what the
// peer still had on the way. sz and rz stop at the end of a frame, so the peer's whole
// frames (subpackets, headers, a damaged frame) are dropped, and what follows the last
// of them (the shell's prompt once the peer has ended) is the remote's own text.
#pragma once

#include <string>

#include "core/context.h"
#include "core/sites.h"
#include "transfer/xmodem_line.h"
#include "transfer/zmodem_frame.h"

namespace meridox {

// Sends the cancel run and reads on from where the transfer left its input (the
// decoder, and the bytes read but not yet fed to it) until the line has been quiet for
// about half a second, more has come than a frame could hold, or about 5 s have passed.
// A peer still sending whole frames a second after the run gets it again, three runs
// in all at most. A run of CANs from the peer (its own cancel) is dropped with the
// backspaces after it. Returns the text after the last whole frame; a failure of the
// port ends the wait quietly with what came before it.
std::string cancelAndSettle(Context& ctx, XmodemLine& line, ZmodemDecoder& decoder,
                            std::string pending, Site site);

}  // namespace meridox
