// UTF-8 from a host: the characters each byte run decodes to, the malformed runs that
// give one replacement without taking the bytes after them, the wide characters and
// the encoding of typed characters.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace meridox::utf8 {
namespace {

// Feeds the bytes one at a time to a fresh decoder, so no state carries over from one case to the
// next. A sequence left open by the last byte gets no closing step here; the truncated cases in
// the table all go on with another byte.
std::vector<char32_t> decodeAll(std::string_view bytes) {
  Decoder decoder;
  std::vector<char32_t> out;
  for (char c : bytes) {
    const Decoder::Output step = decoder.step(static_cast<uint8_t>(c));
    // One byte can complete no character, one or two: after E2 94, the byte 'e' gives the
    // replacement for the cut sequence and then itself.
    for (int i = 0; i < step.count; ++i) out.push_back(step.characters[i]);
  }
  return out;
}

struct DecodeCase {
  const char* name;
  // Built from a C string, so it would end at a zero byte in the literal.
  std::string bytes;
  std::vector<char32_t> characters;
};

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheCharacters) {
  EXPECT_EQ(decodeAll(GetParam().bytes), GetParam().characters);
}

constexpr char32_t R = kReplacement;

// C0 and F5 cannot start a sequence, so each is replaced at once and the continuation byte after
// it is replaced again: C0 AF gives two. E0, ED, F0 and F4 can, and a second byte out of range
// does not split the run: E0 80 AF gives one. A byte that is no continuation keeps its own
// meaning, so E2 C3 A9 gives a replacement and then E9. Literals are split where the next
// character is a hex digit, which the \x escape would otherwise take in.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Decoding,
    ::testing::Values(DecodeCase{"Ascii", "a\x1b[1m", {'a', 0x1B, '[', '1', 'm'}},
                      DecodeCase{"TwoBytes", "\xC3\xA9\xC2\xA0", {0xE9, 0xA0}},
                      DecodeCase{"ThreeBytes", "\xE2\x94\x8C\xE2\x82\xAC", {0x250C, 0x20AC}},
                      DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", {0x1F600}},
                      DecodeCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
                      DecodeCase{"PastHighest",
                                 "\xF4\x90\x80\x80"
                                 "a",
                                 {R, 'a'}},
                      DecodeCase{"LeadF5",
                                 "\xF5\x80"
                                 "a",
                                 {R, R, 'a'}},
                      DecodeCase{"OverlongTwoBytes",
                                 "\xC0\xAF"
                                 "b",
                                 {R, R, 'b'}},
                      DecodeCase{"OverlongThreeBytes",
                                 "\xE0\x80\xAF"
                                 "b",
                                 {R, 'b'}},
                      DecodeCase{"OverlongFourBytes",
                                 "\xF0\x80\x80\xAF"
                                 "b",
                                 {R, 'b'}},
                      DecodeCase{"Surrogate",
                                 "\xED\xA0\x80"
                                 "c",
                                 {R, 'c'}},
                      DecodeCase{"LowSurrogate", "\xED\xBF\xBF", {R}},
                      DecodeCase{"LoneContinuation",
                                 "\x80"
                                 "d",
                                 {R, 'd'}},
                      DecodeCase{"TruncatedThenAscii",
                                 "\xE2\x94"
                                 "e",
                                 {R, 'e'}},
                      DecodeCase{"TruncatedThenEscape", "\xC3\x1b[m", {R, 0x1B, '[', 'm'}},
                      DecodeCase{"TruncatedThenAnotherCharacter", "\xE2\xC3\xA9", {R, 0xE9}},
                      DecodeCase{"TruncatedFourThenAscii",
                                 "\xF0\x9F\x98"
                                 "f",
                                 {R, 'f'}},
                      DecodeCase{"C1Control",
                                 "\xC2\x9B"
                                 "1m",
                                 {0x9B, '1', 'm'}},
                      DecodeCase{"Cp437Shades", "\xB0\xB1\xB2", {R, R, R}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Utf8Decoder, ResetDropsASequenceUnderWay) {
  Decoder decoder;
  decoder.step(0xE2);
  EXPECT_TRUE(decoder.midSequence());
  decoder.reset();
  const Decoder::Output out = decoder.step('x');
  // Without the reset, 'x' would come second, after a replacement for the dropped E2. The
  // assertion stops the test here, since characters[0] is only meaningful with a count of at least
  // one.
  ASSERT_EQ(out.count, 1);
  EXPECT_EQ(out.characters[0], U'x');
}

TEST(Utf8Width, WideRangesAndTheirNeighbours) {
  struct Case {
    char32_t codePoint;
    bool wide;
  };
  // Several entries sit on both sides of an edge: 10FF and 1100, 115F and 1160, D7A3 and D7A4,
  // 3FFFD and 3FFFE. An edge moved by one in isWide() fails here.
  const Case cases[] = {
      {'a', false},     {0xE9, false},   {0x2500, false}, {0x10FF, false},  {0x1100, true},
      {0x115F, true},   {0x1160, false}, {0x3042, true},  {0x4E2D, true},   {0xAC00, true},
      {0xD7A3, true},   {0xD7A4, false}, {0xFF01, true},  {0xFF61, false},  {0x1F600, true},
      {0x1F650, false}, {0x20000, true}, {0x3FFFD, true}, {0x3FFFE, false}, {0xFFFD, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isWide(c.codePoint), c.wide) << std::hex << static_cast<uint32_t>(c.codePoint);
}

TEST(Utf8Encode, EachLengthAndBackAgain) {
  EXPECT_EQ(encode('A'), "A");
  EXPECT_EQ(encode(0xE9), "\xC3\xA9");
  EXPECT_EQ(encode(0x2591), "\xE2\x96\x91");
  EXPECT_EQ(encode(0x1F600), "\xF0\x9F\x98\x80");
  // The last and first code points of each encoded length: 7F takes one byte and 80 two, 7FF two
  // and 800 three, FFFF three and 10000 four.
  for (char32_t cp : {U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    // Going through the decoder checks the two directions against each other, while the literal
    // bytes above catch an error both would share.
    EXPECT_EQ(decodeAll(encode(cp)), std::vector<char32_t>{cp})
        << std::hex << static_cast<uint32_t>(cp);
  }
}

}  // namespace
}  // namespace meridox::utf8
