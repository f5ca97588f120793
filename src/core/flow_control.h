// XON/XOFF pacing of the remote. XOFF goes out once the receive buffer runs low, and
// again at most once a second while it stays low (a remote may have missed it); XON
// goes out once the buffer is found empty. Neither ever holds up reading: a byte the
// line cannot take at once is kept and sent as soon as it can.
#pragma once

#include "core/context.h"

namespace meridox {

// Before a read: asks for XOFF when fewer than 128 bytes of the receive buffer are
// free, then sends what is owed.
void paceBeforeRead(Context& ctx);
// The receive buffer was found empty: XON is owed when an XOFF went out; sends what
// is owed.
void releaseRemote(Context& ctx);
// XOFF at once (a receive buffer that overflowed), as far as the line takes it now.
void stopRemote(Context& ctx);
// Writes the owed XON or XOFF when the line can take a byte now.
void sendOwedFlowControl(Context& ctx);
// A port opened afresh: a byte not yet sent is dropped, and a remote an XOFF stopped
// gets its XON at once, so nothing is owed on the new port.
void resetFlowControl(Context& ctx);
// The line vanished: nothing owed waits for it, and a remote an XOFF stopped is owed
// its XON when the line is back.
void holdFlowControl(Context& ctx);
// The line is back: the XON a stopped remote is owed goes out as on a fresh port.
void resumeFlowControl(Context& ctx);
// Whether an XON or XOFF waits for the line to take a byte.
bool flowControlOwed(const Context& ctx);

}  // namespace meridox
