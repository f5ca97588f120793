/*
 * Takes the program from its first screen to the running terminal, and out again at the end. The
 * notice, the defaults, the key wait and the title screen are separate steps, and those that
 * choose what comes next return a Next. The title screen and finishStartup draw on the settings in
 * the context, so the defaults have to be read before them. finishStartup may run again on a warm
 * restart, with flow control state and a capture left over from the earlier run.
 */
#include "core/driver/startup.h"

#include <array>
#include <string>

#include "config/defaults_file.h"
#include "config/key_file.h"
#include "config/run_line.h"
#include "core/channel_restore.h"
#include "core/constants.h"
#include "core/driver/start_requests.h"
#include "core/flow_control.h"
#include "core/keyboard_input.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "core/status_line.h"
#include "core/ticks.h"

namespace meridox {

namespace {

constexpr std::string_view kNoticeMark = "MERIDOX III";
constexpr std::string_view kNoticeTitle = " READ THIS FIRST ";
// The title row is 15 + 17 + 15 = 47 cells from column 16, so it ends at column 62; a title of
// another length would push the right-hand rule out of place.
static_assert(kNoticeTitle.size() == 17);
constexpr std::string_view kNoticeSubtitle = "A terminal for serial lines and modems";
constexpr std::array<std::string_view, 11> kNoticeLines = {
    "",
    "  MERIDOX makes this computer a terminal for a remote system",
    "  reached through a serial line or the built-in modem.",
    "",
    "  Every command is one keystroke; <Home> shows them all.",
    "  Settings live in meridox.def, changed with <Alt>-F.",
    "",
    "  COM1: is the built-in modem unless MERIDOX_COM1 names a",
    "  tty; type ATDT host:port to reach a telnet system.",
    "  <Alt>-X leaves the program.",
    "",
};
constexpr std::string_view kNoticeClosing = "Reading the program defaults ...";

constexpr std::array<std::string_view, 8> kTitleLines = {
    "      =====   MERIDOX III    =====",
    "",
    "       Communications Program for",
    "       The IBM Personal Computer",
    "",
    " Press: <Home> for command summary",
    "        <Alt>-E if you can't see",
    "               your keyboard input",
};

}  // namespace

void showStartNotice(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.clear();
  screen.showCursor(false);
  screen.locate(1, 60);
  screen.write(kNoticeMark);
  screen.locate(2, 16);
  screen.write(repeated(205, 15) + std::string(kNoticeTitle) + repeated(205, 15));
  screen.locate(4, 28);
  screen.write(kNoticeSubtitle);
  writeBoxRow(screen, 6, 7, 214, repeated(196, 62), 183);
  // The count must match kNoticeLines: eleven lines fill rows 7 to 17, and the bottom edge is
  // fixed at row 18.
  for (int i = 0; i < 11; ++i) writeBoxRow(screen, 7 + i, 7, 186, padded(kNoticeLines[i], 62), 186);
  writeBoxRow(screen, 18, 7, 211, repeated(196, 62), 189);
  screen.locate(19, 27);
  screen.writeLine(kNoticeClosing);
}

Next readDefaultsStep(Context& ctx) {
  return readDefaultsFile(ctx) ? Next::KeyWait : Next::Reinitialize;
}

void keyWaitStep(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.locate(25, 1);
  screen.write("Hit any key to continue ...");
  screen.showCursor(false);
  (void)waitKey(ctx);
}

void showTitleScreen(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  const Settings& settings = ctx.settings();
  setNormalColours(ctx);
  screen.setBorder(settings.background);
  screen.clear();
  screen.locate(1, 39);
  writeReverse(ctx, "     MAKE SURE THAT YOUR MODEM IS ON    ");
  writeBoxRow(screen, 3, 39, 213, repeated(205, 38), 184);
  // The row counter carries through both loops: five lines on rows 4 to 8, the divider on 9, three
  // lines on 10 to 12, and the bottom edge on 13.
  int row = 4;
  for (int i = 0; i < 5; ++i) writeBoxRow(screen, row++, 39, 179, padded(kTitleLines[i], 38), 179);
  writeBoxRow(screen, row++, 39, 179, repeated(196, 38), 179);
  for (int i = 5; i < 8; ++i) writeBoxRow(screen, row++, 39, 179, padded(kTitleLines[i], 38), 179);
  writeBoxRow(screen, row, 39, 212, repeated(205, 38), 190);
}

Next finishStartup(Context& ctx) {
  loadKeyStrings(ctx);
  // The key file borrowed channel 2; a capture in progress goes on across a warm
  // restart.
  reopenCapture(ctx);
  ctx.state.channels.defaults.reset();
  try {
    // Every failure except a bad file name with a run line given is rethrown to the caller. The
    // early return skips the modem init and the start requests, since no port is open for them.
    ctx.platform.serial.open(ctx.settings().portOpenString, site::kOpenSerialAtStartup);
  } catch (const Failure& failure) {
    // A line given on the command line that the device refuses is not the defaults'
    // fault: meridox.def is left alone and the program ends, saying so.
    if (failure.number != fail::kBadFileName || !runLineGiven(ctx)) throw;
    ctx.cells().writeLine();
    ctx.cells().writeLine("*** The serial line refuses the settings given on the command line.");
    return Next::Exit;
  }
  // After a warm restart xoffSent may still be set; the reset then owes the remote an XON and
  // tries to send it ahead of the modem init.
  resetFlowControl(ctx);
  ctx.platform.serial.write(ctx.settings().modemInit, site::kWriteModemInit);
  ScreenBuffer& screen = ctx.cells();
  ctx.dialog().savedRow = 1;
  ctx.dialog().savedColumn = 1;
  drawStatusLine(ctx);
  screen.locate(1, 1);
  screen.showCursor(true);
  screen.writeLine(kProceedBanner);
  // Comes last because dialing needs the open port; once requestsDone is set this just returns
  // LoopTop.
  return carryOutStartRequests(ctx);
}

void exitProgram(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.writeLine();
  screen.writeLine();
  screen.writeLine("(returning to DOS)");
  // The port stays open during this wait, a little under three seconds.
  waitTicks(ctx, 50);
  ctx.state.channels.closeAll();
  ctx.platform.serial.close();
}

}  // namespace meridox
