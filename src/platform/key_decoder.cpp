#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace meridox {

namespace {

constexpr char kEsc = '\x1b';
// No key sends more; a longer run of parameter bytes is garbage, not a key.
constexpr size_t kLongestSequence = 32;

// Modifier bits.
constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4;

enum class Key : uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  Insert,
  Delete,
  PgUp,
  PgDn,
  BackTab,
  Text,  // a key of the keypad in application mode: an ordinary character
};

struct Sequence {
  std::string bytes;
  Key key;
  uint8_t modifiers;
  char text;  // for Key::Text
};

using Table = std::vector<Sequence>;

Key functionKey(int index) { return static_cast<Key>(static_cast<int>(Key::F1) + index); }

// xterm's modifier parameter: one more than a bit set of Shift 1, Alt 2, Ctrl 4 and
// Meta 8. Meta counts as Alt.
uint8_t modifiersOf(int parameter) {
  int bits = parameter - 1;
  uint8_t modifiers = 0;
  if (bits & 1) modifiers |= kShift;
  if (bits & 10) modifiers |= kAlt;
  if (bits & 4) modifiers |= kCtrl;
  return modifiers;
}

constexpr int kFirstModifier = 2, kLastModifier = 16;

Table buildTable(ShiftedFunctionKeys shifted) {
  Table table;
  auto add = [&](std::string bytes, Key key, uint8_t modifiers = 0, char text = 0) {
    table.push_back(Sequence{std::move(bytes), key, modifiers, text});
  };
  const std::string csi = "\x1b[", ss3 = "\x1bO";

  // Keys ending in a letter: ESC [ A, ESC O A in application mode, ESC [ 1 ; 5 A with
  // modifiers (xterm, VTE, tmux), ESC O 5 A and ESC O 1 ; 5 A from older terminals.
  struct Final {
    char letter;
    Key key;
  };
  constexpr Final kFinals[] = {
      {'A', Key::Up},  {'B', Key::Down}, {'C', Key::Right}, {'D', Key::Left}, {'H', Key::Home},
      {'F', Key::End}, {'P', Key::F1},   {'Q', Key::F2},    {'R', Key::F3},   {'S', Key::F4},
  };
  for (const Final& f : kFinals) {
    add(csi + f.letter, f.key);
    add(ss3 + f.letter, f.key);
    for (int m = kFirstModifier; m <= kLastModifier; ++m) {
      std::string p = std::to_string(m);
      add(csi + "1;" + p + f.letter, f.key, modifiersOf(m));
      add(ss3 + p + f.letter, f.key, modifiersOf(m));
      add(ss3 + "1;" + p + f.letter, f.key, modifiersOf(m));
    }
  }

  // Keys ending in ~: ESC [ 5 ~, with modifiers ESC [ 5 ; 5 ~; rxvt marks Ctrl with ^,
  // Shift with $ and both with @ in place of the ~. 1 and 7 are Home, 4 and 8 End
  // (vt220 against rxvt); 11-14 are F1-F4 where they are not ESC O P-S.
  struct Tilde {
    int code;
    Key key;
    uint8_t modifiers;
  };
  const bool f11IsShiftF1 = shifted == ShiftedFunctionKeys::AsF11ToF20;
  const uint8_t f11Shift = f11IsShiftF1 ? kShift : 0;
  const Tilde kTildes[] = {
      {1, Key::Home, 0},
      {2, Key::Insert, 0},
      {3, Key::Delete, 0},
      {4, Key::End, 0},
      {5, Key::PgUp, 0},
      {6, Key::PgDn, 0},
      {7, Key::Home, 0},
      {8, Key::End, 0},
      {11, Key::F1, 0},
      {12, Key::F2, 0},
      {13, Key::F3, 0},
      {14, Key::F4, 0},
      {15, Key::F5, 0},
      {17, Key::F6, 0},
      {18, Key::F7, 0},
      {19, Key::F8, 0},
      {20, Key::F9, 0},
      {21, Key::F10, 0},
      {23, f11IsShiftF1 ? Key::F1 : Key::F11, f11Shift},
      {24, f11IsShiftF1 ? Key::F2 : Key::F12, f11Shift},
      // F13 to F20: Shift-F3 to Shift-F10 on the consoles that number them so.
      {25, Key::F3, kShift},
      {26, Key::F4, kShift},
      {28, Key::F5, kShift},
      {29, Key::F6, kShift},
      {31, Key::F7, kShift},
      {32, Key::F8, kShift},
      {33, Key::F9, kShift},
      {34, Key::F10, kShift},
  };
  for (const Tilde& t : kTildes) {
    std::string code = csi + std::to_string(t.code);
    add(code + '~', t.key, t.modifiers);
    add(code + '^', t.key, t.modifiers | kCtrl);
    add(code + '$', t.key, t.modifiers | kShift);
    add(code + '@', t.key, t.modifiers | kCtrl | kShift);
    for (int m = kFirstModifier; m <= kLastModifier; ++m) {
      add(code + ';' + std::to_string(m) + '~', t.key, t.modifiers | modifiersOf(m));
    }
  }

  // rxvt: Shift with the arrows as lower-case finals of CSI, Ctrl as those of SS3.
  constexpr Final kRxvtArrows[] = {
      {'a', Key::Up}, {'b', Key::Down}, {'c', Key::Right}, {'d', Key::Left}};
  for (const Final& f : kRxvtArrows) {
    add(csi + f.letter, f.key, kShift);
    add(ss3 + f.letter, f.key, kCtrl);
  }

  add(csi + 'Z', Key::BackTab);

  // The Linux console's F1 to F5.
  for (int i = 0; i < 5; ++i) add(csi + '[' + static_cast<char>('A' + i), functionKey(i));

  // The numeric keypad in application mode sends SS3 sequences for its characters.
  constexpr std::string_view kKeypadFinals = "MjklmnopqrstuvwxyX";
  constexpr std::string_view kKeypadTexts = "\r*+,-./0123456789=";
  for (size_t i = 0; i < kKeypadFinals.size(); ++i) {
    add(ss3 + kKeypadFinals[i], Key::Text, 0, kKeypadTexts[i]);
  }

  std::sort(table.begin(), table.end(),
            [](const Sequence& a, const Sequence& b) { return a.bytes < b.bytes; });
  return table;
}

const Table& tableFor(ShiftedFunctionKeys shifted) {
  static const Table modifier = buildTable(ShiftedFunctionKeys::Modifier);
  static const Table asF11 = buildTable(ShiftedFunctionKeys::AsF11ToF20);
  return shifted == ShiftedFunctionKeys::AsF11ToF20 ? asF11 : modifier;
}

enum class Match { None, Partial, Complete };

struct Lookup {
  Match match;
  const Sequence* sequence = nullptr;
};

// The table holds no sequence that begins another, so at most one entry is a prefix
// of the input, and it sorts just before the input.
Lookup lookup(const Table& table, std::string_view input) {
  auto it = std::lower_bound(table.begin(), table.end(), input,
                             [](const Sequence& s, std::string_view in) { return s.bytes < in; });
  if (it != table.end() && std::string_view(it->bytes).starts_with(input)) {
    return it->bytes.size() == input.size() ? Lookup{Match::Complete, &*it}
                                            : Lookup{Match::Partial};
  }
  if (it != table.begin() && input.starts_with(std::prev(it)->bytes)) {
    return {Match::Complete, &*std::prev(it)};
  }
  return {Match::None};
}

// PC scan codes. With several modifiers Ctrl counts first, then Alt, then Shift
// (Shift changes no cursor key); so Ctrl-Alt-PgUp still gives Ctrl-PgUp where a
// terminal keeps Ctrl-PgUp for itself.
int scanCode(Key key, uint8_t modifiers) {
  const bool ctrl = modifiers & kCtrl, alt = modifiers & kAlt, shift = modifiers & kShift;
  const int k = static_cast<int>(key);
  if (key <= Key::F10) {
    return (ctrl ? scan::kCtrlF1 : alt ? scan::kAltF1 : shift ? scan::kShiftF1 : scan::kF1) + k;
  }
  if (key <= Key::F12) {
    const bool f12 = key == Key::F12;
    if (ctrl) return f12 ? scan::kCtrlF12 : scan::kCtrlF11;
    if (alt) return f12 ? scan::kAltF12 : scan::kAltF11;
    if (shift) return f12 ? scan::kShiftF12 : scan::kShiftF11;
    return f12 ? scan::kF12 : scan::kF11;
  }
  if (key == Key::BackTab) return scan::kShiftTab;
  struct Codes {
    Key key;
    int plain, ctrl, alt;
  };
  constexpr Codes kCursorKeys[] = {
      {Key::Home, scan::kHome, scan::kCtrlHome, scan::kAltHome},
      {Key::Up, scan::kUp, scan::kCtrlUp, scan::kAltUp},
      {Key::PgUp, scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp},
      {Key::Left, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
      {Key::Right, scan::kRight, scan::kCtrlRight, scan::kAltRight},
      {Key::End, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
      {Key::Down, scan::kDown, scan::kCtrlDown, scan::kAltDown},
      {Key::PgDn, scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn},
      {Key::Insert, scan::kInsert, scan::kCtrlInsert, scan::kAltInsert},
      {Key::Delete, scan::kDelete, scan::kCtrlDelete, scan::kAltDelete},
  };
  for (const Codes& c : kCursorKeys) {
    if (c.key == key) return ctrl ? c.ctrl : alt ? c.alt : c.plain;
  }
  return 0;
}

std::string keyText(const Sequence& sequence, uint8_t extraModifiers) {
  if (sequence.key == Key::Text) return std::string(1, sequence.text);
  return extendedKey(scanCode(sequence.key, sequence.modifiers | extraModifiers));
}

// The scan code of Alt with a character key, if the PC gives one. Shift makes no
// difference to an Alt key, so Alt-Shift-R is Alt-R, and (on a US layout) Alt-! is
// Alt-1 and Alt-+ is Alt-=.
std::optional<int> altScanCode(char c) {
  constexpr std::array<uint8_t, 26> kLetters = {
      scan::kAltA, scan::kAltB, scan::kAltC, scan::kAltD, scan::kAltE, scan::kAltF, scan::kAltG,
      scan::kAltH, scan::kAltI, scan::kAltJ, scan::kAltK, scan::kAltL, scan::kAltM, scan::kAltN,
      scan::kAltO, scan::kAltP, scan::kAltQ, scan::kAltR, scan::kAltS, scan::kAltT, scan::kAltU,
      scan::kAltV, scan::kAltW, scan::kAltX, scan::kAltY, scan::kAltZ};
  constexpr std::string_view kShiftedDigits = "!@#$%^&*()";
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return scan::kAlt1 + (c - '1');
  if (c == '0') return scan::kAlt0;
  if (size_t i = kShiftedDigits.find(c); i != std::string_view::npos) {
    return scan::kAlt1 + static_cast<int>(i);
  }
  if (c == '-' || c == '_') return scan::kAltMinus;
  if (c == '=' || c == '+') return scan::kAltEquals;
  return std::nullopt;
}

// What one step of decoding took from the front of the input: the bytes used (0 when
// more must arrive first) and the key they make ("" when they are dropped).
struct Step {
  size_t used = 0;
  std::string key;
};

size_t utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A byte that does not begin an escape sequence: a character, or the first byte of a
// UTF-8 character, which becomes its code page 437 byte or is dropped.
Step decodeCharacter(std::string_view in, bool expired) {
  const auto b = static_cast<uint8_t>(in[0]);
  // Ctrl-2 (and Ctrl-Space, Ctrl-@) send NUL; the PC reports it as an extended key.
  if (b == 0) return {1, extendedKey(scan::kCtrl2)};
  // Terminals send DEL or BS for Backspace; the PC's Backspace is 8.
  if (b == 0x7F || b == 0x08) return {1, "\b"};
  if (b < 0x80) return {1, std::string(1, static_cast<char>(b))};

  const size_t length = utf8Length(b);
  if (length == 0) return {1, ""};
  for (size_t i = 1; i < std::min(length, in.size()); ++i) {
    if ((static_cast<uint8_t>(in[i]) & 0xC0) != 0x80) return {i, ""};
  }
  if (in.size() < length) return {expired ? in.size() : 0, ""};
  char32_t cp = b & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<uint8_t>(in[i]) & 0x3F);
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return {length, ""};
  }
  std::optional<uint8_t> code = cp437::fromUnicode(cp);
  return {length, code ? std::string(1, static_cast<char>(*code)) : ""};
}

// The rest of a CSI or SS3 sequence the table does not know, from the byte at from:
// parameter and intermediate bytes up to a final byte, all dropped together.
Step dropUnknownSequence(std::string_view in, size_t from, bool expired) {
  if (in.substr(0, 3) == "\x1b[[") {  // the Linux console's ESC [ [ and one letter
    if (in.size() >= 4) return {4, ""};
    return {expired ? in.size() : 0, ""};
  }
  for (size_t i = from; i < in.size(); ++i) {
    const auto x = static_cast<uint8_t>(in[i]);
    if (x >= 0x40 && x <= 0x7E) return {i + 1, ""};
    // A byte that cannot stand inside a sequence: what came before was cut short.
    if (x < 0x20 || x > 0x3F || i >= kLongestSequence) return {i, ""};
  }
  return {expired ? in.size() : 0, ""};
}

// A character key with modifiers as terminals report it when they tell such keys
// apart: ESC [ code ; modifiers u, or xterm's ESC [ 27 ; modifiers ; code ~. The code
// is the key's character. Gives the PC's key: Ctrl-Backspace is 127 where Backspace
// is 8, Ctrl with a letter its control character, Alt with a character its Alt key.
std::optional<std::string> otherKey(int code, uint8_t modifiers) {
  const bool ctrl = modifiers & kCtrl, alt = modifiers & kAlt, shift = modifiers & kShift;
  if (code == 8 || code == 127) return std::string(1, ctrl ? '\x7f' : '\b');
  if (code == 9) return shift && !ctrl && !alt ? extendedKey(scan::kShiftTab) : "\t";
  if (code == 13 || code == 27) return std::string(1, static_cast<char>(code));
  if (code < 32 || code > 126) return std::nullopt;
  char c = static_cast<char>(code);
  if (ctrl) {
    if (c == '2' || c == '@' || c == ' ') return extendedKey(scan::kCtrl2);
    if (c == '6') return std::string(1, '\x1e');
    if (c == '-') return std::string(1, '\x1f');
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= '@' && c <= '_') return std::string(1, static_cast<char>(c & 0x1F));
    return std::nullopt;
  }
  if (alt) {
    std::optional<int> scanCode = altScanCode(c);
    if (!scanCode) return std::nullopt;
    return extendedKey(*scanCode);
  }
  if (shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return std::string(1, c);
}

// The numbers of a CSI sequence between ESC [ and its final byte, split at ';'; nothing
// when a parameter is not a plain number.
std::optional<std::vector<int>> numbersOf(std::string_view parameters) {
  std::vector<int> numbers;
  int value = 0;
  size_t digits = 0;
  for (char c : parameters) {
    if (c == ';') {
      if (digits == 0) return std::nullopt;
      numbers.push_back(value);
      value = 0;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 7) {
      value = value * 10 + (c - '0');
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  numbers.push_back(value);
  return numbers;
}

// ESC [ and more, matching no sequence of the table: a character key with modifiers
// (see otherKey), or a sequence dropped whole.
Step decodeCsi(std::string_view in, bool expired) {
  Step dropped = dropUnknownSequence(in, 2, expired);
  if (dropped.used < 3) return dropped;
  const char final = in[dropped.used - 1];
  if (final != 'u' && final != '~') return dropped;
  std::optional<std::vector<int>> numbers = numbersOf(in.substr(2, dropped.used - 3));
  if (!numbers) return dropped;
  int code = -1, modifier = 1;
  if (final == 'u' && numbers->size() <= 2) {
    code = (*numbers)[0];
    if (numbers->size() == 2) modifier = (*numbers)[1];
  } else if (final == '~' && numbers->size() == 3 && (*numbers)[0] == 27) {
    modifier = (*numbers)[1];
    code = (*numbers)[2];
  }
  if (code < 0 || modifier < 1 || modifier > kLastModifier) return dropped;
  std::optional<std::string> key = otherKey(code, modifiersOf(modifier));
  return {dropped.used, key.value_or("")};
}

// ESC and at least one more byte, matching no sequence of the table.
Step decodeAfterEscape(const Table& table, std::string_view in, bool expired) {
  const char c = in[1];
  if (c == kEsc) {
    // ESC before a whole key sequence is Alt with that key (rxvt); otherwise the first
    // ESC is the ESC key and the second starts afresh.
    Lookup rest = lookup(table, in.substr(1));
    if (rest.match == Match::Complete) {
      return {1 + rest.sequence->bytes.size(), keyText(*rest.sequence, kAlt)};
    }
    if (rest.match == Match::Partial && !expired) return {};
    return {1, std::string(1, kEsc)};
  }
  if (c == '[') return decodeCsi(in, expired);
  if (c == 'O') {
    // Alt-O arrives as ESC O, the start of SS3 sequences; ESC O with a byte that can go
    // on no sequence is Alt-O followed by that byte.
    if (in.size() < 3) return {expired ? 2u : 0u, extendedKey(scan::kAltO)};
    const auto d = static_cast<uint8_t>(in[2]);
    if ((d >= '0' && d <= ';') || (d >= 0x40 && d <= 0x7E)) {
      return dropUnknownSequence(in, 2, expired);
    }
    return {2, extendedKey(scan::kAltO)};
  }
  if (static_cast<uint8_t>(c) >= 0x80) {
    // Alt with a character beyond ASCII: no PC key; the whole character goes.
    Step character = decodeCharacter(in.substr(1), expired);
    if (character.used == 0) return {};
    return {1 + character.used, ""};
  }
  std::optional<int> scanCode = altScanCode(c);
  return {2, scanCode ? extendedKey(*scanCode) : ""};
}

Step decodeStep(const Table& table, std::string_view in, bool expired) {
  if (in[0] != kEsc) return decodeCharacter(in, expired);
  if (in.size() == 1) return {expired ? 1u : 0u, std::string(1, kEsc)};
  Lookup found = lookup(table, in);
  switch (found.match) {
    case Match::Complete:
      return {found.sequence->bytes.size(), keyText(*found.sequence, 0)};
    case Match::Partial:
      if (!expired) return {};
      if (in == "\x1bO") return {2, extendedKey(scan::kAltO)};
      return {in.size(), ""};
    case Match::None:
      break;
  }
  return decodeAfterEscape(table, in, expired);
}

}  // namespace

ShiftedFunctionKeys shiftedFunctionKeysFor(std::string_view term) {
  if (term.starts_with("linux") || term.starts_with("rxvt")) {
    return ShiftedFunctionKeys::AsF11ToF20;
  }
  return ShiftedFunctionKeys::Modifier;
}

void KeyDecoder::feed(uint8_t byte) {
  held_.push_back(static_cast<char>(byte));
  decode(false);
}

void KeyDecoder::feed(std::string_view bytes) {
  for (char c : bytes) feed(static_cast<uint8_t>(c));
}

KeyDecoder::KeyDecoder(ShiftedFunctionKeys shifted) : shifted_(shifted) { tableFor(shifted_); }

std::optional<std::string> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::timeout() { decode(true); }

void KeyDecoder::decode(bool expired) {
  const Table& table = tableFor(shifted_);
  while (!held_.empty()) {
    Step step = decodeStep(table, held_, expired);
    if (step.used == 0) return;
    if (!step.key.empty()) keys_.push_back(std::move(step.key));
    held_.erase(0, step.used);
  }
}

}  // namespace meridox
