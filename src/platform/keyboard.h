// The keyboard as the PC reports it: nothing, one character, or an extended key (a
// character 0 with the PC scan code).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace meridox {

// PC scan codes of the extended keys the program knows.
namespace scan {
constexpr int kCtrl2 = 3;
constexpr int kShiftTab = 15;
constexpr int kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltY = 21;
constexpr int kAltP = 25, kAltS = 31, kAltD = 32, kAltF = 33, kAltJ = 36, kAltK = 37;
constexpr int kAltL = 38, kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltM = 50;
constexpr int kF1 = 59;  // F1..F10 are 59..68
constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79;
constexpr int kDown = 80, kPgDn = 81, kInsert = 82, kDelete = 83;
constexpr int kShiftF1 = 84;  // ..93
constexpr int kCtrlF1 = 94;   // ..103
constexpr int kAltF1 = 104;   // ..113
constexpr int kCtrlPrtSc = 114, kCtrlEnd = 117;
constexpr int kAlt1 = 120;  // Alt-1..Alt-9 are 120..128, Alt-0 is 129
constexpr int kAltEquals = 131, kCtrlPgUp = 132;
constexpr int kAltO = 24;
}  // namespace scan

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
