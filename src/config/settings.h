// Program settings taken from the defaults, and the call settings a dialing entry
// may override. The initial values are worked out from the built-in defaults.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/built_in_defaults.h"

namespace meridox {

// A strip/convert pair: every received strip byte becomes the replacement (one
// byte) or is removed (empty replacement).
struct StripPair {
  char strip = 0;
  std::string replacement;
  bool operator==(const StripPair&) const = default;
};

using StripTable = std::array<StripPair, 3>;

// The settings the built-in defaults give, worked out as applying them does.
namespace built_in {
inline std::string text(int entry) { return std::string(builtInValue(entry)); }
inline std::string portOpenString() {
  return text(param::kCommPort) + text(param::kBaudRate) + "," + text(param::kParity) + "," +
         text(param::kDataBits) + "," + text(param::kStopBits) + text(param::kCommInit);
}
inline StripTable stripTable() {
  StripTable table{};
  for (int k = 0; k < 3; ++k) {
    table[k].strip = static_cast<char>(builtInNumber(param::kStrip1 + 2 * k));
    int replacement = builtInNumber(param::kReplace1 + 2 * k);
    if (replacement != 0) table[k].replacement = std::string(1, static_cast<char>(replacement));
  }
  return table;
}
constexpr int stripCount() {
  int count = 0;
  for (int k = 0; k < 3; ++k) count += builtInNumber(param::kStrip1 + 2 * k) != 0 ? 1 : 0;
  return count;
}
inline std::string pacingOption() {
  return builtInValue(param::kPacing).empty() ? std::string() : "=P" + text(param::kPacing);
}
constexpr bool yes(int entry) { return builtInValue(entry) == "Y"; }
}  // namespace built_in

struct Settings {
  // Call settings.
  std::string portOpenString = built_in::portOpenString();
  int stripCount = built_in::stripCount();
  StripTable stripTable = built_in::stripTable();
  std::string pacingOption = built_in::pacingOption();

  // Current line settings.
  std::string lineSpeed = built_in::text(param::kBaudRate);
  std::string lineParity = built_in::text(param::kParity);
  std::string lineDataBits = built_in::text(param::kDataBits);
  std::string lineStopBits = built_in::text(param::kStopBits);

  // Defaults kept for resetting the call settings.
  std::string defaultPortOpenString = built_in::portOpenString();
  bool defaultEchoOn = built_in::yes(param::kEcho);
  bool defaultMessagesOn = built_in::yes(param::kMessages);
  int defaultStripCount = built_in::stripCount();
  StripTable defaultStripTable = built_in::stripTable();
  std::string defaultPacingOption = built_in::pacingOption();

  // Program-wide settings.
  std::string loggedDrive = built_in::text(param::kLoggedDrive).substr(0, 1) + ":";
  int marginWidth = builtInNumber(param::kMarginWidth);
  std::string screenDumpFile = built_in::text(param::kScreenDump);
  int redialDelay = builtInNumber(param::kRedialDelay);
  std::string connectPrompt = built_in::text(param::kConnectPrompt);
  int foreground = builtInNumber(param::kForeground);
  int background = builtInNumber(param::kBackground);
  int highlight = builtInNumber(param::kHighlight);
  std::string printerDevice = built_in::text(param::kPrintPort);
  std::string printerInit = built_in::text(param::kPrintInit);
  std::string portName = built_in::text(param::kCommPort);
  std::string portOptions = built_in::text(param::kCommInit);
  std::string modemInit = built_in::text(param::kModemInit);
  std::string crSubstitute = built_in::text(param::kCrSubstitute).substr(0, 1);

  bool operator==(const Settings&) const = default;
};

}  // namespace meridox
