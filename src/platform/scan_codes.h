// The PC keyboard's scan codes of the extended keys: a key that gives no character
// reaches the program as a zero byte and one of these. Every user of a scan code takes
// its name from here.
#pragma once

namespace meridox::scan {

constexpr int kCtrl2 = 3;  // the extended key that stands for character 0
constexpr int kShiftTab = 15;

// Alt with a letter: the scan code of the letter's key.
constexpr int kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltY = 21;
constexpr int kAltU = 22, kAltI = 23, kAltO = 24, kAltP = 25;
constexpr int kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35;
constexpr int kAltJ = 36, kAltK = 37, kAltL = 38;
constexpr int kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48, kAltN = 49;
constexpr int kAltM = 50;

constexpr int kF1 = 59;  // F1..F10 are 59..68
constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79;
constexpr int kDown = 80, kPgDn = 81, kInsert = 82, kDelete = 83;
constexpr int kShiftF1 = 84;  // ..93
constexpr int kCtrlF1 = 94;   // ..103
constexpr int kAltF1 = 104;   // ..113
constexpr int kCtrlPrtSc = 114;
constexpr int kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118;
constexpr int kCtrlHome = 119;
constexpr int kAlt1 = 120;  // Alt-1..Alt-9 are 120..128
constexpr int kAlt0 = 129;
constexpr int kAltMinus = 130, kAltEquals = 131;
constexpr int kCtrlPgUp = 132;

// The enhanced keyboard's F11 and F12, and its Ctrl and Alt cursor keys.
constexpr int kF11 = 133, kF12 = 134, kShiftF11 = 135, kShiftF12 = 136;
constexpr int kCtrlF11 = 137, kCtrlF12 = 138, kAltF11 = 139, kAltF12 = 140;
constexpr int kCtrlUp = 141, kCtrlDown = 145, kCtrlInsert = 146, kCtrlDelete = 147;
constexpr int kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155;
constexpr int kAltRight = 157, kAltEnd = 159, kAltDown = 160, kAltPgDn = 161;
constexpr int kAltInsert = 162, kAltDelete = 163;

}  // namespace meridox::scan
