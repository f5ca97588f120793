// The keyboard as the PC reports it: nothing, one character, or an extended key (a
// character 0 with the PC scan code).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scan_codes.h"

namespace meridox {

// The key text of an extended key.
inline std::string extendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// One keystroke as the PC reports it: a character, or an extended key (character 0
// and the key's scan code). Ctrl-2 is the extended key that stands for character 0.
struct PcKey {
  uint8_t character = 0;
  uint8_t scan = 0;  // 0 for a character

  static constexpr PcKey of(char c) { return PcKey{static_cast<uint8_t>(c), 0}; }
  static constexpr PcKey extended(int scanCode) { return PcKey{0, static_cast<uint8_t>(scanCode)}; }
  // From a key text: one character, or a zero byte and the scan code.
  static PcKey fromText(std::string_view text) {
    if (text.size() >= 2 && text[0] == '\0') return extended(static_cast<uint8_t>(text[1]));
    return of(text.empty() ? '\0' : text[0]);
  }

  bool isExtended() const { return character == 0 && scan != 0; }
  // The key text: the character, or a zero byte and the scan code.
  std::string text() const {
    return isExtended() ? extendedKey(scan) : std::string(1, static_cast<char>(character));
  }
  bool operator==(const PcKey&) const = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Returns at once: the key waiting, or nothing. Nothing is echoed.
  virtual std::optional<PcKey> poll() = 0;
};

}  // namespace meridox
