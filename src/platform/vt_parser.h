// The byte parser of the ANSI terminal, on the DEC VT500-series state machine:
// ground, escape, control sequence (entry, parameters, intermediates, ignore), and
// the strings (OSC, DCS, SOS, PM, APC), which are read to their end and dropped.
// Every byte from 128 to 255 is a glyph in ground: there are no C1 controls, as on a
// PC. Memory is fixed: parameters past the sixteenth, digits past the cap, a third
// intermediate and a string's contents are not kept.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace meridox {

class VtParser {
 public:
  static constexpr int kMaxParameters = 16;
  static constexpr int kMaxValue = 32767;
  static constexpr int kMaxIntermediates = 2;

  // What one byte asks of the terminal. The byte itself is byte(); for Escape and
  // Control it is the final character.
  enum class Action : uint8_t {
    None,     // part of a sequence, or dropped
    Print,    // a glyph to draw
    Execute,  // a control character (0 to 31)
    Escape,   // ESC, intermediates, final
    Control,  // CSI, private marker, parameters, intermediates, final
  };

  Action step(uint8_t byte);
  // Back to ground, nothing held.
  void reset();

  uint8_t byte() const { return byte_; }
  // '?', '>', '=' or '<' when the control sequence began with one; 0 otherwise.
  char marker() const { return marker_; }
  std::string_view intermediates() const {
    return {intermediates_.data(), static_cast<size_t>(intermediateCount_)};
  }
  int parameterCount() const { return parameterCount_; }
  // Parameter i, or the default when it is missing or 0.
  int parameter(int i, int fallback) const {
    if (i >= parameterCount_ || parameters_[i] == 0) return fallback;
    return parameters_[i];
  }
  // Parameter i as given, 0 when missing.
  int rawParameter(int i) const { return i < parameterCount_ ? parameters_[i] : 0; }
  // Whether the parser is in ground, between sequences.
  bool inGround() const { return state_ == State::Ground; }

 private:
  enum class State : uint8_t {
    Ground,
    Escape,
    EscapeIntermediate,
    ControlEntry,
    ControlParameter,
    ControlIntermediate,
    ControlIgnore,
    String,        // OSC, DCS, SOS, PM, APC: dropped to their end
    StringEscape,  // an ESC inside a string: a backslash ends it
  };

  void clearSequence();
  void collect(uint8_t byte);
  void digit(uint8_t byte);
  void separator();
  Action anywhere(uint8_t byte, bool& taken);

  State state_ = State::Ground;
  bool oscString_ = false;  // the string is an OSC, which a BEL also ends
  uint8_t byte_ = 0;
  char marker_ = 0;
  int intermediateCount_ = 0;
  bool tooManyIntermediates_ = false;
  int parameterCount_ = 0;
  bool parametersFull_ = false;  // digits after the last kept parameter are dropped
  std::array<char, kMaxIntermediates> intermediates_{};
  std::array<int, kMaxParameters> parameters_{};
};

}  // namespace meridox
