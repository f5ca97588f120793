// Alt-B: the rows that scrolled off the screen, laid over it. PgUp, PgDn, the arrows,
// Home and End move; "/" finds a text (case ignored), toward older rows, and "n" the
// next one; Esc or Alt-B leaves. Receiving goes on meanwhile, unseen until the view is
// left.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

Next scrollbackView(Context& ctx);

}  // namespace meridox
