// The communications parameters screen (Alt-P): four fixed line settings, a reset of
// the call settings to the defaults, and an exit, with the present settings shown.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Alt-P: clears the screen and shows the title first.
Next communicationsParameters(Context& ctx);
// The same screen below a refused binary or XMODEM request, without clearing the
// screen or showing the title.
Next communicationsParametersShort(Context& ctx);

}  // namespace meridox
