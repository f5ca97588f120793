// The modem's S-registers S0 to S27: numbered byte settings. ATSn=v sets one and
// ATSn? reads it; ATZ and AT&F put back the defaults below.
#pragma once

#include <array>
#include <cstdint>

namespace meridox {

class SRegisters {
 public:
  static constexpr int kCount = 28;
  // The registers the modem acts on.
  static constexpr int kEscapeCharacter = 2;   // '+': the character of the +++ escape
  static constexpr int kCarriageReturn = 3;    // ends a command line and result codes
  static constexpr int kLineFeed = 4;          // follows the carriage return of a result
  static constexpr int kBackspace = 5;         // erases the last character of a line
  static constexpr int kWaitForCarrier = 7;    // seconds a dial waits for an answer
  static constexpr int kEscapeGuardTime = 12;  // fiftieths of a second of quiet around +++

  SRegisters() { reset(); }

  // Puts every register back to its default.
  void reset() {
    values_ = {};
    values_[2] = '+';
    values_[3] = '\r';
    values_[4] = '\n';
    values_[5] = '\b';
    values_[6] = 2;  // seconds to wait for a dial tone
    values_[7] = 30;
    values_[8] = 2;    // seconds of a comma in a dial string
    values_[9] = 6;    // tenths of a second of carrier needed to report it
    values_[10] = 14;  // tenths of a second of carrier loss before hanging up
    values_[11] = 95;  // milliseconds of a touch tone
    values_[12] = 50;
  }

  static constexpr bool exists(int number) { return number >= 0 && number < kCount; }
  // Both take a register that exists().
  uint8_t get(int number) const { return values_[static_cast<size_t>(number)]; }
  void set(int number, uint8_t value) { values_[static_cast<size_t>(number)] = value; }

 private:
  std::array<uint8_t, kCount> values_;
};

}  // namespace meridox
