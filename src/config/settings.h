// Program settings taken from the defaults, and the call settings a dialing entry
// may override. The initial values are those the built-in defaults give.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace meridox {

// A strip/convert pair: every received strip byte becomes the replacement (one
// byte) or is removed (empty replacement).
struct StripPair {
  char strip = 0;
  std::string replacement;
  bool operator==(const StripPair&) const = default;
};

using StripTable = std::array<StripPair, 3>;

struct Settings {
  // Call settings.
  std::string portOpenString = "COM1:300,E,7,1,CS,DS";
  int stripCount = 0;
  StripTable stripTable{};
  std::string pacingOption;

  // Current line settings.
  std::string lineSpeed = "300";
  std::string lineParity = "E";
  std::string lineDataBits = "7";
  std::string lineStopBits = "1";

  // Defaults kept for resetting the call settings.
  std::string defaultPortOpenString = "COM1:300,E,7,1,CS,DS";
  bool defaultEchoOn = false;
  bool defaultMessagesOn = false;
  int defaultStripCount = 0;
  StripTable defaultStripTable{};
  std::string defaultPacingOption;

  // Program-wide settings.
  std::string loggedDrive = "B:";
  int marginWidth = 70;
  std::string screenDumpFile = "B:SCRNDUMP.MDX";
  int redialDelay = 20;
  std::string connectPrompt = "CONNECT";
  int foreground = 7;
  int background = 0;
  int highlight = 15;
  std::string printerDevice = "LPT1:";
  std::string printerInit;
  std::string portName = "COM1:";
  std::string portOptions = ",CS,DS";
  uint16_t lineControlPort = 0x3FB;
  uint16_t lineStatusPort = 0x3FD;
  std::string modemInit;
  std::string crSubstitute = "}";
};

}  // namespace meridox
