// The program's mode flags and modes: what runs in the background of the terminal.
#pragma once

#include <string>

#include "config/built_in_defaults.h"

namespace meridox {

// How a file goes out: as text, paced, as binary, by XMODEM (128-byte blocks, or
// 1024-byte ones with XMODEM-1K), by ZMODEM, or in a YMODEM batch.
enum class TransmitMode { Text, Paced, Binary, Xmodem, Xmodem1k, Zmodem, Ymodem };
// How a file comes in: as captured text, by XMODEM (asking with NAK, or with C for
// XMODEM-CRC), by ZMODEM, or in a YMODEM batch.
enum class ReceiveMode { Text, Xmodem, XmodemCrc, Zmodem, Ymodem };

// The modes that run an XMODEM transfer.
inline bool isXmodem(TransmitMode mode) {
  return mode == TransmitMode::Xmodem || mode == TransmitMode::Xmodem1k;
}
inline bool isXmodem(ReceiveMode mode) {
  return mode == ReceiveMode::Xmodem || mode == ReceiveMode::XmodemCrc;
}

struct ModeFlags {
  bool echoOn = builtInValue(param::kEcho) == "Y";          // typed text is also shown and printed
  bool messagesOn = builtInValue(param::kMessages) == "Y";  // notices also go to the remote
  bool printoutOn = false;    // terminal text is also sent to the printer
  bool captureOn = false;     // received text goes to the receive file
  int typedColumn = 0;        // characters typed since the last carriage return
  bool transmitting = false;  // a file transmission is in progress
  TransmitMode transmitMode = TransmitMode::Text;
  ReceiveMode receiveMode = ReceiveMode::Text;  // not Text while such a receive runs
  bool ansiOn = false;                          // received text goes through the ANSI terminal
  bool helpLineOn = builtInValue(param::kLine25Help) != "N";  // line 25 shows the help line
};

}  // namespace meridox
