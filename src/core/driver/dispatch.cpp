#include "core/driver/dispatch.h"

#include <array>

#include "config/key_directory.h"
#include "config/parameters_screen.h"
#include "config/set_defaults_screen.h"
#include "config/temporary_key_entry.h"
#include "core/commands/break_signal.h"
#include "core/commands/build_stamp.h"
#include "core/commands/clear_screen.h"
#include "core/commands/command_summary.h"
#include "core/commands/exit_command.h"
#include "core/commands/logged_drive.h"
#include "core/commands/margin_width.h"
#include "core/commands/scrollback_view.h"
#include "core/commands/toggles.h"
#include "core/hex_view.h"
#include "dial/directory_dialog.h"
#include "dial/elapsed_time.h"
#include "dial/redial.h"
#include "platform/keyboard.h"
#include "transfer/delete_command.h"
#include "transfer/receive_command.h"
#include "transfer/screen_dump.h"
#include "transfer/transmit_command.h"
#include "transfer/view_command.h"

namespace meridox {

namespace {

// Keys that send text: the cursor keys' characters, function-key strings and the
// temporary Alt-digit strings. The key text is replaced and typed.
Next sendText(Context& ctx, std::string text) {
  ctx.ui().keyText = std::move(text);
  return Next::TypedKeyPath;
}

Next leftArrow(Context& ctx) { return sendText(ctx, std::string(1, 29)); }
Next rightArrow(Context& ctx) { return sendText(ctx, std::string(1, 28)); }

Next functionKey(Context& ctx) {
  int scanCode = ctx.ui().commandKey;
  int number = 0;
  if (scanCode >= scan::kF1 && scanCode < scan::kF1 + 10) {
    number = scanCode - scan::kF1 + 1;
  } else if (scanCode >= scan::kAltF1 && scanCode < scan::kAltF1 + 10) {
    number = scanCode - scan::kAltF1 + 11;
  } else {
    number = scanCode - scan::kShiftF1 + 21;  // Shift-F1 to Ctrl-F10: 21 to 40
  }
  return sendText(ctx, ctx.state.keys.function[number]);
}

Next temporaryKey(Context& ctx) {
  return sendText(ctx, ctx.state.keys.temporary[ctx.ui().commandKey - scan::kAlt1 + 1]);
}

struct CommandRow {
  int firstScan;
  int lastScan;
  Next (*run)(Context&);
};

// In order; the first row that holds the scan code decides. PgDn and PgUp are taken
// as Alt-R and Alt-T before the lookup. Commands whose dialogs are not part of the
// program yet have no row, and their keys are ignored.
constexpr std::array kCommands = {
    CommandRow{scan::kLeft, scan::kLeft, leftArrow},
    CommandRow{scan::kRight, scan::kRight, rightArrow},
    CommandRow{scan::kHome, scan::kHome, commandSummary},
    CommandRow{scan::kF1, scan::kF1 + 9, functionKey},
    CommandRow{scan::kAltF1, scan::kAltF1 + 9, functionKey},
    CommandRow{scan::kShiftF1, scan::kCtrlF1 + 9, functionKey},
    CommandRow{scan::kAlt1, scan::kAlt1 + 9, temporaryKey},
    CommandRow{scan::kAltE, scan::kAltE, echoToggle},
    CommandRow{scan::kAltM, scan::kAltM, messagesToggle},
    CommandRow{scan::kCtrlPrtSc, scan::kCtrlPrtSc, printoutToggle},
    CommandRow{scan::kCtrlPgUp, scan::kCtrlPgUp, printoutToggle},
    CommandRow{scan::kAltQ, scan::kAltQ, redialCommand},
    CommandRow{scan::kAltX, scan::kAltX, exitCommand},
    CommandRow{scan::kAltL, scan::kAltL, loggedDriveCommand},
    CommandRow{scan::kAltC, scan::kAltC, clearScreenCommand},
    CommandRow{scan::kAltW, scan::kAltW, marginWidthCommand},
    CommandRow{scan::kCtrlEnd, scan::kCtrlEnd, breakSignal},
    CommandRow{scan::kShiftTab, scan::kShiftTab, buildStamp},
    CommandRow{scan::kAltP, scan::kAltP, communicationsParameters},
    CommandRow{scan::kAltF, scan::kAltF, setDefaultsScreen},
    CommandRow{scan::kAltR, scan::kAltR, receiveCommand},
    CommandRow{scan::kAltJ, scan::kAltK, functionKeyDirectory},
    CommandRow{scan::kAltEquals, scan::kAltEquals, startTemporaryKeyEntry},
    CommandRow{scan::kAltD, scan::kAltD, openDirectory},
    CommandRow{scan::kAltZ, scan::kAltZ, showElapsedTime},
    CommandRow{scan::kAltS, scan::kAltS, screenDumpCommand},
    CommandRow{scan::kAltV, scan::kAltV, viewCommand},
    CommandRow{scan::kAltY, scan::kAltY, deleteCommand},
    CommandRow{scan::kAltT, scan::kAltT, transmitCommand},
    CommandRow{scan::kAltB, scan::kAltB, scrollbackView},
    CommandRow{scan::kAltH, scan::kAltH, hexViewToggle},
};

}  // namespace

Next dispatchCommand(Context& ctx, PcKey key) {
  ScreenState& ui = ctx.ui();
  ui.savedRow = ctx.screen().row();
  ui.savedColumn = ctx.screen().column();
  ui.commandKey = key.isExtended() ? key.scan : 0;
  if (ui.commandKey == scan::kPgDn) ui.commandKey = scan::kAltR;
  if (ui.commandKey == scan::kPgUp) ui.commandKey = scan::kAltT;
  for (const CommandRow& row : kCommands) {
    if (ui.commandKey >= row.firstScan && ui.commandKey <= row.lastScan) return row.run(ctx);
  }
  return Next::LoopTop;
}

}  // namespace meridox
