/*
 * Shows the width in force, then reads a short line and stores its integer value in the settings,
 * leaving the parameter table as it was.
 */
#include "core/commands/margin_width.h"

#include <string>

#include "core/constants.h"
#include "core/line_input.h"
#include "core/text.h"

namespace meridox {

Next marginWidthCommand(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.writeLine("===SPECIFY WIDTH ALARM===");
  screen.writeLine("Current setting for right margin:" + numberText(ctx.settings().marginWidth));
  screen.write("New setting: ");
  const std::string typed = readLine(ctx, 3);
  // The text is tested, not the number, so a typed 0 counts as an entry.
  if (!typed.empty()) ctx.settings().marginWidth = integerValue(typed);
  screen.writeLine();
  screen.writeLine(kProceedBanner);
  return Next::LoopTop;
}

}  // namespace meridox
