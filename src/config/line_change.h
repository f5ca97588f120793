// New settings put on the serial line while it runs.
#pragma once

#include <string_view>

#include "core/context.h"
#include "platform/failure.h"

namespace meridox {

// Puts the settings of a port open string on the line without closing it, so a call
// in progress is kept; only a change of device closes the old one. Raises at site
// when the port refuses them, and the line then runs on with the settings it had.
void setLine(Context& ctx, std::string_view openString, Site site);

}  // namespace meridox
