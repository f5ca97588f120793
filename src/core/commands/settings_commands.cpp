/*
 * Three dialogs on the terminal's screen: confirm leaving the program, name the default drive, set
 * the right margin. Each writes a prompt, takes the answer from the shared inputText, and goes
 * back to the loop top; only a confirmed exit returns Next::Exit. An empty answer leaves the drive
 * or the margin as it was.
 */
#include <string>

#include "core/commands/commands.h"
#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/line_input.h"
#include "core/text.h"

namespace meridox {

Next exitCommand(Context& ctx) {
  ScreenBuffer& screen = ctx.screen();
  screen.clear();
  screen.writeLine("===EXIT TO DOS===");
  screen.writeLine();
  screen.writeLine("WARNING!  If you proceed you will terminate the program.");
  screen.write("Do you want to do this (y/n)?");
  // The key goes through inputText because toUpper is given only the context; any answer but Y
  // goes on as a no.
  ctx.ui().inputText = waitKey(ctx).text();
  toUpper(ctx);
  if (ctx.ui().inputText == "Y") return Next::Exit;
  screen.writeLine();
  screen.writeLine(kProceedBanner);
  return Next::LoopTop;
}

Next loggedDriveCommand(Context& ctx) {
  ScreenBuffer& screen = ctx.screen();
  screen.writeLine();
  screen.writeLine("===SPECIFY LOGGED DRIVE===");
  screen.writeLine("Current default for file specs: " + ctx.settings().loggedDrive);
  screen.write("New default: ");
  // Only the first character is used below, so "b" and "b:" both store "b:".
  readLine(ctx, 2);
  // The drive letter is taken as typed, neither upper-cased nor checked.
  if (!ctx.ui().inputText.empty())
    ctx.settings().loggedDrive = ctx.ui().inputText.substr(0, 1) + ":";
  screen.writeLine();
  screen.writeLine(kProceedBanner);
  return Next::LoopTop;
}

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
