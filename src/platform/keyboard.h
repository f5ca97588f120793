// The keyboard as the PC reports it: nothing, one character, or an extended key (a
// zero byte followed by the PC scan code).
#pragma once

#include <string>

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

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Returns at once: "" when no key is waiting, one character, or two characters (a
  // zero byte and the scan code) for an extended key. Nothing is echoed.
  virtual std::string poll() = 0;
};

}  // namespace meridox
