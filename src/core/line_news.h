// What happened to the serial line behind the port (it vanished, it came back, or
// what appeared in its place was refused), told once on the message line.
#pragma once

#include "core/context.h"

namespace meridox {

// Shows each piece of news the port has gathered since the last call:
// "<<LINE LOST>>", "<<LINE BACK>>" (the remote an XOFF stopped gets its XON), or
// "<<LINE REFUSED--" and why ">>". Nothing that is owed to a lost line waits for it.
void tellLineNews(Context& ctx);

}  // namespace meridox
