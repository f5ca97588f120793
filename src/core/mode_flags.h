// The program's mode flags and modes: what runs in the background of the terminal.
#pragma once

#include <string>

#include "config/built_in_defaults.h"

namespace meridox {

struct ModeFlags {
  bool echoOn = builtInValue(param::kEcho) == "Y";          // typed text is also shown and printed
  bool messagesOn = builtInValue(param::kMessages) == "Y";  // notices also go to the remote
  bool printoutOn = false;       // terminal text is also sent to the printer
  bool captureOn = false;        // received text goes to the receive file
  bool transmitting = false;     // a file transmission is in progress
  std::string transmitMode;      // "" text, "P" paced, "B" binary, "X" XMODEM
  std::string receiveMode;       // "X" while an XMODEM receive runs
  bool lineEntryActive = false;  // a line-25 entry of a temporary string is under way
  bool altDigitPending = false;  // that entry still waits for the digit
  bool ansiOn = false;           // received text goes through the ANSI terminal
  bool helpLineOn = builtInValue(param::kLine25Help) != "N";  // line 25 shows the help line
};

}  // namespace meridox
