#include "core/recovery_table.h"

#include "platform/failure.h"

namespace meridox {

namespace {

using enum Shown;
constexpr bool kAnywhere = true;
constexpr bool kAt = false;
constexpr Place kNoPlace = Place::Other;

constexpr std::array<RecoveryRow, 25> kRows = {{
    {1, kAny, 0, kAt, Place::OpenDefaultsForRead, When::Always, Nothing, Resume::RebuildDefaults},
    {2, kAny, 0, kAt, Place::ReadDefaultsItem, When::Always, Nothing, Resume::Reinitialize},
    {3, kAny, 0, kAt, Place::SetPrinterWidth, When::Always, Nothing, Resume::NextApplyStep},
    {4, kAny, fail::kDeviceUnavailable, kAt, Place::StartupSerial, When::Always, Nothing,
     Resume::Reinitialize},
    {5,
     {fail::kPrinterOutOfPaper, 0, 0},
     0,
     kAt,
     Place::PrinterOn,
     When::Always,
     CheckPrinter,
     Resume::PrinterCaller},
    // Row 5 covers two places; the flush is listed as its own line of the same row.
    {5,
     {fail::kPrinterOutOfPaper, 0, 0},
     0,
     kAt,
     Place::PrinterFlush,
     When::Always,
     CheckPrinter,
     Resume::PrinterCaller},
    {6, kAny, 0, kAt, Place::SetDefaultsReopen, When::Always, InvalidCommParams,
     Resume::SetDefaultsEditing},
    {7,
     {fail::kBadFileName, 0, 0},
     0,
     kAt,
     Place::DirectoryEntryOpen,
     When::Always,
     InvalidEntryParams,
     Resume::RevisePrompt},
    {8, kAny, 0, kAt, Place::DirectoryStrip, When::Always, InvalidEntryStripping,
     Resume::RevisePrompt},
    {9,
     {fail::kDeviceTimeout, 0, 0},
     0,
     kAt,
     Place::PrinterOn,
     When::Always,
     PrinterTimeout,
     Resume::PrinterCaller},
    {9,
     {fail::kDeviceTimeout, 0, 0},
     0,
     kAt,
     Place::PrinterFlush,
     When::Always,
     PrinterTimeout,
     Resume::PrinterCaller},
    {10,
     {fail::kDeviceTimeout, 0, 0},
     0,
     kAnywhere,
     kNoPlace,
     When::Always,
     ModemTimeout,
     Resume::LoopTop},
    {11,
     {fail::kDeviceIoError, 0, 0},
     0,
     kAnywhere,
     kNoPlace,
     When::Always,
     EmptyMessage,
     Resume::XmodemOrLoopTop},
    {12,
     {fail::kReceiveOverflow, 0, 0},
     0,
     kAnywhere,
     kNoPlace,
     When::Always,
     ReceiveOverflow,
     Resume::LoopTop},
    {13,
     {fail::kStringTooLong, 0, 0},
     0,
     kAt,
     Place::AppendPrintBuffer,
     When::Always,
     StringOverflow,
     Resume::LoopTop},
    {14, kAny, 0, kAt, Place::DirectoryListing, When::Always, FilesNotFound,
     Resume::ListingReturns},
    {15,
     {fail::kDiskFull, 0, 0},
     0,
     kAnywhere,
     kNoPlace,
     When::XmodemReceiving,
     XmodemDiskFull,
     Resume::XmodemCancel},
    {16,
     {fail::kDiskFull, 0, 0},
     0,
     kAnywhere,
     kNoPlace,
     When::Always,
     DiskFull,
     Resume::ReceiptOrDumpEnding},
    {17, kAny, 0, kAt, Place::ScreenDumpOpen, When::Always, CantOpenDump, Resume::ScreenDumpEnding},
    {18,
     {fail::kTooManyFiles, 0, 0},
     0,
     kAt,
     Place::FilePromptCheck,
     When::Always,
     TooManyFilesAndError,
     Resume::FilePrompt},
    {19, kAny, 0, kAt, Place::FilePromptCheck, When::Always, FilePromptError, Resume::FilePrompt},
    {20,
     {fail::kTooManyFiles, fail::kWriteProtected, fail::kDiskNotReady},
     0,
     kAnywhere,
     kNoPlace,
     When::Always,
     DiskTrouble,
     Resume::DefaultsOrWarmRestart},
    {21,
     {fail::kDeviceUnavailable, 0, 0},
     0,
     kAnywhere,
     kNoPlace,
     When::Always,
     NoSerialPort,
     Resume::Exit},
    {22,
     {fail::kInputPastEnd, 0, 0},
     0,
     kAt,
     Place::ViewRead,
     When::Always,
     Nothing,
     Resume::ViewNextRead},
    {23, kAny, 0, kAnywhere, kNoPlace, When::Always, NonRecoverable, Resume::Stop},
}};

bool numberFits(const RecoveryRow& row, int16_t number) {
  if (row.except != 0 && number == row.except) return false;
  if (row.numbers == kAny) return true;
  for (int16_t n : row.numbers)
    if (n != 0 && n == number) return true;
  return false;
}

}  // namespace

const std::array<RecoveryRow, 25>& recoveryRows() { return kRows; }

const RecoveryRow& findRow(int16_t number, Site site, bool xmodemReceiving) {
  Place place = placeOf(site);
  for (const RecoveryRow& row : kRows) {
    if (!numberFits(row, number)) continue;
    if (!row.anyPlace && row.place != place) continue;
    if (row.when == When::XmodemReceiving && !xmodemReceiving) continue;
    return row;
  }
  return kRows.back();
}

}  // namespace meridox
