#include "core/driver/dispatch.h"

#include <array>
#include <optional>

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
// temporary Alt-digit strings. Nothing for a key that sends nothing.

// In the dumb terminal Left and Right send 29 and 28 and Up and Down nothing; in
// ANSI mode the four send ESC [ A..D, or ESC O A..D when the host asked for
// application cursor keys.
std::optional<std::string> arrow(Context& ctx, char final, std::optional<char> dumbText) {
  if (ctx.modes().ansiOn) {
    const char* lead = ctx.state.ansi.applicationCursorKeys() ? "\x1bO" : "\x1b[";
    return std::string(lead) + final;
  }
  if (!dumbText) return std::nullopt;
  return std::string(1, *dumbText);
}

std::optional<std::string> upArrow(Context& ctx) { return arrow(ctx, 'A', std::nullopt); }
std::optional<std::string> downArrow(Context& ctx) { return arrow(ctx, 'B', std::nullopt); }
std::optional<std::string> rightArrow(Context& ctx) { return arrow(ctx, 'C', 28); }
std::optional<std::string> leftArrow(Context& ctx) { return arrow(ctx, 'D', 29); }

std::optional<std::string> functionKey(Context& ctx) {
  int scanCode = ctx.dialog().commandKey;
  int number = 0;
  if (scanCode >= scan::kF1 && scanCode < scan::kF1 + 10) {
    number = scanCode - scan::kF1 + 1;
  } else if (scanCode >= scan::kAltF1 && scanCode < scan::kAltF1 + 10) {
    number = scanCode - scan::kAltF1 + 11;
  } else {
    number = scanCode - scan::kShiftF1 + 21;  // Shift-F1 to Ctrl-F10: 21 to 40
  }
  return ctx.state.keys.function[number];
}

std::optional<std::string> temporaryKey(Context& ctx) {
  return ctx.state.keys.temporary[ctx.dialog().commandKey - scan::kAlt1 + 1];
}

// A command (`run`), or a key that sends text (`text`).
struct CommandRow {
  int firstScan;
  int lastScan;
  Next (*run)(Context&) = nullptr;
  // A dialog drawn over the terminal's screen: in ANSI mode the screen it covered is
  // put back whole when it returns.
  bool overScreen = false;
  std::optional<std::string> (*text)(Context&) = nullptr;
};

constexpr bool kOverScreen = true;

// In order; the first row that holds the scan code decides. PgDn and PgUp are taken
// as Alt-R and Alt-T before the lookup. Commands whose dialogs are not part of the
// program yet have no row, and their keys are ignored.
constexpr std::array kCommands = {
    CommandRow{.firstScan = scan::kLeft, .lastScan = scan::kLeft, .text = leftArrow},
    CommandRow{.firstScan = scan::kRight, .lastScan = scan::kRight, .text = rightArrow},
    CommandRow{.firstScan = scan::kUp, .lastScan = scan::kUp, .text = upArrow},
    CommandRow{.firstScan = scan::kDown, .lastScan = scan::kDown, .text = downArrow},
    CommandRow{scan::kHome, scan::kHome, commandSummary},
    CommandRow{.firstScan = scan::kF1, .lastScan = scan::kF1 + 9, .text = functionKey},
    CommandRow{.firstScan = scan::kAltF1, .lastScan = scan::kAltF1 + 9, .text = functionKey},
    CommandRow{.firstScan = scan::kShiftF1, .lastScan = scan::kCtrlF1 + 9, .text = functionKey},
    CommandRow{.firstScan = scan::kAlt1, .lastScan = scan::kAlt1 + 9, .text = temporaryKey},
    CommandRow{scan::kAltE, scan::kAltE, echoToggle},
    CommandRow{scan::kAltM, scan::kAltM, messagesToggle},
    CommandRow{scan::kAltA, scan::kAltA, ansiToggle},
    CommandRow{scan::kAltU, scan::kAltU, utf8Toggle},
    CommandRow{scan::kCtrlPrtSc, scan::kCtrlPrtSc, printoutToggle},
    CommandRow{scan::kCtrlPgUp, scan::kCtrlPgUp, printoutToggle},
    CommandRow{scan::kAltQ, scan::kAltQ, redialCommand},
    CommandRow{scan::kAltX, scan::kAltX, exitCommand, kOverScreen},
    CommandRow{scan::kAltL, scan::kAltL, loggedDriveCommand},
    CommandRow{scan::kAltC, scan::kAltC, clearScreenCommand},
    CommandRow{scan::kAltW, scan::kAltW, marginWidthCommand},
    CommandRow{scan::kCtrlEnd, scan::kCtrlEnd, breakSignal},
    CommandRow{scan::kShiftTab, scan::kShiftTab, buildStamp},
    CommandRow{scan::kAltP, scan::kAltP, communicationsParameters, kOverScreen},
    CommandRow{scan::kAltF, scan::kAltF, setDefaultsScreen, kOverScreen},
    CommandRow{scan::kAltR, scan::kAltR, receiveCommand, kOverScreen},
    CommandRow{scan::kAltJ, scan::kAltK, functionKeyDirectory, kOverScreen},
    CommandRow{scan::kAltEquals, scan::kAltEquals, startTemporaryKeyEntry},
    CommandRow{scan::kAltD, scan::kAltD, openDirectory, kOverScreen},
    CommandRow{scan::kAltZ, scan::kAltZ, showElapsedTime},
    CommandRow{scan::kAltS, scan::kAltS, screenDumpCommand},
    CommandRow{scan::kAltV, scan::kAltV, viewCommand, kOverScreen},
    CommandRow{scan::kAltY, scan::kAltY, deleteCommand, kOverScreen},
    CommandRow{scan::kAltT, scan::kAltT, transmitCommand, kOverScreen},
    CommandRow{scan::kAltB, scan::kAltB, scrollbackView},
    CommandRow{scan::kAltH, scan::kAltH, hexViewToggle},
};

}  // namespace

CommandResult dispatchCommand(Context& ctx, PcKey key) {
  DialogState& dialog = ctx.dialog();
  dialog.savedRow = ctx.cells().row();
  dialog.savedColumn = ctx.cells().column();
  dialog.commandKey = key.isExtended() ? key.scan : 0;
  if (dialog.commandKey == scan::kPgDn) dialog.commandKey = scan::kAltR;
  if (dialog.commandKey == scan::kPgUp) dialog.commandKey = scan::kAltT;
  for (const CommandRow& row : kCommands) {
    if (dialog.commandKey < row.firstScan || dialog.commandKey > row.lastScan) continue;
    if (row.text) {
      std::optional<std::string> text = row.text(ctx);
      if (!text) return Next::LoopTop;
      return TypedText{std::move(*text)};
    }
    if (!row.overScreen || !ctx.modes().ansiOn) return row.run(ctx);
    const ScreenBuffer::UpperRows covered = ctx.cells().upperRows();
    const int coveredRow = ctx.cells().row();
    const int coveredColumn = ctx.cells().column();
    Next next = row.run(ctx);
    if (ctx.modes().ansiOn) {
      ctx.cells().restoreUpperRows(covered);
      ctx.cells().locate(coveredRow, coveredColumn);
    }
    return next;
  }
  return Next::LoopTop;
}

}  // namespace meridox
