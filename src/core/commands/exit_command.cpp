/*
 * The screen is cleared before the question is asked, and a refusal does not bring its old
 * contents back.
 */
#include "core/commands/exit_command.h"

#include <string>

#include "core/constants.h"
#include "core/keyboard_input.h"
#include "platform/letters.h"

namespace meridox {

Next exitCommand(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.clear();
  screen.writeLine("===EXIT TO DOS===");
  screen.writeLine();
  screen.writeLine("WARNING!  If you proceed you will terminate the program.");
  screen.write("Do you want to do this (y/n)?");
  // Upper-casing lets both y and Y confirm; Enter or N goes back to the terminal.
  if (upperCaseLetters(waitKey(ctx).text()) == "Y") return Next::Exit;
  screen.writeLine();
  screen.writeLine(kProceedBanner);
  return Next::LoopTop;
}

}  // namespace meridox
