// The one table that decides what a failure shows and where the program goes on.
// Rows are tried in order; the first that fits decides.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/next.h"
#include "core/sites.h"

namespace meridox {

// What the handler shows (and changes) for a row.
enum class Shown {
  Nothing,
  CheckPrinter,           // "CHECK PRINTER"; printout off
  InvalidCommParams,      // screen row 22: "*** Invalid communications parameters. Try again."
  LineSettingsRefused,    // the same on a line of its own at the cursor
  InvalidEntryParams,     // screen row 20: "*** Invalid parameters for entry #" and the number
  InvalidEntryStripping,  // screen row 20: "*** Invalid stripping for entry #" and the number
  PrinterTimeout,         // "TIMEOUT", "PRINTOUT OFF"; printout off, channel 3 closed
  ModemTimeout,           // "TIMEOUT", "CHECK MODEM"
  EmptyMessage,           // "<<>>"
  ReceiveOverflow,        // XOFF, "OVERFLOW", printout off if it was on
  StringOverflow,         // "OVERFLOW--PRINTOUT OFF"; printout off, channel 3 closed
  FilesNotFound,          // "*** File(s) not found. Try again."
  XmodemDiskFull,         // "*** DISK IS FULL"
  DiskFull,               // "===DISK IS FULL==="
  CantOpenDump,           // "***CAN'T OPEN <file>***" at screen row 1, column 40
  TooManyFilesAndError,   // "*** Either too many files, or", then the file-prompt error
  FilePromptError,        // "*** <error text> Try again."
  DiskTrouble,            // "*** Can't read/write file in the default drive." and a key
  NoSerialPort,           // "*** This program requires that you have a serial port."
  CantOpenDirectory,      // "*** Can't open meridox.dir: <error text>"
  NonRecoverable,         // " Sorry, NON-RECOVERABLE ERROR  n at line  m"
};

// The state a row asks for besides number and place.
enum class When {
  Always,
  XmodemReceiving,  // an XMODEM receive runs
  Capturing,        // captureOn
};

// The failure numbers a row takes: every number but `except`, or only those listed.
struct Numbers {
  bool any = false;
  std::array<int16_t, 4> listed{};
  int16_t except = 0;

  constexpr bool fits(int16_t number) const {
    if (any) return number != except;
    for (int16_t n : listed)
      if (n != 0 && n == number) return true;
    return false;
  }
};

constexpr Numbers anyNumber() { return Numbers{.any = true}; }
constexpr Numbers anyBut(int16_t number) { return Numbers{.any = true, .except = number}; }
constexpr Numbers only(int16_t a, int16_t b = 0, int16_t c = 0, int16_t d = 0) {
  return Numbers{.listed = {a, b, c, d}};
}

struct RecoveryRow {
  Numbers numbers;
  std::optional<Place> place;  // none: anywhere
  When when;
  Shown shown;
  Next next;  // where the program goes on
};

// The rows, in order; the last takes every failure.
std::span<const RecoveryRow> recoveryRows();

// The row that fits a failure at the site, given the state the rows ask about.
const RecoveryRow& findRow(int16_t number, Site site, bool xmodemReceiving, bool capturing);

}  // namespace meridox
