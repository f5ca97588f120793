/*
 * Passes the open string and the caller's failure site straight to the running serial port.
 */
#include "config/line_change.h"

namespace meridox {

void setLine(Context& ctx, std::string_view openString, Site site) {
  ctx.platform.serial.reconfigure(openString, site);
}

}  // namespace meridox
