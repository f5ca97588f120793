// The 29 program defaults: a name and a value each, both texts, addressed by
// position 1 to 29. Slot 0 holds the file marker.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace meridox {

struct Parameter {
  std::string name;
  std::string value;
  bool operator==(const Parameter&) const = default;
};

class ParameterTable {
 public:
  static constexpr int kCount = 29;

  // A table holding the built-in names and values.
  ParameterTable();

  Parameter& operator[](int number) { return entries_.at(number); }
  const Parameter& operator[](int number) const { return entries_.at(number); }
  std::string& value(int number) { return entries_.at(number).value; }
  const std::string& value(int number) const { return entries_.at(number).value; }

  // Puts every entry back to its built-in name and value.
  void setBuiltIn();

  bool operator==(const ParameterTable&) const = default;

 private:
  std::array<Parameter, kCount + 1> entries_;
};

// Entry numbers.
namespace param {
constexpr int kBaudRate = 1, kParity = 2, kDataBits = 3, kStopBits = 4, kEcho = 5;
constexpr int kMessages = 6, kStrip1 = 7, kReplace1 = 8, kPacing = 13, kLoggedDrive = 14;
constexpr int kMarginWidth = 15, kScreenDump = 16, kRedialDelay = 17, kConnectPrompt = 18;
constexpr int kLine25Help = 19, kForeground = 20, kBackground = 21, kHighlight = 22;
constexpr int kPrintPort = 23, kPrintInit = 24, kPrintWidth = 25, kCommPort = 26;
constexpr int kCommInit = 27, kModemInit = 28, kCrSubstitute = 29;
}  // namespace param

}  // namespace meridox
