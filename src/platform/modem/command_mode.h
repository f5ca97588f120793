// The commands of a command line: the settings they change (the profile) and what the
// modem must do after the line (answer OK or ERROR, dial, go back on line). No I/O.
#pragma once

#include <string>
#include <string_view>

#include "platform/modem/result_codes.h"
#include "platform/modem/s_registers.h"

namespace meridox {

// What ATZ and AT&F put back: echo on, word results, results shown, full results.
struct ModemProfile {
  bool echo = true;  // ATEn
  ResultStyle style;
  SRegisters registers;

  // The result style with the carriage return and line feed of S3 and S4.
  ResultStyle resultStyle() const;
};

struct LineOutcome {
  enum class Final { Ok, Error, Dial, GoOnline };
  Final final = Final::Ok;
  // Information texts (ATI, ATSn?) already formatted, to go out before the result.
  std::string information;
  // The line hung up a call (ATH, ATZ).
  bool hangUp = false;
  // For Dial: the dial string after D and a T or P, blanks already gone.
  std::string dialString;
};

// Text answered by ATI0 (and ATI); ATI1 answers kModemDescription.
inline constexpr std::string_view kModemName = "MERIDOX virtual modem";
inline constexpr std::string_view kModemDescription = "Hayes commands, telnet hosts over TCP";

// Runs the commands of one line (the text after "AT") in order, changing profile as
// they go; the first command that is unknown or has a value out of range stops the
// line with ERROR. callUp tells whether a call is held (ATO returns to it; ATD is
// refused while it lasts). A D takes the rest of the line; Z resets the profile, hangs
// up and ends the line; O ends it too.
LineOutcome runCommandLine(std::string_view line, bool callUp, ModemProfile& profile);

}  // namespace meridox
