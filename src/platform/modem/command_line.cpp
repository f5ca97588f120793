#include "platform/modem/command_line.h"

namespace meridox {

namespace {

bool isA(char c) { return c == 'A' || c == 'a'; }
bool isT(char c) { return c == 'T' || c == 't'; }

}  // namespace

void CommandLine::reset() {
  phase_ = Phase::WaitA;
  text_.clear();
  overflowed_ = false;
}

CommandLine::Event CommandLine::feed(char c, char carriageReturn, char backspace) {
  switch (phase_) {
    case Phase::WaitA:
      if (isA(c)) phase_ = Phase::WaitT;
      return Event::None;
    case Phase::WaitT:
      if (isT(c)) {
        phase_ = Phase::InLine;
        text_.clear();
        overflowed_ = false;
      } else if (c == '/') {
        phase_ = Phase::WaitA;
        return Event::Repeat;
      } else if (!isA(c)) {
        phase_ = Phase::WaitA;
      }
      return Event::None;
    case Phase::InLine:
      break;
  }
  if (c == carriageReturn) {
    phase_ = Phase::WaitA;
    return Event::Line;
  }
  if (c == backspace) {
    // Erasing past the start of the line takes back the T, then the A.
    if (!text_.empty()) {
      text_.pop_back();
    } else {
      phase_ = Phase::WaitT;
    }
    return Event::None;
  }
  // Blanks and other control characters are not stored, so they take no room.
  if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return Event::None;
  if (text_.size() < kCapacity) {
    text_ += c;
  } else {
    overflowed_ = true;
  }
  return Event::None;
}

}  // namespace meridox
