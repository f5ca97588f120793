// The one table that decides what a failure shows and where the program goes on.
// Rows are tried in order; the first that fits decides.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "core/sites.h"

namespace meridox {

// What the handler shows (and changes) for a row.
enum class Shown {
  Nothing,
  CheckPrinter,           // "CHECK PRINTER"; printout off
  InvalidCommParams,      // row 22: "*** Invalid communications parameters. Try again."
  InvalidEntryParams,     // row 20: "*** Invalid parameters for entry #"
  InvalidEntryStripping,  // row 20: "*** Invalid stripping for entry #"
  PrinterTimeout,         // "TIMEOUT", "PRINTOUT OFF"; printout off, channel 3 closed
  ModemTimeout,           // "TIMEOUT", "CHECK MODEM"
  EmptyMessage,           // "<<>>"
  ReceiveOverflow,        // XOFF, "OVERFLOW", printout off if it was on
  StringOverflow,         // "OVERFLOW--PRINTOUT OFF"; printout off, channel 3 closed
  FilesNotFound,          // "*** File(s) not found. Try again."
  XmodemDiskFull,         // "*** DISK IS FULL"
  DiskFull,               // "===DISK IS FULL==="
  CantOpenDump,           // "***CAN'T OPEN <file>***" at row 1, column 40
  TooManyFilesAndError,   // "*** Either too many files, or", then the file-prompt error
  FilePromptError,        // "*** <error text> Try again."
  DiskTrouble,            // "*** Can't read/write file in the default drive." and a key
  NoSerialPort,           // "*** This program requires that you have a serial port."
  NonRecoverable,         // " Sorry, NON-RECOVERABLE ERROR  n at line  m"
};

// Where the program goes on. Some depend on the place or the state, and are resolved
// when the row is applied.
enum class Resume {
  LoopTop,
  PrinterCaller,       // after printout on: loop top; in the printer flush: it returns
  FlushReturns,        // the printer flush returns to its caller
  RebuildDefaults,     // built-in defaults written and applied; then the key wait
  Reinitialize,        // start-up re-initialisation, then the key wait
  NextApplyStep,       // the next step of applying the defaults
  SetDefaultsEditing,  // the set-defaults screen's value entry
  RevisePrompt,        // the directory's "Revise/add entry #" prompt
  XmodemOrLoopTop,     // the XMODEM receive's block wait while one runs, else loop top
  XmodemBlockWait,
  ListingReturns,       // the directory listing returns to the file prompt
  XmodemCancel,         // the XMODEM receive cancelled by the receiver
  ReceiptOrDumpEnding,  // capturing: the receive command ends it; else the dump ending
  TerminateReceipt,
  ScreenDumpEnding,
  DiskFullAtStartup,      // a full disk before the serial port is open: a key, warm restart
  FilePrompt,             // the file-name prompt again
  DefaultsOrWarmRestart,  // start-up's own meridox.def work: step 5 again; else warm restart
  ReadDefaultsAgain,
  WarmRestart,
  Exit,
  ViewNextRead,  // the view goes on after the failed read
  Stop,
};

enum class When { Always, XmodemReceiving };

struct RecoveryRow {
  int row;
  std::array<int16_t, 3> numbers;  // the numbers that fit; all zero: any number
  int16_t except;                  // a number that does not fit (0: none)
  bool anyPlace;
  Place place;
  When when;
  Shown shown;
  Resume resume;
};

inline constexpr std::array<int16_t, 3> kAny{0, 0, 0};

// Which row fits a failure, given whether an XMODEM receive runs.
const RecoveryRow& findRow(int16_t number, Site site, bool xmodemReceiving);

const std::array<RecoveryRow, 25>& recoveryRows();

}  // namespace meridox
