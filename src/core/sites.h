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

namespace site {
constexpr Site kOpenDefaultsForRead{101};
constexpr Site kReadDefaultsItem{102};
constexpr Site kDeleteDefaults{103};
constexpr Site kCreateDefaults{104};
constexpr Site kWriteDefaults{105};
constexpr Site kOpenSerialAtStartup{110};
constexpr Site kWriteModemInit{111};
constexpr Site kOpenKeyFile{120};
constexpr Site kReadKeyFile{121};
constexpr Site kWriteKeyFile{122};

constexpr Site kSendTypedKey{201};
constexpr Site kCheckReceived{202};
constexpr Site kReadReceived{203};
constexpr Site kSendXoff{204};
constexpr Site kSendXon{205};
constexpr Site kWriteCapture{206};
constexpr Site kAppendPrintBuffer{207};
constexpr Site kWritePrinter{208};
constexpr Site kSendAnswer{209};

constexpr Site kOpenPrinter{301};
constexpr Site kWritePrinterInit{302};
constexpr Site kReopenCapture{303};
constexpr Site kRestorePrinter{304};
constexpr Site kRestoreTransmitFile{305};

constexpr Site kSetPrinterWidth{401};
constexpr Site kSetLineFromParameters{410};
constexpr Site kSetLineFromDefaults{411};
constexpr Site kReplaceDefaults{412};
constexpr Site kRemoveNewDefaults{413};
constexpr Site kOpenKeyFileToRevise{440};
constexpr Site kReadKeyFileToRevise{441};
constexpr Site kWriteRevisedKeyFile{442};
constexpr Site kCreateKeyBackup{444};
constexpr Site kReplaceKeyFile{446};
constexpr Site kOpenKeyFileReadOnly{447};
constexpr Site kCheckReceivedInEntry{448};

// File transfer: 500-539.
constexpr Site kFilePromptOpen{500};
constexpr Site kListDirectory{501};
constexpr Site kReceiveDeleteForXmodem{510};
constexpr Site kReceiveOpenRecords{511};
constexpr Site kSendReadyNotice{512};
constexpr Site kSendReceivedNotice{513};
constexpr Site kOpenCaptureAtStart{514};
constexpr Site kTransmitLength{520};
constexpr Site kTransmitReadRecord{521};
constexpr Site kTransmitSend{522};
constexpr Site kTransmitDrain{523};
constexpr Site kTransmitCheckReceived{524};
constexpr Site kTransmitReadReceived{525};
constexpr Site kSendStartNotice{526};
constexpr Site kSendEndNotice{527};
constexpr Site kSendTerminatedNotice{528};
// XMODEM: 540-569.
constexpr Site kXmodemCheckReceived{540};
constexpr Site kXmodemReadReceived{541};
constexpr Site kXmodemSendAnswer{542};
constexpr Site kXmodemWriteRecord{545};
constexpr Site kXmodemCloseReceived{546};
constexpr Site kXmodemReplaceReceived{547};
constexpr Site kXmodemRemoveUnused{548};
constexpr Site kXmodemSendBlock{550};
constexpr Site kXmodemSendControl{551};
constexpr Site kXmodemReadRecord{552};
constexpr Site kXmodemFileLength{553};
// Dialing.
constexpr Site kOpenDirectory{601};
constexpr Site kReadDirectory{602};
constexpr Site kWriteDirectory{603};
constexpr Site kBackupDirectory{604};
constexpr Site kOpenEntryLine{610};
constexpr Site kEntryStrip{611};
constexpr Site kWriteEntryDial{612};
constexpr Site kOpenManualLine{613};
constexpr Site kWriteManualDial{614};
constexpr Site kWriteHostDial{615};
constexpr Site kWriteRedial{620};
constexpr Site kCheckRedialAnswer{621};
constexpr Site kReadRedialAnswer{622};
constexpr Site kWriteRedialEnd{623};
// File utilities: view, delete, screen dump.
constexpr Site kOpenScreenDump{570};
constexpr Site kWriteScreenDump{571};
constexpr Site kViewAtEnd{575};
constexpr Site kReadViewedLine{576};
constexpr Site kDeleteAtEnd{580};
constexpr Site kReadDeletedLine{581};
constexpr Site kDeleteFile{582};
}  // namespace site

inline constexpr std::array kSites = {
    SiteInfo{site::kOpenDefaultsForRead, Place::OpenDefaultsForRead,
             "opening meridox.def for reading at start-up"},
    SiteInfo{site::kReadDefaultsItem, Place::ReadDefaultsItem,
             "reading an item of meridox.def at start-up"},
    SiteInfo{site::kDeleteDefaults, Place::StartupDefaultsFile,
             "deleting a damaged meridox.def at start-up"},
    SiteInfo{site::kCreateDefaults, Place::WriteDefaultsFile, "creating a new meridox.def"},
    SiteInfo{site::kWriteDefaults, Place::WriteDefaultsFile, "writing a line of meridox.def"},
    SiteInfo{site::kOpenSerialAtStartup, Place::StartupSerial,
             "opening the serial port at start-up"},
    SiteInfo{site::kWriteModemInit, Place::StartupSerial,
             "writing the modem init text at start-up"},
    SiteInfo{site::kOpenKeyFile, Place::KeyFile, "opening meridox.key"},
    SiteInfo{site::kReadKeyFile, Place::KeyFile, "reading a record of meridox.key"},
    SiteInfo{site::kWriteKeyFile, Place::KeyFile, "writing a record of meridox.key"},
    SiteInfo{site::kSendTypedKey, Place::Other, "sending typed text to the serial port"},
    SiteInfo{site::kCheckReceived, Place::Other, "checking the serial port for received bytes"},
    SiteInfo{site::kReadReceived, Place::Other, "reading received bytes from the serial port"},
    SiteInfo{site::kSendXoff, Place::Other, "sending XOFF to the serial port"},
    SiteInfo{site::kSendXon, Place::Other, "sending XON to the serial port"},
    SiteInfo{site::kWriteCapture, Place::Other, "writing received text to the capture file"},
    SiteInfo{site::kAppendPrintBuffer, Place::AppendPrintBuffer,
             "appending text to the printer buffer"},
    SiteInfo{site::kWritePrinter, Place::PrinterFlush, "writing a line to the printer"},
    SiteInfo{site::kSendAnswer, Place::Other,
             "sending the ANSI terminal's answer to the serial port"},
    SiteInfo{site::kOpenPrinter, Place::PrinterOn, "opening the printer for printout"},
    SiteInfo{site::kWritePrinterInit, Place::PrinterOn, "writing the printer init text"},
    SiteInfo{site::kReopenCapture, Place::Other, "reopening the capture file for appending"},
    SiteInfo{site::kRestorePrinter, Place::PrinterOn, "reopening the printer after other work"},
    SiteInfo{site::kRestoreTransmitFile, Place::Other,
             "reopening the transmitted file after other work"},
    SiteInfo{site::kSetPrinterWidth, Place::SetPrinterWidth,
             "setting the printer line width from the defaults"},
    SiteInfo{site::kSetLineFromParameters, Place::ParametersLine,
             "setting the line from the communications parameters screen"},
    SiteInfo{site::kSetLineFromDefaults, Place::SetDefaultsReopen,
             "setting the line from the set-defaults screen"},
    SiteInfo{site::kReplaceDefaults, Place::WriteDefaultsFile,
             "putting the new meridox.def in place of the old"},
    SiteInfo{site::kRemoveNewDefaults, Place::Other, "removing a new meridox.def left unfinished"},
    SiteInfo{site::kOpenKeyFileToRevise, Place::KeyFile,
             "opening meridox.key on the function-key directory"},
    SiteInfo{site::kReadKeyFileToRevise, Place::KeyFile,
             "reading the header of meridox.key on the function-key directory"},
    SiteInfo{site::kWriteRevisedKeyFile, Place::KeyFile, "writing meridox.key after a revision"},
    SiteInfo{site::kCreateKeyBackup, Place::KeyFile,
             "keeping a damaged meridox.key as meridox.key.bak"},
    SiteInfo{site::kReplaceKeyFile, Place::KeyFile, "replacing meridox.key with a new one"},
    SiteInfo{site::kOpenKeyFileReadOnly, Place::KeyFile,
             "opening meridox.key read-only when it can't be written"},
    SiteInfo{site::kCheckReceivedInEntry, Place::Other,
             "checking the serial port for received bytes during the Alt-= entry"},
    // File transfer.
    SiteInfo{site::kFilePromptOpen, Place::FilePromptCheck,
             "opening the file named at the file-name prompt"},
    SiteInfo{site::kListDirectory, Place::DirectoryListing,
             "listing the files that match a pattern at the file-name prompt"},
    SiteInfo{site::kReceiveDeleteForXmodem, Place::Other,
             "deleting what an earlier XMODEM receipt left of its new file"},
    SiteInfo{site::kReceiveOpenRecords, Place::Other,
             "opening the new file of an XMODEM receipt as records"},
    SiteInfo{site::kSendReadyNotice, Place::Other, "sending the ready-to-receive notice"},
    SiteInfo{site::kSendReceivedNotice, Place::Other, "sending the file-received notice"},
    SiteInfo{site::kOpenCaptureAtStart, Place::Other,
             "opening the capture file given on the command line"},
    SiteInfo{site::kTransmitLength, Place::Other, "taking the length of the file being sent"},
    SiteInfo{site::kTransmitReadRecord, Place::TransmitSend,
             "reading a record of the file being sent"},
    SiteInfo{site::kTransmitSend, Place::TransmitSend,
             "sending a record of a file to the serial port"},
    SiteInfo{site::kTransmitDrain, Place::TransmitSend,
             "waiting for the serial port to send a paced line"},
    SiteInfo{site::kTransmitCheckReceived, Place::Other,
             "checking for received bytes while a file is sent"},
    SiteInfo{site::kTransmitReadReceived, Place::Other,
             "reading received bytes while a file is sent"},
    SiteInfo{site::kSendStartNotice, Place::Other, "sending the start-of-file notice"},
    SiteInfo{site::kSendEndNotice, Place::Other, "sending the end-of-file notice"},
    SiteInfo{site::kSendTerminatedNotice, Place::Other,
             "sending the transmission-terminated notice"},
    // Dialing.
    SiteInfo{site::kOpenDirectory, Place::DirectoryFileOpen, "opening meridox.dir"},
    SiteInfo{site::kReadDirectory, Place::Other, "reading a record of meridox.dir"},
    SiteInfo{site::kWriteDirectory, Place::Other, "writing a record of meridox.dir"},
    SiteInfo{site::kBackupDirectory, Place::Other,
             "keeping a damaged meridox.dir as meridox.dir.bak"},
    SiteInfo{site::kOpenEntryLine, Place::DirectoryEntryOpen,
             "opening the serial port with a directory entry's settings"},
    SiteInfo{site::kEntryStrip, Place::DirectoryStrip, "taking a directory entry's strip pairs"},
    SiteInfo{site::kWriteEntryDial, Place::Other, "writing the dial line of a directory entry"},
    SiteInfo{site::kOpenManualLine, Place::Other, "opening the serial port for a manual dial"},
    SiteInfo{site::kWriteManualDial, Place::Other, "writing the dial line of a manual dial"},
    SiteInfo{site::kWriteHostDial, Place::Other,
             "writing the dial line of the host given on the command line"},
    SiteInfo{site::kWriteRedial, Place::Other, "writing the dial line of a redial"},
    SiteInfo{site::kCheckRedialAnswer, Place::Other,
             "checking for the modem's answer during a redial"},
    SiteInfo{site::kReadRedialAnswer, Place::Other, "reading the modem's answer during a redial"},
    SiteInfo{site::kWriteRedialEnd, Place::Other, "writing the carriage return that ends a redial"},
    SiteInfo{site::kOpenScreenDump, Place::ScreenDumpOpen, "opening the screen-dump file"},
    SiteInfo{site::kWriteScreenDump, Place::Other, "writing the screen to the screen-dump file"},
    SiteInfo{site::kViewAtEnd, Place::Other, "testing for the end of a viewed file"},
    SiteInfo{site::kReadViewedLine, Place::ViewRead, "reading a line of a viewed file"},
    SiteInfo{site::kDeleteAtEnd, Place::Other, "testing for the end of a file to be deleted"},
    SiteInfo{site::kReadDeletedLine, Place::Other, "reading a line of a file to be deleted"},
    SiteInfo{site::kDeleteFile, Place::Other, "deleting a file"},
    SiteInfo{site::kXmodemCheckReceived, Place::Other,
             "checking the serial port for received bytes during XMODEM"},
    SiteInfo{site::kXmodemReadReceived, Place::Other,
             "reading received bytes from the serial port during XMODEM"},
    SiteInfo{site::kXmodemSendAnswer, Place::Other, "sending an XMODEM receiver's answer"},
    SiteInfo{site::kXmodemWriteRecord, Place::Other, "writing a received XMODEM record"},
    SiteInfo{site::kXmodemReplaceReceived, Place::Other,
             "putting the new file of an XMODEM receipt in place of the old one"},
    SiteInfo{site::kXmodemRemoveUnused, Place::Other,
             "removing the new file of an XMODEM receipt that could not begin"},
    SiteInfo{site::kXmodemCloseReceived, Place::Other,
             "closing the file an XMODEM receipt completed"},
    SiteInfo{site::kXmodemSendBlock, Place::Other, "sending an XMODEM block"},
    SiteInfo{site::kXmodemSendControl, Place::Other, "sending the XMODEM end marker or cancel"},
    SiteInfo{site::kXmodemReadRecord, Place::Other, "reading a record of the file sent by XMODEM"},
    SiteInfo{site::kXmodemFileLength, Place::Other, "taking the length of the file sent by XMODEM"},
};

// The kind of place a site is; Place::Other for a number not in the table.
Place placeOf(Site site);

}  // namespace meridox
