#include "core/recovery.h"

#include <string>

#include "core/constants.h"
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
  ctx.ui().messageText = " Sorry, NON-RECOVERABLE ERROR  " + std::to_string(failure.number) +
                         " at line " + std::to_string(siteNumber(failure.site));
  showStatusMessage(ctx);
}

void filePromptError(Context& ctx, const Failure& failure) {
  ctx.ui().messageText.clear();
  errorText(ctx, failure.number);
  ctx.screen().writeLine("*** " + ctx.ui().messageText + " Try again.");
}

void show(Context& ctx, Shown shown, const Failure& failure) {
  ScreenBuffer& screen = ctx.screen();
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
    case Shown::InvalidEntryParams:
      screen.locate(20, 1);
      screen.writeLine("*** Invalid parameters for entry #" + ctx.ui().inputText);
      break;
    case Shown::InvalidEntryStripping:
      screen.locate(20, 1);
      screen.writeLine("*** Invalid stripping for entry #" + ctx.ui().inputText);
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
      ctx.modes().xoffSent = true;
      try {
        ctx.platform.serial.write(std::string(1, kXoff), site::kSendXoff);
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
      screen.locate(ctx.ui().savedRow, ctx.ui().savedColumn);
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
      screen.writeLine("Correct and hit any key to resume..");
      (void)waitKey(ctx);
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

Resume resolve(Context& ctx, Resume resume, const Failure& failure) {
  switch (resume) {
    case Resume::PrinterCaller:
      return placeOf(failure.site) == Place::PrinterFlush ? Resume::FlushReturns : Resume::LoopTop;
    case Resume::XmodemOrLoopTop:
      return ctx.modes().receiveMode == "X" ? Resume::XmodemBlockWait : Resume::LoopTop;
    case Resume::ReceiptOrDumpEnding:
      if (ctx.modes().captureOn) return Resume::TerminateReceipt;
      // Before start-up has opened the serial port (meridox.def or meridox.key being
      // written), there is no terminal to go back to: start-up is resumed instead.
      if (!ctx.platform.serial.isOpen()) return Resume::DiskFullAtStartup;
      return Resume::ScreenDumpEnding;
    case Resume::DefaultsOrWarmRestart:
      return placeOf(failure.site) == Place::StartupDefaultsFile ? Resume::ReadDefaultsAgain
                                                                 : Resume::WarmRestart;
    default:
      return resume;
  }
}

}  // namespace

Resume handleFailure(Context& ctx, const Failure& failure) {
  const RecoveryRow& row = findRow(failure.number, failure.site, ctx.modes().receiveMode == "X");
  Resume where = resolve(ctx, row.resume, failure);
  try {
    show(ctx, row.shown, failure);
  } catch (const Failure&) {
    // A failure while recovering is not handled again; the decision stands.
  }
  return where;
}

}  // namespace meridox
