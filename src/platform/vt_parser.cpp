/*
 * Decodes a terminal's byte stream one byte at a time: step() moves a state machine and answers
 * with the action that byte calls for. Ground and strings are handled first, then the transitions
 * shared by the other states, then the switch on the state. What a sequence collects is cleared
 * when an ESC starts the next one or on reset(), not when the final byte arrives, so the caller
 * can read the marker, parameters and intermediates after step() returns Escape or Control.
 */
#include "platform/vt_parser.h"

namespace meridox {

namespace {
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kDel = 0x7F;
constexpr uint8_t kBel = 0x07;

bool isFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
}  // namespace

void VtParser::reset() {
  state_ = State::Ground;
  clearSequence();
}

void VtParser::clearSequence() {
  marker_ = 0;
  intermediateCount_ = 0;
  tooManyIntermediates_ = false;
  parameterCount_ = 0;
  parametersFull_ = false;
  // digit() adds onto the first slot without zeroing it, so a value left from an earlier sequence
  // would leak into this one.
  parameters_.fill(0);
}

void VtParser::collect(uint8_t byte) {
  if (intermediateCount_ < kMaxIntermediates) {
    intermediates_[intermediateCount_++] = static_cast<char>(byte);
  } else {
    // The flag makes step() drop the whole sequence at its final byte, rather than act on a
    // shortened one.
    tooManyIntermediates_ = true;
  }
}

void VtParser::digit(uint8_t byte) {
  if (parametersFull_) return;
  if (parameterCount_ == 0) parameterCount_ = 1;
  int& value = parameters_[parameterCount_ - 1];
  value = value * 10 + (byte - '0');
  // Capping after each digit keeps the next step at 32767 * 10 + 9 at most, so the int cannot
  // overflow however long the number is.
  if (value > kMaxValue) value = kMaxValue;
}

void VtParser::separator() {
  // A leading separator stands for an empty first parameter: ";5" gives two parameters, 0 and 5.
  if (parameterCount_ == 0) parameterCount_ = 1;
  if (parameterCount_ < kMaxParameters) {
    parameters_[parameterCount_++] = 0;
  } else {
    // Set by the sixteenth separator. Without it, the digits that follow would be appended to the
    // sixteenth parameter.
    parametersFull_ = true;
  }
}

// The transitions every state but ground shares: CAN and SUB cancel, ESC starts
// over, other controls act at once in the middle of a sequence, DEL is ignored, and
// a byte from 128 up ends the sequence and is drawn, so no glyph is lost.
VtParser::Action VtParser::anywhere(uint8_t byte, bool& taken) {
  taken = true;
  if (byte == kCan || byte == kSub) {
    state_ = State::Ground;
    return Action::None;
  }
  if (byte == kEsc) {
    state_ = State::Escape;
    clearSequence();
    return Action::None;
  }
  // The state stays as it is, so the sequence resumes: ESC [ 1, a line feed, then 2 m executes the
  // line feed and still ends with parameter 12. CAN, SUB and ESC must be tested before this.
  if (byte < 0x20) return Action::Execute;
  if (byte == kDel) return Action::None;
  if (byte >= 0x80) {
    state_ = State::Ground;
    return Action::Print;
  }
  taken = false;
  return Action::None;
}

VtParser::Action VtParser::step(uint8_t byte) {
  byte_ = byte;
  if (state_ == State::Ground) {
    if (byte == kEsc) {
      state_ = State::Escape;
      clearSequence();
      return Action::None;
    }
    if (byte < 0x20) return Action::Execute;
    if (byte == kDel) return Action::None;
    return Action::Print;
  }
  if (state_ == State::StringEscape) {
    if (byte == '\\') {
      state_ = State::Ground;
      return Action::None;
    }
    // An ESC that is not the string's end starts a sequence of its own.
    state_ = State::Escape;
    // There is no return here: the same byte goes on below as the first one after ESC, so a '['
    // opens a control sequence.
    clearSequence();
  } else if (state_ == State::String) {
    if (byte == kEsc) {
      state_ = State::StringEscape;
    } else if (byte == kCan || byte == kSub || (byte == kBel && oscString_)) {
      state_ = State::Ground;
    }
    // Returning before anywhere() keeps controls and bytes from 128 up inside a string from being
    // executed or drawn.
    return Action::None;
  }

  bool taken = false;
  Action shared = anywhere(byte, taken);
  if (taken) return shared;

  // Only bytes 0x20 to 0x7E get this far, which is why the branches below can take whatever they
  // have not matched as a final byte.
  switch (state_) {
    case State::Escape:
      if (isIntermediate(byte)) {
        collect(byte);
        state_ = State::EscapeIntermediate;
        return Action::None;
      }
      if (byte == '[') {
        state_ = State::ControlEntry;
        return Action::None;
      }
      if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        oscString_ = byte == ']';
        state_ = State::String;
        return Action::None;
      }
      state_ = State::Ground;
      return Action::Escape;

    case State::EscapeIntermediate:
      if (isIntermediate(byte)) {
        collect(byte);
        return Action::None;
      }
      state_ = State::Ground;
      return tooManyIntermediates_ ? Action::None : Action::Escape;

    case State::ControlEntry:
      if (byte >= 0x3C && byte <= 0x3F) {
        marker_ = static_cast<char>(byte);
        state_ = State::ControlParameter;
        return Action::None;
      }
      [[fallthrough]];
    case State::ControlParameter:
      if (byte >= '0' && byte <= '9') {
        digit(byte);
        state_ = State::ControlParameter;
        return Action::None;
      }
      if (byte == ';') {
        separator();
        state_ = State::ControlParameter;
        return Action::None;
      }
      // A colon, or a marker that is not first, spoils the sequence: ESC [ 1 ? h is read through
      // the h and does nothing.
      if (byte == ':' || (byte >= 0x3C && byte <= 0x3F)) {
        state_ = State::ControlIgnore;
        return Action::None;
      }
      if (isIntermediate(byte)) {
        collect(byte);
        state_ = State::ControlIntermediate;
        return Action::None;
      }
      state_ = State::Ground;
      return Action::Control;

    case State::ControlIntermediate:
      if (isIntermediate(byte)) {
        collect(byte);
        return Action::None;
      }
      // What fails here is 0x30 to 0x3F, a parameter byte after an intermediate.
      if (!isFinal(byte)) {
        state_ = State::ControlIgnore;
        return Action::None;
      }
      state_ = State::Ground;
      return tooManyIntermediates_ ? Action::None : Action::Control;

    case State::ControlIgnore:
      if (isFinal(byte)) state_ = State::Ground;
      return Action::None;

    case State::Ground:
    case State::String:
    case State::StringEscape:
      break;
  }
  return Action::None;
}

}  // namespace meridox
