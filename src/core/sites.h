// Every operation site that can fail, with its fixed location number (shown in the
// non-recoverable message) and the kind of place it is, which the recovery table
// decides on. Numbers come in blocks: 1xx start-up, 2xx terminal, 3xx commands,
// 4xx configuration, 5xx file transfer, 6xx dialing.
#pragma once

#include <array>
#include <string_view>

#include "platform/failure.h"

namespace meridox {

enum class Place {
  OpenDefaultsForRead,  // opening meridox.def for reading at start-up
  ReadDefaultsItem,     // reading its marker and pairs at start-up
  StartupDefaultsFile,  // start-up's own closing or deleting of meridox.def
  WriteDefaultsFile,    // creating, writing or putting in place a new meridox.def
  SetPrinterWidth,      // setting the printer's line width while applying defaults
  StartupSerial,        // opening the serial port or writing the modem init at start-up
  PrinterOn,            // opening the printer or writing its init when printout goes on
  PrinterFlush,         // writing complete lines to the printer
  AppendPrintBuffer,    // appending to the printer buffer
  SetDefaultsReopen,    // reopening the serial port from the set-defaults screen
  ParametersLine,       // setting the line from the communications parameters screen
  DirectoryEntryOpen,   // opening the serial port with a directory entry's settings
  DirectoryStrip,       // taking a directory entry's strip values
  DirectoryFileOpen,    // opening meridox.dir
  DirectoryListing,     // listing files at the file-name prompt
  ScreenDumpOpen,       // opening the screen-dump file
  FilePromptCheck,      // opening the file named at the file-name prompt
  ViewRead,             // reading a line of a viewed file
  KeyFile,              // opening, reading or writing meridox.key or its copy
  TransmitSend,         // sending a file: reading its records, writing them to the serial
                        // port, waiting for them to go
  Other,
};

struct SiteInfo {
  Site site;
  Place place;
  std::string_view description;
};

// Every site once: its constant in namespace site, its location number, its place and
// what the operation does. A site so cannot lack its place.
// clang-format off
#define MERIDOX_SITES(SITE) \
  SITE(kOpenDefaultsForRead, 101, OpenDefaultsForRead, "opening meridox.def for reading at start-up") \
  SITE(kReadDefaultsItem, 102, ReadDefaultsItem, "reading an item of meridox.def at start-up") \
  SITE(kDeleteDefaults, 103, StartupDefaultsFile, "deleting a damaged meridox.def at start-up") \
  SITE(kCreateDefaults, 104, WriteDefaultsFile, "creating a new meridox.def") \
  SITE(kWriteDefaults, 105, WriteDefaultsFile, "writing a line of meridox.def") \
  SITE(kOpenSerialAtStartup, 110, StartupSerial, "opening the serial port at start-up") \
  SITE(kWriteModemInit, 111, StartupSerial, "writing the modem init text at start-up") \
  SITE(kOpenKeyFile, 120, KeyFile, "opening meridox.key") \
  SITE(kReadKeyFile, 121, KeyFile, "reading a record of meridox.key") \
  SITE(kWriteKeyFile, 122, KeyFile, "writing a record of meridox.key") \
  SITE(kSendTypedKey, 201, Other, "sending typed text to the serial port") \
  SITE(kCheckReceived, 202, Other, "checking the serial port for received bytes") \
  SITE(kReadReceived, 203, Other, "reading received bytes from the serial port") \
  SITE(kSendXoff, 204, Other, "sending XOFF to the serial port") \
  SITE(kSendXon, 205, Other, "sending XON to the serial port") \
  SITE(kWriteCapture, 206, Other, "writing received text to the capture file") \
  SITE(kAppendPrintBuffer, 207, AppendPrintBuffer, "appending text to the printer buffer") \
  SITE(kWritePrinter, 208, PrinterFlush, "writing a line to the printer") \
  SITE(kSendAnswer, 209, Other, "sending the ANSI terminal's answer to the serial port") \
  SITE(kOpenPrinter, 301, PrinterOn, "opening the printer for printout") \
  SITE(kWritePrinterInit, 302, PrinterOn, "writing the printer init text") \
  SITE(kReopenCapture, 303, Other, "reopening the capture file for appending") \
  SITE(kRestorePrinter, 304, PrinterOn, "reopening the printer after other work") \
  SITE(kRestoreTransmitFile, 305, Other, "reopening the transmitted file after other work") \
  SITE(kSetPrinterWidth, 401, SetPrinterWidth, "setting the printer line width from the defaults") \
  SITE(kSetLineFromParameters, 410, ParametersLine, "setting the line from the communications parameters screen") \
  SITE(kSetLineFromDefaults, 411, SetDefaultsReopen, "setting the line from the set-defaults screen") \
  SITE(kReplaceDefaults, 412, WriteDefaultsFile, "putting the new meridox.def in place of the old") \
  SITE(kRemoveNewDefaults, 413, Other, "removing a new meridox.def left unfinished") \
  SITE(kOpenKeyFileToRevise, 440, KeyFile, "opening meridox.key on the function-key directory") \
  SITE(kReadKeyFileToRevise, 441, KeyFile, "reading the header of meridox.key on the function-key directory") \
  SITE(kWriteRevisedKeyFile, 442, KeyFile, "writing meridox.key after a revision") \
  SITE(kCreateKeyBackup, 444, KeyFile, "keeping a damaged meridox.key as meridox.key.bak") \
  SITE(kReplaceKeyFile, 446, KeyFile, "replacing meridox.key with a new one") \
  SITE(kOpenKeyFileReadOnly, 447, KeyFile, "opening meridox.key read-only when it can't be written") \
  SITE(kCheckReceivedInEntry, 448, Other, "checking the serial port for received bytes during the Alt-= entry") \
  /* File transfer: 500-539. */ \
  SITE(kFilePromptOpen, 500, FilePromptCheck, "opening the file named at the file-name prompt") \
  SITE(kListDirectory, 501, DirectoryListing, "listing the files that match a pattern at the file-name prompt") \
  SITE(kReceiveDeleteForXmodem, 510, Other, "deleting what an earlier XMODEM receipt left of its new file") \
  SITE(kReceiveOpenRecords, 511, Other, "opening the new file of an XMODEM receipt as records") \
  SITE(kSendReadyNotice, 512, Other, "sending the ready-to-receive notice") \
  SITE(kSendReceivedNotice, 513, Other, "sending the file-received notice") \
  SITE(kOpenCaptureAtStart, 514, Other, "opening the capture file given on the command line") \
  SITE(kTransmitLength, 520, Other, "taking the length of the file being sent") \
  SITE(kTransmitReadRecord, 521, TransmitSend, "reading a record of the file being sent") \
  SITE(kTransmitSend, 522, TransmitSend, "sending a record of a file to the serial port") \
  SITE(kTransmitDrain, 523, TransmitSend, "waiting for the serial port to send a paced line") \
  SITE(kTransmitCheckReceived, 524, Other, "checking for received bytes while a file is sent") \
  SITE(kTransmitReadReceived, 525, Other, "reading received bytes while a file is sent") \
  SITE(kSendStartNotice, 526, Other, "sending the start-of-file notice") \
  SITE(kSendEndNotice, 527, Other, "sending the end-of-file notice") \
  SITE(kSendTerminatedNotice, 528, Other, "sending the transmission-terminated notice") \
  /* XMODEM: 540-569. */ \
  SITE(kXmodemCheckReceived, 540, Other, "checking the serial port for received bytes during XMODEM") \
  SITE(kXmodemReadReceived, 541, Other, "reading received bytes from the serial port during XMODEM") \
  SITE(kXmodemSendAnswer, 542, Other, "sending an XMODEM receiver's answer") \
  SITE(kXmodemWriteRecord, 545, Other, "writing a received XMODEM record") \
  SITE(kXmodemCloseReceived, 546, Other, "closing the file an XMODEM receipt completed") \
  SITE(kXmodemReplaceReceived, 547, Other, "putting the new file of an XMODEM receipt in place of the old one") \
  SITE(kXmodemRemoveUnused, 548, Other, "removing the new file of an XMODEM receipt that could not begin") \
  SITE(kXmodemSendBlock, 550, Other, "sending an XMODEM block") \
  SITE(kXmodemSendControl, 551, Other, "sending the XMODEM end marker or cancel") \
  SITE(kXmodemReadRecord, 552, Other, "reading a record of the file sent by XMODEM") \
  SITE(kXmodemFileLength, 553, Other, "taking the length of the file sent by XMODEM") \
  /* YMODEM: 560-569. */ \
  SITE(kYmodemSendAnswer, 560, Other, "sending a YMODEM receiver's answer") \
  SITE(kYmodemOpenSide, 561, Other, "opening the side file of a YMODEM receipt") \
  SITE(kYmodemWriteData, 562, Other, "writing received YMODEM data") \
  SITE(kYmodemCloseReceived, 563, Other, "closing a file a YMODEM receipt completed") \
  SITE(kYmodemReplaceReceived, 564, Other, "putting the side file of a YMODEM receipt in place of the old file") \
  SITE(kYmodemSetDate, 565, Other, "setting the date of a file received by YMODEM") \
  SITE(kYmodemSendBlock, 566, Other, "sending a YMODEM block, end marker or cancel") \
  SITE(kYmodemOpenSent, 567, Other, "opening the next file of a YMODEM batch") \
  SITE(kYmodemReadSent, 568, Other, "reading a file sent by YMODEM or its length") \
  /* ZMODEM: 590-599. */ \
  SITE(kZmodemSendAnswer, 590, Other, "sending a ZMODEM receiver's header") \
  SITE(kZmodemOpenSide, 591, Other, "opening the side file of a ZMODEM receipt") \
  SITE(kZmodemWriteData, 592, Other, "writing received ZMODEM data") \
  SITE(kZmodemCloseReceived, 593, Other, "closing the file a ZMODEM receipt completed") \
  SITE(kZmodemReplaceReceived, 594, Other, "putting the side file of a ZMODEM receipt in place of the old file") \
  SITE(kZmodemRemoveSide, 595, Other, "removing a side file that holds more than the file offered") \
  SITE(kZmodemSendFrame, 596, Other, "sending a ZMODEM sender's headers and data") \
  SITE(kZmodemReadFile, 597, Other, "reading the file a ZMODEM send sends") \
  /* Dialing. */ \
  SITE(kOpenDirectory, 601, DirectoryFileOpen, "opening meridox.dir") \
  SITE(kReadDirectory, 602, Other, "reading a record of meridox.dir") \
  SITE(kWriteDirectory, 603, Other, "writing a record of meridox.dir") \
  SITE(kBackupDirectory, 604, Other, "keeping a damaged meridox.dir as meridox.dir.bak") \
  SITE(kOpenEntryLine, 610, DirectoryEntryOpen, "opening the serial port with a directory entry's settings") \
  SITE(kEntryStrip, 611, DirectoryStrip, "taking a directory entry's strip pairs") \
  SITE(kWriteEntryDial, 612, Other, "writing the dial line of a directory entry") \
  SITE(kOpenManualLine, 613, Other, "opening the serial port for a manual dial") \
  SITE(kWriteManualDial, 614, Other, "writing the dial line of a manual dial") \
  SITE(kWriteHostDial, 615, Other, "writing the dial line of the host given on the command line") \
  SITE(kWriteRedial, 620, Other, "writing the dial line of a redial") \
  SITE(kCheckRedialAnswer, 621, Other, "checking for the modem's answer during a redial") \
  SITE(kReadRedialAnswer, 622, Other, "reading the modem's answer during a redial") \
  SITE(kWriteRedialEnd, 623, Other, "writing the carriage return that ends a redial") \
  /* File utilities: view, delete, screen dump. */ \
  SITE(kOpenScreenDump, 570, ScreenDumpOpen, "opening the screen-dump file") \
  SITE(kWriteScreenDump, 571, Other, "writing the screen to the screen-dump file") \
  SITE(kViewAtEnd, 575, Other, "testing for the end of a viewed file") \
  SITE(kReadViewedLine, 576, ViewRead, "reading a line of a viewed file") \
  SITE(kDeleteAtEnd, 580, Other, "testing for the end of a file to be deleted") \
  SITE(kReadDeletedLine, 581, Other, "reading a line of a file to be deleted") \
  SITE(kDeleteFile, 582, Other, "deleting a file")
// clang-format on

namespace site {
#define MERIDOX_SITE_CONSTANT(name, number, place, text) inline constexpr Site name{number};
MERIDOX_SITES(MERIDOX_SITE_CONSTANT)
#undef MERIDOX_SITE_CONSTANT
}  // namespace site

inline constexpr std::array kSites = {
#define MERIDOX_SITE_ROW(name, number, place, text) SiteInfo{site::name, Place::place, text},
    MERIDOX_SITES(MERIDOX_SITE_ROW)
#undef MERIDOX_SITE_ROW
};

// The kind of place a site is; Place::Other for a number not in the table.
Place placeOf(Site site);

}  // namespace meridox
