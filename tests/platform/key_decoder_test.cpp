/*
 * Feeds a KeyDecoder the bytes terminals send for keys and compares the key texts it gives back
 * with the expected ones: a character as one byte, an extended key as a zero byte and a PC scan
 * code. Bytes go in through feed(), keys come out of next() until it has none, pending() tells
 * whether an unfinished sequence is held, and timeout() settles what is held. The table tests
 * share expectAll, which never calls timeout(), so their rows must be complete without it. The
 * ShiftedFunctionKeys argument matters because terminals disagree: ESC [ 23 ~ is F11 under
 * Modifier and Shift-F1 under AsF11ToF20.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace meridox {
namespace {

using Keys = std::vector<std::string>;

// Expected keys are built by extendedKey() from the scan names, so the tables that use this check
// which key was recognised and not its number. The literal numbers are pinned in
// EnhancedKeysGetThePcsNumbers.
std::string ext(int scanCode) { return extendedKey(scanCode); }

// Stops at the first nullopt, which means no key is ready, not that the decoder is empty: half a
// sequence may still be held. The decoder stays usable, and the timeout test drains the same one
// several times.
Keys drain(KeyDecoder& decoder) {
  Keys keys;
  while (std::optional<std::string> key = decoder.next()) keys.push_back(*key);
  return keys;
}

// Every key text the bytes give, with no timeout.
Keys decode(std::string_view bytes, ShiftedFunctionKeys shifted = ShiftedFunctionKeys::Modifier) {
  // A new decoder for each call, so a sequence left half read cannot change how the next one is
  // understood.
  KeyDecoder decoder(shifted);
  decoder.feed(bytes);
  return drain(decoder);
}

// Readable key texts in failure messages.
std::string show(const Keys& keys) {
  std::string text;
  for (const std::string& key : keys) {
    // A two-byte text that starts with zero prints as its scan code in square brackets, other
    // texts byte by byte in angle brackets: Ctrl-Left gives [115] and the letter a gives <97>.
    if (key.size() == 2 && key[0] == '\0') {
      text += "[" + std::to_string(static_cast<uint8_t>(key[1])) + "]";
    } else {
      // Without the cast to uint8_t a byte above 127 would print as negative where char is signed:
      // 0x82 must show as <130>, not <-126>.
      for (char c : key) text += "<" + std::to_string(static_cast<uint8_t>(c)) + ">";
    }
  }
  return text;
}

// An empty key list is an expectation too: the bytes must be swallowed without giving a key. The
// bytes are a std::string so that they can hold a zero byte, but a plain literal would end at it,
// so such a row needs the count-and-character constructor.
struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
};

// Each row gets its own decoder and is fed in one piece, so a row with several sequences also
// checks that each one ends where the next begins.
void expectAll(const std::vector<Case>& cases, ShiftedFunctionKeys shifted) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder(shifted);
    decoder.feed(c.bytes);
    EXPECT_EQ(show(drain(decoder)), show(c.keys));
    // Asked after draining, when the ready keys are gone. A decoder that gave the right keys but
    // still waited for more bytes would fail here.
    EXPECT_FALSE(decoder.pending()) << "a whole key leaves nothing held";
  }
}

// The number after the semicolon is xterm's modifier: 1 plus 1 for Shift, 2 for Alt and 4 for
// Ctrl. So 4 is Alt-Shift, 6 is Ctrl-Shift and 7 is Ctrl-Alt. The PC has one code for such pairs:
// Alt wins over Shift, and Ctrl wins over both.
TEST(KeyDecoderTest, XtermAndGnomeTerminalKeys) {
  expectAll(
      {
          {"F1", "\x1bOP", {ext(scan::kF1)}},
          {"F4", "\x1bOS", {ext(scan::kF1 + 3)}},
          {"F5", "\x1b[15~", {ext(scan::kF1 + 4)}},
          {"F10", "\x1b[21~", {ext(scan::kF1 + 9)}},
          {"Alt-Shift-F5 is Alt-F5", "\x1b[15;4~", {ext(scan::kAltF1 + 4)}},
          {"Ctrl-Shift-F2 is Ctrl-F2", "\x1b[1;6Q", {ext(scan::kCtrlF1 + 1)}},
          {"old VTE Shift-F1", "\x1bO1;2P", {ext(scan::kShiftF1)}},
          {"old xterm Shift-F1", "\x1bO2P", {ext(scan::kShiftF1)}},
          {"F11 of the enhanced keyboard", "\x1b[23~", {ext(scan::kF11)}},
          {"arrows",
           "\x1b[A\x1b[B\x1b[C\x1b[D",
           {ext(scan::kUp), ext(scan::kDown), ext(scan::kRight), ext(scan::kLeft)}},
          {"arrows in application mode", "\x1bOA\x1bOD", {ext(scan::kUp), ext(scan::kLeft)}},
          {"Home and End",
           "\x1b[H\x1b[F\x1bOH\x1bOF",
           {ext(scan::kHome), ext(scan::kEnd), ext(scan::kHome), ext(scan::kEnd)}},
          {"Insert Delete PgUp PgDn",
           "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
           {ext(scan::kInsert), ext(scan::kDelete), ext(scan::kPgUp), ext(scan::kPgDn)}},
          {"Ctrl-End", "\x1b[1;5F", {ext(scan::kCtrlEnd)}},
          {"Ctrl-Shift-End is Ctrl-End", "\x1b[1;6F", {ext(scan::kCtrlEnd)}},
          {"Shift-End is End", "\x1b[1;2F", {ext(scan::kEnd)}},
          {"Ctrl-PgUp", "\x1b[5;5~", {ext(scan::kCtrlPgUp)}},
          {"Ctrl-Alt-PgUp is Ctrl-PgUp", "\x1b[5;7~", {ext(scan::kCtrlPgUp)}},
          {"Alt-PgUp", "\x1b[5;3~", {ext(scan::kAltPgUp)}},
          {"Ctrl-Left", "\x1b[1;5D", {ext(scan::kCtrlLeft)}},
          {"Shift-Tab", "\x1b[Z", {ext(scan::kShiftTab)}},
          {"keypad Enter in application mode", "\x1bOM", {"\r"}},
      },
      ShiftedFunctionKeys::Modifier);
}

TEST(KeyDecoderTest, XtermFunctionKeysInAllFourShiftStates) {
  // Indexed by n - 4. The numbers are listed because they cannot be counted up from 15: there is
  // no 16 between F5 and F6.
  const char* fiveToTen[] = {"15", "17", "18", "19", "20", "21"};
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE("F" + std::to_string(n + 1));
    // Builds what xterm sends for key n, where modifier 0 means none. F1 with 2 gives ESC [ 1 ; 2
    // P, and F5 with 5 gives ESC [ 15 ; 5 ~.
    auto sequence = [&](int modifier) {
      std::string m = modifier ? ";" + std::to_string(modifier) : "";
      if (n < 4) {
        // F1 to F4 end in a letter and change from the ESC O form to ESC [ 1 once there is a
        // modifier. The std::string around the prefix is needed: adding a char to a bare literal
        // would move a pointer instead of appending.
        return modifier ? "\x1b[1" + m + "PQRS"[n] : std::string("\x1bO") + "PQRS"[n];
      }
      return std::string("\x1b[") + fiveToTen[n - 4] + m + "~";
    };
    // Adding n works because the ten scan codes of each shift state follow one another.
    EXPECT_EQ(show(decode(sequence(0))), show({ext(scan::kF1 + n)}));
    EXPECT_EQ(show(decode(sequence(2))), show({ext(scan::kShiftF1 + n)}));
    EXPECT_EQ(show(decode(sequence(5))), show({ext(scan::kCtrlF1 + n)}));
    EXPECT_EQ(show(decode(sequence(3))), show({ext(scan::kAltF1 + n)}));
  }
}

// Modifier 9 is 1 plus 8, xterm's bit for Meta, and must count as Alt. Home and End come as
// numbers 1 and 4 here, and the number can carry a modifier as well, as in 4;5 for Ctrl-End.
TEST(KeyDecoderTest, TmuxKeys) {
  // tmux (TERM=screen or tmux) sends vt220 Home and End and, depending on version and
  // outer terminal, F1-F4 either as SS3 or as ESC [ 11 ~ to ESC [ 14 ~.
  expectAll(
      {
          {"F1 as SS3", "\x1bOP", {ext(scan::kF1)}},
          {"F1 to F4 as vt220",
           "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
           {ext(scan::kF1), ext(scan::kF1 + 1), ext(scan::kF1 + 2), ext(scan::kF1 + 3)}},
          {"Home and End", "\x1b[1~\x1b[4~", {ext(scan::kHome), ext(scan::kEnd)}},
          {"Ctrl-End, older form", "\x1b[4;5~", {ext(scan::kCtrlEnd)}},
          {"Shift-F1", "\x1b[1;2P", {ext(scan::kShiftF1)}},
          {"Ctrl-PgUp", "\x1b[5;5~", {ext(scan::kCtrlPgUp)}},
          {"Alt-F3 with Meta", "\x1b[1;9R", {ext(scan::kAltF1 + 2)}},
      },
      ShiftedFunctionKeys::Modifier);
}

// The numbers for F11 to F20 have gaps: 23 is Shift-F1 and 34 is Shift-F10, a distance of 11 for
// nine keys, so a plain subtraction would pick wrong keys. In rxvt's forms a final ^ stands for
// Ctrl, a small final letter for Shift after ESC [ and for Ctrl after ESC O, and an extra ESC in
// front for Alt.
TEST(KeyDecoderTest, LinuxConsoleAndRxvtKeys) {
  expectAll(
      {
          {"console F1 and F5", "\x1b[[A\x1b[[E", {ext(scan::kF1), ext(scan::kF1 + 4)}},
          {"F6 and F10", "\x1b[17~\x1b[21~", {ext(scan::kF1 + 5), ext(scan::kF1 + 9)}},
          {"Shift-F1 and Shift-F2 send F11 and F12",
           "\x1b[23~\x1b[24~",
           {ext(scan::kShiftF1), ext(scan::kShiftF1 + 1)}},
          {"Shift-F3 and Shift-F10 send F13 and F20",
           "\x1b[25~\x1b[34~",
           {ext(scan::kShiftF1 + 2), ext(scan::kShiftF1 + 9)}},
          {"Home and End",
           "\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
           {ext(scan::kHome), ext(scan::kEnd), ext(scan::kHome), ext(scan::kEnd)}},
          {"rxvt Ctrl-F1", "\x1b[11^", {ext(scan::kCtrlF1)}},
          {"rxvt Ctrl-Shift-F1 is Ctrl-F1", "\x1b[23^", {ext(scan::kCtrlF1)}},
          {"rxvt Ctrl-End and Ctrl-PgUp",
           "\x1b[8^\x1b[5^",
           {ext(scan::kCtrlEnd), ext(scan::kCtrlPgUp)}},
          {"rxvt Alt-F1 is ESC before F1", "\x1b\x1b[11~", {ext(scan::kAltF1)}},
          {"rxvt Alt-Up", "\x1b\x1b[A", {ext(scan::kAltUp)}},
          {"rxvt Shift-Up is Up", "\x1b[a", {ext(scan::kUp)}},
          {"rxvt Ctrl-Left", "\x1bOd", {ext(scan::kCtrlLeft)}},
      },
      ShiftedFunctionKeys::AsF11ToF20);
}

// The rxvt name carries a suffix, so the choice cannot rest on an exact match with the bare family
// name.
TEST(KeyDecoderTest, ChoosesTheShiftedFunctionKeysByTerminalName) {
  EXPECT_EQ(shiftedFunctionKeysFor("linux"), ShiftedFunctionKeys::AsF11ToF20);
  EXPECT_EQ(shiftedFunctionKeysFor("rxvt-unicode-256color"), ShiftedFunctionKeys::AsF11ToF20);
  EXPECT_EQ(shiftedFunctionKeysFor("xterm-256color"), ShiftedFunctionKeys::Modifier);
  EXPECT_EQ(shiftedFunctionKeysFor("screen"), ShiftedFunctionKeys::Modifier);
  EXPECT_EQ(shiftedFunctionKeysFor("tmux-256color"), ShiftedFunctionKeys::Modifier);
  EXPECT_EQ(shiftedFunctionKeysFor(""), ShiftedFunctionKeys::Modifier);
}

TEST(KeyDecoderTest, AltKeysArriveAsEscPrefix) {
  struct AltLetter {
    char letter;
    int scanCode;
  };
  // O is left out because the loop also tries capitals, and ESC O begins the SS3 keys: it is Alt-O
  // only once the next byte or a timeout rules those out.
  const AltLetter letters[] = {
      {'q', scan::kAltQ}, {'w', scan::kAltW}, {'e', scan::kAltE}, {'r', scan::kAltR},
      {'t', scan::kAltT}, {'y', scan::kAltY}, {'p', scan::kAltP}, {'s', scan::kAltS},
      {'d', scan::kAltD}, {'f', scan::kAltF}, {'j', scan::kAltJ}, {'k', scan::kAltK},
      {'l', scan::kAltL}, {'z', scan::kAltZ}, {'x', scan::kAltX}, {'c', scan::kAltC},
      {'v', scan::kAltV}, {'m', scan::kAltM}, {'a', scan::kAltA}, {'n', scan::kAltN},
  };
  for (const AltLetter& a : letters) {
    SCOPED_TRACE(std::string("Alt-") + a.letter);
    EXPECT_EQ(show(decode(std::string("\x1b") + a.letter)), show({ext(a.scanCode)}));
    const char upper = static_cast<char>(a.letter - 'a' + 'A');
    EXPECT_EQ(show(decode(std::string("\x1b") + upper)), show({ext(a.scanCode)}))
        << "Shift makes no difference to an Alt key";
  }
  // ESC and a following digit are separate literals because a hex escape takes in every hex digit
  // after it. ESC ESC x is the ESC key and then Alt-X, while ESC ESC before a whole function key
  // sequence is Alt with that key. An Alt combination without a PC code disappears with its whole
  // character, so the z after the accented letter still arrives.
  expectAll(
      {
          {"Alt-Shift-R", "\x1bR", {ext(scan::kAltR)}},
          {"Alt-1 and Alt-9",
           "\x1b"
           "1\x1b"
           "9",
           {ext(scan::kAlt1), ext(scan::kAlt1 + 8)}},
          {"Alt-0",
           "\x1b"
           "0",
           {ext(scan::kAlt0)}},
          {"Alt-Shift-1 and Alt-Shift-0 on a US layout",
           "\x1b!\x1b)",
           {ext(scan::kAlt1), ext(scan::kAlt0)}},
          {"Alt-=", "\x1b=", {ext(scan::kAltEquals)}},
          {"Alt-+ is Alt-=", "\x1b+", {ext(scan::kAltEquals)}},
          {"Alt-O then Up", "\x1bO\x1b[A", {ext(scan::kAltO), ext(scan::kUp)}},
          {"Alt with a key the PC has no Alt code for", "\x1b,\x1b\x7f\x1b\r", {}},
          {"Alt with a non-ASCII character", "\x1b\xc3\xa9z", {"z"}},
          {"ESC, then Alt-X", "\x1b\x1bx", {"\x1b", ext(scan::kAltX)}},
      },
      ShiftedFunctionKeys::Modifier);
}

// UTF-8 is decoded and then looked up in the PC's code page: C3 A9 is U+00E9, which becomes byte
// 130. Characters without a place there give nothing. After a broken sequence the next good byte
// must survive, as the z after a lone C3 does, and an overlong form must not pass as the character
// it spells.
TEST(KeyDecoderTest, Characters) {
  expectAll(
      {
          {"letters and digits", "aZ9 ~", {"a", "Z", "9", " ", "~"}},
          {"Enter is 13, a line feed stays 10", "\r\n", {"\r", "\n"}},
          {"Tab and Ctrl-A", "\t\x01", {"\t", "\x01"}},
          {"Backspace as DEL or BS is 8", std::string("\x7f\x08"), {"\b", "\b"}},
          {"NUL is Ctrl-2", std::string(1, '\0'), {ext(scan::kCtrl2)}},
          {"keys among text", "ab\x1b[Ac", {"a", "b", ext(scan::kUp), "c"}},
          {"e acute becomes 130", "\xc3\xa9", {"\x82"}},
          {"u umlaut and pound sign", "\xc3\xbc\xc2\xa3", {"\x81", "\x9c"}},
          {"a box line typed as Unicode", "\xe2\x95\x90", {"\xcd"}},
          {"the smiling face is 1", "\xe2\x98\xba", {"\x01"}},
          {"no euro sign in the code page", "\xe2\x82\xac", {}},
          {"nor an emoji", "\xf0\x9f\x98\x80", {}},
          {"a stray continuation byte", "\x80z", {"z"}},
          {"a character cut short", "\xc3z", {"z"}},
          {"an overlong slash", "\xc0\xaf\xe0\x80\xaf", {}},
          {"an invalid lead byte", "\xff!", {"!"}},
      },
      ShiftedFunctionKeys::Modifier);
}

// Two notations carry the same facts: ESC [ code ; modifier u, and ESC [ 27 ; modifier ; code ~.
// Ctrl with a letter keeps the low five bits, so 97 and 65 both give 1. Ctrl-6 is a case of its
// own: it gives 30, though the low bits of 54 are 22.
TEST(KeyDecoderTest, CharacterKeysWithModifiersFromTerminalsThatTellThemApart) {
  expectAll(
      {
          {"Ctrl-Backspace is 127 (CSI u)", "\x1b[127;5u", {"\x7f"}},
          {"Ctrl-Backspace is 127 (xterm other keys)", "\x1b[27;5;127~", {"\x7f"}},
          {"Ctrl-Backspace where Backspace is BS", "\x1b[8;5u\x1b[27;5;8~", {"\x7f", "\x7f"}},
          {"Ctrl-Shift- and Ctrl-Alt-Backspace are Ctrl-Backspace",
           "\x1b[127;6u\x1b[127;7u",
           {"\x7f", "\x7f"}},
          {"Backspace and Shift-Backspace stay 8", "\x1b[127u\x1b[127;2u", {"\b", "\b"}},
          {"Ctrl-H stays 8 beside them", "\x08\x1b[127;5u", {"\b", "\x7f"}},
          {"Ctrl with a letter", "\x1b[97;5u\x1b[27;6;65~", {"\x01", "\x01"}},
          {"Ctrl-2 and Ctrl-6", "\x1b[50;5u\x1b[54;5u", {ext(scan::kCtrl2), "\x1e"}},
          {"Alt with a letter and a digit",
           "\x1b[114;3u\x1b[27;3;49~",
           {ext(scan::kAltR), ext(scan::kAlt1)}},
          {"Shift-Tab, Enter and ESC",
           "\x1b[9;2u\x1b[13;5u\x1b[27u",
           {ext(scan::kShiftTab), "\r", "\x1b"}},
          {"Shift with a letter", "\x1b[97;2u", {"A"}},
          {"a character with no PC key for the modifier", "\x1b[46;5u\x1b[27;5;9999~", {}},
      },
      ShiftedFunctionKeys::Modifier);
}

// An unknown sequence must be consumed up to its final byte, or its tail would be typed into the
// program, such as the 200~ of a paste marker. A control code inside one ends it and still counts
// as a key. Modifiers end at 16, all four bits plus 1, so 17 gives no key rather than a plain Up.
TEST(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  expectAll(
      {
          {"bracketed paste markers", "\x1b[200~hi\x1b[201~", {"h", "i"}},
          {"parameters no key uses", "\x1b[99;9z", {}},
          {"an SS3 no key uses", "\x1bOz", {}},
          {"a console form no key uses", "\x1b[[Zq", {"q"}},
          {"a sequence cut short by a control code", "\x1b[12\x01", {"\x01"}},
          {"a modifier beyond xterm's", "\x1b[1;17A", {}},
      },
      ShiftedFunctionKeys::Modifier);
}

TEST(KeyDecoderTest, TimeoutDecidesWhatIsHeld) {
  struct TimedCase {
    const char* what;
    std::string bytes;
    // Holds all the keys of the row in order, those ready before the timeout as well as those it
    // releases.
    Keys afterTimeout;
  };
  const TimedCase cases[] = {
      {"lone ESC", "\x1b", {"\x1b"}},
      {"ESC ESC", "\x1b\x1b", {"\x1b", "\x1b"}},
      {"ESC O is Alt-O", "\x1bO", {ext(scan::kAltO)}},
      {"ESC before a half sequence", "\x1b\x1b[1;", {"\x1b"}},
      {"a half sequence", "\x1b[1;5", {}},
      {"the Linux console's half F1", "\x1b[[", {}},
      {"half a UTF-8 character", "\xe2\x95", {}},
      {"a key, then ESC", "a\x1b", {"a", "\x1b"}},
  };
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder;
    decoder.feed(c.bytes);
    EXPECT_TRUE(decoder.pending());
    // Ready keys are taken before the timeout, so the joined list also checks their order: in the
    // last row the letter comes first and ESC follows.
    Keys before = drain(decoder);
    decoder.timeout();
    EXPECT_FALSE(decoder.pending());
    Keys all = before;
    for (const std::string& key : drain(decoder)) all.push_back(key);
    EXPECT_EQ(show(all), show(c.afterTimeout));
    // The letter A shows leftover state: if ESC [ 1 ; 5 were still held, it would complete
    // Ctrl-Up, and after ESC [ [ it would complete F1.
    decoder.feed("A");
    EXPECT_EQ(show(drain(decoder)), show({"A"})) << "bytes after the timeout start afresh";
  }
}

// A read may end anywhere inside a sequence, so each prefix, the first ESC included, must be held
// without giving a key.
TEST(KeyDecoderTest, ASequenceMayArriveByteByByte) {
  KeyDecoder decoder;
  for (char c : std::string("\x1b[15;5")) {
    decoder.feed(static_cast<uint8_t>(c));
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.next(), std::nullopt);
  }
  // The final byte completes the key at once, with no timeout: 15 is F5 and modifier 5 is Ctrl.
  decoder.feed('~');
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(show(drain(decoder)), show({ext(scan::kCtrlF1 + 4)}));
}

}  // namespace
}  // namespace meridox

namespace meridox {
namespace {

// The enhanced keyboard's codes as the PC numbers them, so that a name of the scan-code
// header that drifted from its number shows here.
TEST(KeyDecoderTest, EnhancedKeysGetThePcsNumbers) {
  struct Pinned {
    const char* bytes;
    int pcCode;
  };
  const Pinned pinned[] = {
      {"\x1b[1;5D", 115},
      {"\x1b[1;5C", 116},
      {"\x1b[1;5F", 117},
      {"\x1b[6;5~", 118},
      {"\x1b[1;5H", 119},
      {"\x1b[5;5~", 132},
      {"\x1b[23~", 133},
      {"\x1b[24~", 134},
      {"\x1b[23;2~", 135},
      {"\x1b[24;2~", 136},
      {"\x1b[23;5~", 137},
      {"\x1b[24;5~", 138},
      {"\x1b[23;3~", 139},
      {"\x1b[24;3~", 140},
      {"\x1b[1;5A", 141},
      {"\x1b[1;5B", 145},
      {"\x1b[2;5~", 146},
      {"\x1b[3;5~", 147},
      {"\x1b[1;3H", 151},
      {"\x1b[1;3A", 152},
      {"\x1b[5;3~", 153},
      {"\x1b[1;3D", 155},
      {"\x1b[1;3C", 157},
      {"\x1b[1;3F", 159},
      {"\x1b[1;3B", 160},
      {"\x1b[6;3~", 161},
      {"\x1b[2;3~", 162},
      {"\x1b[3;3~", 163},
      {"\x1b"
       "0",
       129},
      {"\x1b-", 130},
      {"\x1b=", 131},
      {"\x1b"
       "a",
       30},
  };
  for (const Pinned& p : pinned) {
    SCOPED_TRACE(p.pcCode);
    // Built without an argument, the decoder must read ESC [ 23 ~ as F11, code 133, so the table
    // relies on Modifier being the default.
    KeyDecoder decoder;
    decoder.feed(std::string_view(p.bytes));
    decoder.timeout();
    EXPECT_EQ(decoder.next(), extendedKey(p.pcCode));
  }
}

}  // namespace
}  // namespace meridox
