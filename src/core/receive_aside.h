// Receiving while a view lies over the screen: the port is read through the whole
// receive path (strip pairs, capture, screen, printer), with XON/XOFF as in the
// terminal, so nothing is lost and the screen is current when the view is lifted.
#pragma once

#include "core/context.h"

namespace meridox {

// One read of what waits at the port; returns whether anything was read. When the
// port is found empty the remote gets its owed XON.
bool receiveAside(Context& ctx);
// How long the view may sleep: -1, or a short time while an XON or XOFF is owed.
int asideWaitMs(const Context& ctx);

}  // namespace meridox
