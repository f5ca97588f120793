#include "core/commands/logged_drive.h"

#include <string>

#include "core/constants.h"
#include "core/line_input.h"

namespace meridox {

Next loggedDriveCommand(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.writeLine();
  screen.writeLine("===SPECIFY LOGGED DRIVE===");
  screen.writeLine("Current default for file specs: " + ctx.settings().loggedDrive);
  screen.write("New default: ");
  const std::string typed = readLine(ctx, 2);
  // The drive letter is taken as typed, neither upper-cased nor checked.
  if (!typed.empty()) ctx.settings().loggedDrive = typed.substr(0, 1) + ":";
  screen.writeLine();
  screen.writeLine(kProceedBanner);
  return Next::LoopTop;
}

}  // namespace meridox
