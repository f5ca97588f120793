// UTF-8 for the ANSI terminal's hosts that send it: a decoder taking one byte at a
// time, the width a character takes on the screen, and the encoding of a typed
// character. Pure, and independent of the host's locale.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace meridox::utf8 {

// What a malformed sequence, an overlong form, a surrogate or a code point past
// U+10FFFF decodes to.
inline constexpr char32_t kReplacement = 0xFFFD;

class Decoder {
 public:
  // The characters one byte completes: none while a sequence is under way, usually
  // one, and two when the byte breaks a sequence: the replacement for what came
  // before, then what the byte itself begins or is.
  struct Output {
    std::array<char32_t, 2> characters{};
    int count = 0;
  };

  Output step(uint8_t byte);
  // No sequence under way; what was held is dropped.
  void reset() { needed_ = 0; }
  bool midSequence() const { return needed_ != 0; }

 private:
  void begin(uint8_t byte, Output& out);

  char32_t codePoint_ = 0;
  char32_t least_ = 0;  // the smallest code point this sequence may encode
  int needed_ = 0;      // continuation bytes still to come
};

// Whether a character takes two cells: the East Asian Wide and Fullwidth ranges.
bool isWide(char32_t codePoint);

// The UTF-8 bytes of a code point (of U+10FFFF or below, no surrogate).
std::string encode(char32_t codePoint);

}  // namespace meridox::utf8
