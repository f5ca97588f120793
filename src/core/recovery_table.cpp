/*
 * Decides what a failure shows and where the program goes on, from its number, its site and two
 * flags for what is being received. The rows form an ordered list and findRow takes the first that
 * fits, so the order of the rows is part of their meaning: a narrow row must stand above a wider
 * one that would also fit. The last row fits everything, which gives every failure an answer.
 * Nothing here shows a message or changes state; the caller carries out the row it gets.
 */
#include "core/recovery_table.h"

#include "platform/failure.h"

namespace meridox {

namespace {

using enum Shown;
using enum When;
using P = Place;
using N = Next;
// Leaves a row's place empty, so that findRow skips the place test. A device timeout in
// TransmitSend meets its own row first and ends the transmission; at a place no earlier row
// covers, it falls to the kAnywhere row and the loop top.
constexpr std::nullopt_t kAnywhere = std::nullopt;
// A file that may not be read is trouble with the disk as a write-protected one is.
constexpr Numbers kDiskTrouble =
    only(fail::kTooManyFiles, fail::kWriteProtected, fail::kDiskNotReady, fail::kReadDenied);

// meridox.key, or the directory it lives in, may not be written or read, or the name is
// no file.
constexpr Numbers kKeyFileUnusable =
    only(fail::kWriteProtected, fail::kBadFileName, fail::kFileNotFound, fail::kReadDenied);

// The host refuses the name of the new meridox.def, or the one it is to replace (a
// directory of that name, say): something the user can put right, as a write-protected
// disk.
constexpr Numbers kDefaultsNameRefused = only(fail::kBadFileName);

// clang-format off
constexpr RecoveryRow kRows[] = {
  // numbers                             place                    when             shown                  goes on at
  {anyNumber(),                          P::OpenDefaultsForRead,  Always,          Nothing,               N::RebuildDefaults},
  {anyNumber(),                          P::ReadDefaultsItem,     Always,          Nothing,               N::Reinitialize},
  {anyNumber(),                          P::SetPrinterWidth,      Always,          Nothing,               N::NextApplyStep},
  {anyBut(fail::kDeviceUnavailable),     P::StartupSerial,        Always,          Nothing,               N::Reinitialize},
  {only(fail::kPrinterOutOfPaper),       P::PrinterOn,            Always,          CheckPrinter,          N::LoopTop},
  {only(fail::kPrinterOutOfPaper),       P::PrinterFlush,         Always,          CheckPrinter,          N::FlushReturns},
  {anyNumber(),                          P::SetDefaultsReopen,    Always,          InvalidCommParams,     N::SetDefaultsEditing},
  {anyNumber(),                          P::ParametersLine,       Always,          LineSettingsRefused,   N::ParametersChoice},
  {only(fail::kBadFileName),             P::DirectoryEntryOpen,   Always,          InvalidEntryParams,    N::RevisePrompt},
  {anyNumber(),                          P::DirectoryStrip,       Always,          InvalidEntryStripping, N::RevisePrompt},
  {only(fail::kDeviceTimeout),           P::PrinterOn,            Always,          PrinterTimeout,        N::LoopTop},
  {only(fail::kDeviceTimeout),           P::PrinterFlush,         Always,          PrinterTimeout,        N::FlushReturns},
  {only(fail::kDeviceTimeout),           P::TransmitSend,         Always,          ModemTimeout,          N::TerminateTransmission},
  {only(fail::kDeviceIoError),           P::TransmitSend,         Always,          EmptyMessage,          N::TerminateTransmission},
  {only(fail::kDeviceTimeout),           kAnywhere,               Always,          ModemTimeout,          N::LoopTop},
  {only(fail::kDeviceIoError),           kAnywhere,               XmodemReceiving, EmptyMessage,          N::XmodemBlockWait},
  {only(fail::kDeviceIoError),           kAnywhere,               Always,          EmptyMessage,          N::LoopTop},
  {only(fail::kReceiveOverflow),         kAnywhere,               Always,          ReceiveOverflow,       N::LoopTop},
  {only(fail::kStringTooLong),           P::AppendPrintBuffer,    Always,          StringOverflow,        N::LoopTop},
  {anyNumber(),                          P::DirectoryListing,     Always,          FilesNotFound,         N::ListingReturns},
  {only(fail::kDiskFull),                kAnywhere,               XmodemReceiving, XmodemDiskFull,        N::XmodemCancel},
  {only(fail::kDiskFull),                kAnywhere,               Capturing,       DiskFull,              N::TerminateReceipt},
  {only(fail::kDiskFull),                kAnywhere,               Always,          DiskFull,              N::ScreenDumpEnding},
  {anyNumber(),                          P::ScreenDumpOpen,       Always,          CantOpenDump,          N::ScreenDumpEnding},
  {only(fail::kTooManyFiles),            P::FilePromptCheck,      Always,          TooManyFilesAndError,  N::FilePrompt},
  {anyNumber(),                          P::FilePromptCheck,      Always,          FilePromptError,       N::FilePrompt},
  {kKeyFileUnusable,                     P::KeyFile,              Always,          Nothing,               N::KeyFileInMemory},
  {kDiskTrouble,                         P::StartupDefaultsFile,  Always,          DiskTrouble,           N::ReadDefaults},
  {kDefaultsNameRefused,                 P::WriteDefaultsFile,    Always,          DiskTrouble,           N::WarmRestart},
  {kDiskTrouble,                         kAnywhere,               Always,          DiskTrouble,           N::WarmRestart},
  {only(fail::kDeviceUnavailable),       kAnywhere,               Always,          NoSerialPort,          N::Exit},
  {only(fail::kInputPastEnd),            P::ViewRead,             Always,          Nothing,               N::ViewNextRead},
  {anyNumber(),                          P::DirectoryFileOpen,    Always,          CantOpenDirectory,     N::LoopTop},
  {anyNumber(),                          kAnywhere,               Always,          NonRecoverable,        N::Stop},
};
// clang-format on

bool holds(When when, bool xmodemReceiving, bool capturing) {
  // Both flags can be true at once, and then the order of the rows decides: on a full disk the
  // XmodemReceiving row stands before the Capturing one, so the XMODEM receive is cancelled.
  switch (when) {
    case Always:
      return true;
    case XmodemReceiving:
      return xmodemReceiving;
    case Capturing:
      return capturing;
  }
  // A value the switch does not name holds for nothing, so its row is passed over.
  return false;
}

}  // namespace

// The span looks straight into the static table, so it stays valid for the whole run and lists the
// rows in the order they are searched.
std::span<const RecoveryRow> recoveryRows() { return kRows; }

// The result refers to a row of the static table, so a caller may keep it while the recovery
// changes the very modes the flags were read from.
const RecoveryRow& findRow(int16_t number, Site site, bool xmodemReceiving, bool capturing) {
  Place place = placeOf(site);
  // A wide row can take a failure before the row of its own place is reached: a write-protected
  // disk at DirectoryFileOpen fits the kDiskTrouble row for any place and leads to WarmRestart,
  // not to CantOpenDirectory.
  for (const RecoveryRow& row : kRows) {
    // At StartupSerial, kDeviceUnavailable is the one number its row leaves out, so the search
    // goes on down to NoSerialPort and Exit instead of replacing the defaults.
    if (!row.numbers.fits(number)) continue;
    if (row.place && *row.place != place) continue;
    if (!holds(row.when, xmodemReceiving, capturing)) continue;
    return row;
  }
  // The loop already returns the last row for whatever reaches it, since that row takes any
  // number, anywhere, always. It has to stay last: a row added below it would never be found by
  // the search.
  return kRows[std::size(kRows) - 1];
}

}  // namespace meridox
