#include "core/recovery.h"

#include <optional>
#include <string>

#include "core/constants.h"
#include "core/flow_control.h"
#include "core/keyboard_input.h"
#include "core/screen_helpers.h"
#include "core/sites.h"

namespace meridox {

namespace {

void printoutOff(Context& ctx) {
  ctx.modes().printoutOn = false;
  ctx.state.channels.printer.reset();
}

void nonRecoverableStop(Context& ctx, const Failure& failure) {
  ctx.state.channels.closeAll();
  ctx.platform.serial.close();
  showStatusMessage(ctx, " Sorry, NON-RECOVERABLE ERROR  " + std::to_string(failure.number) +
                             " at line " + std::to_string(siteNumber(failure.site)));
}

void filePromptError(Context& ctx, const Failure& failure) {
  ctx.cells().writeLine("*** " + errorText(failure.number, "") + " Try again.");
}

// Screen row 20: the message and the entry number as typed, drawn as glyphs (a control
// character typed after the digits is shown, not obeyed).
void entryMessage(Context& ctx, std::string_view text) {
  ScreenBuffer& screen = ctx.cells();
  screen.locate(20, 1);
  screen.write(text);
  for (char c : ctx.state.dial.entryTyped) screen.putGlyph(static_cast<uint8_t>(c));
  screen.writeLine();
}

// What a row shows, and the changes to the state that go with it.
void show(Context& ctx, Shown shown, const Failure& failure) {
  ScreenBuffer& screen = ctx.cells();
  switch (shown) {
    case Shown::Nothing:
      break;
    case Shown::CheckPrinter:
      showMessage(ctx, "CHECK PRINTER");
      ctx.modes().printoutOn = false;
      break;
    case Shown::InvalidCommParams:
      screen.locate(22, 1);
      screen.write(std::string(79, ' '));
      screen.locate(22, 32);
      screen.write("*** Invalid communications parameters. Try again.");
      break;
    case Shown::LineSettingsRefused:
      screen.writeLine("*** Invalid communications parameters. Try again.");
      break;
    case Shown::InvalidEntryParams:
      entryMessage(ctx, "*** Invalid parameters for entry #");
      break;
    case Shown::InvalidEntryStripping:
      entryMessage(ctx, "*** Invalid stripping for entry #");
      break;
    case Shown::PrinterTimeout:
      showMessage(ctx, "TIMEOUT");
      showMessage(ctx, "PRINTOUT OFF");
      printoutOff(ctx);
      break;
    case Shown::ModemTimeout:
      showMessage(ctx, "TIMEOUT");
      showMessage(ctx, "CHECK MODEM");
      break;
    case Shown::EmptyMessage:
      showMessage(ctx, "");
      break;
    case Shown::ReceiveOverflow:
      try {
        stopRemote(ctx);
      } catch (const Failure&) {
        // The line is in trouble already; the message still matters more.
      }
      showMessage(ctx, "OVERFLOW");
      if (ctx.modes().printoutOn) {
        showMessage(ctx, "PRINTOUT OFF");
        printoutOff(ctx);
      }
      break;
    case Shown::StringOverflow:
      showMessage(ctx, "OVERFLOW--PRINTOUT OFF");
      printoutOff(ctx);
      break;
    case Shown::CantOpenDirectory:
      // A directory of that name, say: the terminal goes on without the directory.
      screen.writeLine();
      screen.writeLine("*** Can't open meridox.dir: " +
                       errorText(failure.number, "Check disk drive."));
      screen.writeLine(kProceedBanner);
      break;
    case Shown::FilesNotFound:
      screen.writeLine("*** File(s) not found. Try again.");
      break;
    case Shown::XmodemDiskFull:
      screen.writeLine("*** DISK IS FULL");
      break;
    case Shown::DiskFull:
      screen.writeLine();
      screen.writeLine("===DISK IS FULL===");
      break;
    case Shown::CantOpenDump:
      screen.locate(1, 40);
      writeHighlighted(ctx, "***CAN'T OPEN " + ctx.settings().screenDumpFile + "***");
      screen.locate(ctx.dialog().savedRow, ctx.dialog().savedColumn);
      break;
    case Shown::TooManyFilesAndError:
      screen.writeLine("*** Either too many files, or");
      filePromptError(ctx, failure);
      break;
    case Shown::FilePromptError:
      filePromptError(ctx, failure);
      break;
    case Shown::DiskTrouble:
      screen.writeLine("*** Can't read/write file in the default drive.");
      break;
    case Shown::NoSerialPort:
      screen.writeLine();
      screen.writeLine("*** This program requires that you have a serial port.");
      break;
    case Shown::NonRecoverable:
      nonRecoverableStop(ctx, failure);
      break;
  }
}

// The step to run again when a start-up step failed before the terminal started;
// nothing when `running` is no start-up step.
std::optional<Next> startupStepAgain(Next running) {
  switch (kindOf(running)) {
    // Re-initialising and rebuilding are part of reading meridox.def: read it again,
    // so that a file the user made readable is taken as it is.
    case NextKind::ReadingDefaults:
      return Next::ReadDefaults;
    case NextKind::Startup:
    case NextKind::Restart:
      return running;
    case NextKind::TerminalPass:
    case NextKind::TerminalStep:
    case NextKind::DialogPoint:
    case NextKind::StartupDialogPoint:
    case NextKind::Leaving:
      break;
  }
  return std::nullopt;
}

// Whether the decision goes on in the terminal (or a dialog run from it), which
// needs the serial port that start-up opens last.
bool goesOnInTerminal(Next next) {
  switch (kindOf(next)) {
    case NextKind::ReadingDefaults:
    case NextKind::Startup:
    case NextKind::StartupDialogPoint:
    case NextKind::Leaving:
      return false;
    case NextKind::Restart:
    case NextKind::TerminalPass:
    case NextKind::TerminalStep:
    case NextKind::DialogPoint:
      return true;
  }
  return true;
}

// Opening the port at start-up failed with the settings the built-in defaults give:
// re-initialising meridox.def cannot help.
bool builtInSettingsRefused(Context& ctx, const RecoveryRow& row, const Failure& failure) {
  return row.next == Next::Reinitialize && placeOf(failure.site) == Place::StartupSerial &&
         ctx.settings().portOpenString == Settings{}.portOpenString;
}

// The device and why it cannot be used, in the host's terms where the platform tells.
std::string portTrouble(Context& ctx, const Failure& failure) {
  if (std::optional<std::string> trouble = ctx.platform.serial.openTrouble()) return *trouble;
  std::string why = failure.number == fail::kBadFileName ? "refuses its settings"
                    : failure.number == fail::kDeviceTimeout
                        ? "takes no output"
                        : "fails (error " + std::to_string(failure.number) + ")";
  return ctx.settings().portName + " " + why;
}

const RecoveryRow& rowFor(Context& ctx, const Failure& failure) {
  return findRow(failure.number, failure.site, isXmodem(ctx.modes().receiveMode),
                 ctx.modes().captureOn);
}

}  // namespace

Next decisionFor(Context& ctx, const Failure& failure) { return rowFor(ctx, failure).next; }

Next recover(Context& ctx, const Failure& failure, Next running) {
  const RecoveryRow& row = rowFor(ctx, failure);
  Next next = row.next;
  bool startingUp = startupStepAgain(running).has_value();
  if (builtInSettingsRefused(ctx, row, failure)) {
    try {
      startOwnLine(ctx);
      ctx.cells().writeLine("*** The serial port cannot be used: " + portTrouble(ctx, failure));
    } catch (const Failure&) {
      // The decision stands.
    }
    return Next::Exit;
  }
  bool keyWait = row.shown == Shown::DiskTrouble;
  if (goesOnInTerminal(next)) {
    if (std::optional<Next> again = startupStepAgain(running)) {
      next = *again;
      keyWait = true;
    }
  }
  try {
    // Start-up messages start a line of their own, clear of the title box.
    if (startingUp) startOwnLine(ctx);
    show(ctx, row.shown, failure);
    if (keyWait) {
      startOwnLine(ctx);
      ctx.cells().writeLine("Correct and hit any key to resume..");
      (void)waitKey(ctx);
    }
  } catch (const Failure&) {
    // A failure while recovering is not handled again; the decision stands.
  }
  return next;
}

}  // namespace meridox
