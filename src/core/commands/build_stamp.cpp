/*
 * Writes one constant line at the cursor, then resumes the loop.
 */
#include "core/commands/build_stamp.h"

#include "core/constants.h"

namespace meridox {

Next buildStamp(Context& ctx) {
  ctx.cells().writeLine(kBuildStamp);
  return Next::LoopTop;
}

}  // namespace meridox
