// The present line and call settings in the fixed form of the communications
// parameters screen.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"

namespace meridox {

// The line part of a port open string as the summary shows it: the ten characters
// after a five-character port name ("300,E,7,1," or "1200,N,8,1"), one more for each
// digit a speed has beyond four, so 115200,N,8,1 shows whole.
std::string lineSummaryText(std::string_view portOpenString);

// At the cursor: the line part in reverse video and an empty line; then echo,
// messages, strip count and pacing on one line; then a line for each strip pair in
// use and an empty line.
void showParameterSummary(Context& ctx);

}  // namespace meridox
