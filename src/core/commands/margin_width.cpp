#include "core/commands/margin_width.h"

#include <string>

#include "core/constants.h"
#include "core/line_input.h"
#include "core/text.h"

namespace meridox {

Next marginWidthCommand(Context& ctx) {
  ScreenBuffer& screen = ctx.screen();
  screen.writeLine("===SPECIFY WIDTH ALARM===");
  screen.writeLine("Current setting for right margin:" + numberText(ctx.settings().marginWidth));
  screen.write("New setting: ");
  readLine(ctx, 3);
  if (!ctx.ui().inputText.empty()) ctx.settings().marginWidth = integerValue(ctx.ui().inputText);
  screen.writeLine();
  screen.writeLine(kProceedBanner);
  return Next::LoopTop;
}

}  // namespace meridox
