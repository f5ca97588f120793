// The set-defaults screen (Alt-F): the 29 defaults shown in two columns, new values
// typed in order, then applied to the program and the line, and saved on request.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Ends in the terminal. Answering no to "*** New values ok (y/n)?" leaves the table
// and every setting as they were on entry. Settings the port refuses are never
// saved: the line keeps the settings it had, the screen says so and value entry
// starts again.
Next setDefaultsScreen(Context& ctx);

}  // namespace meridox
