/*
 * Runs one modem command line from left to right against a profile of settings and registers.
 * Cursor hands out upper-cased characters and small numbers, and the loop applies each command as
 * it is read, so those ahead of a failing one stay in effect. Dialling, hanging up and going on
 * line are only recorded in the LineOutcome, for the caller to carry out.
 */
#include "platform/modem/command_mode.h"

#include <cstdio>
#include <optional>

#include "platform/letters.h"

namespace meridox {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the line from left to right.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool atEnd() const { return pos_ >= text_.size(); }
  // The '\0' given at the end is neither a digit nor a command, so number() and the operator tests
  // need no end check of their own.
  char peek() const { return atEnd() ? '\0' : upperCaseLetter(text_[pos_]); }
  char take() { return atEnd() ? '\0' : upperCaseLetter(text_[pos_++]); }
  // Takes all that is left with its case unchanged, unlike take(). The view points into the
  // caller's line.
  std::string_view rest() {
    std::string_view out = text_.substr(pos_);
    pos_ = text_.size();
    return out;
  }
  // A decimal number of at most three digits; missing digits read as 0, as on a
  // modem. nullopt for a number above 255.
  std::optional<int> number() {
    int value = 0;
    int digits = 0;
    while (isDigit(peek())) {
      value = value * 10 + (take() - '0');
      // Checked at each digit, so value cannot overflow: 256 fails by its size, 0255 by its fourth
      // digit.
      if (++digits > 3 || value > 255) return std::nullopt;
    }
    return value;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A register value in three digits, zeros before it.
std::string zeroPaddedThree(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%03d", value);
  return text;
}

}  // namespace

// Built afresh for each answer, so a register set earlier on the same line already shapes it.
ResultStyle ModemProfile::resultStyle() const {
  ResultStyle out = style;
  out.carriageReturn = static_cast<char>(registers.get(SRegisters::kCarriageReturn));
  out.lineFeed = static_cast<char>(registers.get(SRegisters::kLineFeed));
  return out;
}

LineOutcome runCommandLine(std::string_view line, bool callUp, ModemProfile& profile) {
  LineOutcome out;
  Cursor cursor(line);
  // Information and a hang-up request gathered before the failure are kept in the result.
  auto fail = [&out]() {
    out.final = LineOutcome::Final::Error;
    return out;
  };
  while (!cursor.atEnd()) {
    char command = cursor.take();
    if (command == 'D') {
      // H0 earlier on the line clears callUp, so H0DT5 passes here and returns both a hang-up and
      // a dial.
      if (callUp) return fail();
      if (cursor.peek() == 'T' || cursor.peek() == 'P') cursor.take();
      out.final = LineOutcome::Final::Dial;
      out.dialString = cursor.rest();
      return out;
    }
    if (command == 'S') {
      std::optional<int> reg = cursor.number();
      if (!reg || !SRegisters::exists(*reg)) return fail();
      char op = cursor.take();
      if (op == '?') {
        out.information +=
            formatInformation(zeroPaddedThree(profile.registers.get(*reg)), profile.resultStyle());
      } else if (op == '=') {
        std::optional<int> value = cursor.number();
        if (!value) return fail();
        // number() gives 0 to 255, so the cast loses nothing; S7= with no digits stores 0.
        profile.registers.set(*reg, static_cast<uint8_t>(*value));
      } else {
        return fail();
      }
      continue;
    }
    if (command == '&') {
      char letter = cursor.take();
      std::optional<int> value = cursor.number();
      if (!value) return fail();
      if (letter == 'F' && *value == 0) {
        // Unlike Z, this leaves a call alone and goes on with the rest of the line.
        profile = ModemProfile{};
      } else if ((letter == 'C' && *value <= 1) || (letter == 'D' && *value <= 3)) {
        // Carrier detect and DTR handling: the line has no such wires; accepted.
      } else {
        return fail();
      }
      continue;
    }
    // The commands below share one form, a letter and a number, so E alone means E0.
    std::optional<int> value = cursor.number();
    if (!value) return fail();
    int n = *value;
    switch (command) {
      case 'E':
        if (n > 1) return fail();
        profile.echo = n == 1;
        break;
      case 'V':
        if (n > 1) return fail();
        profile.style.verbose = n == 1;
        break;
      case 'Q':
        if (n > 1) return fail();
        profile.style.quiet = n == 1;
        break;
      case 'X':
        if (n > 4) return fail();
        profile.style.extendedResults = n;
        break;
      case 'M':  // speaker
      case 'L':  // speaker volume
        if (n > 3) return fail();
        break;
      case 'H':
        // H1 (off hook) is accepted and does nothing: there is no line to seize.
        if (n > 1) return fail();
        if (n == 0) {
          // The earlier value is kept because callUp is false after the first H0; a second would
          // otherwise withdraw the request.
          out.hangUp = out.hangUp || callUp;
          callUp = false;
        }
        break;
      case 'I':
        if (n == 0) {
          out.information += formatInformation(kModemName, profile.resultStyle());
        } else if (n == 1) {
          out.information += formatInformation(kModemDescription, profile.resultStyle());
        } else {
          return fail();
        }
        break;
      case 'Z':
        if (n != 0) return fail();
        out.hangUp = out.hangUp || callUp;
        profile = ModemProfile{};
        // Whatever follows Z on the line is not read.
        return out;
      case 'O':
        if (n != 0) return fail();
        out.final = LineOutcome::Final::GoOnline;
        return out;
      default:
        // A (answer) among them: this modem places calls only.
        return fail();
    }
  }
  return out;
}

}  // namespace meridox
