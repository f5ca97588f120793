// Gathering a command line byte by byte as a modem does: everything before "AT" is
// passed over, blanks are dropped, backspace erases, the carriage return ends the line,
// and "A/" repeats the last line at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace meridox {

class CommandLine {
 public:
  // Characters a line holds after "AT", blanks not counted; a longer line is refused.
  static constexpr size_t kCapacity = 40;

  enum class Event { None, Line, Repeat };

  // Takes one byte from the program (parity bit already cleared). Line: a line ended;
  // text() holds it unless overflowed(). Repeat: "A/" was typed; run the last line.
  // carriageReturn and backspace are the bytes of S3 and S5.
  Event feed(char c, char carriageReturn, char backspace);

  // The commands after "AT" of the line just ended, as typed less the blanks.
  std::string_view text() const { return text_; }
  // Whether the line just ended held more than kCapacity characters.
  bool overflowed() const { return overflowed_; }
  // Forgets a line in progress (a call went on line or was hung up meanwhile).
  void reset();

 private:
  enum class Phase { WaitA, WaitT, InLine };
  Phase phase_ = Phase::WaitA;
  std::string text_;
  bool overflowed_ = false;
};

}  // namespace meridox
