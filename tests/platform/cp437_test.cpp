#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace meridox::cp437 {
namespace {

struct Glyph {
  uint8_t code;
  char32_t codePoint;
};

TEST(Cp437Test, ShowsEachByteAsThePcGlyph) {
  const Glyph cases[] = {
      {0, U' '},         {1, U'\u263A'},    {2, U'\u263B'},    {7, U'\u2022'},   {13, U'\u266A'},
      {16, U'\u25BA'},   {24, U'\u2191'},   {27, U'\u2190'},   {31, U'\u25BC'},  {32, U' '},
      {'A', U'A'},       {'~', U'~'},       {0x7F, U'\u2302'}, {128, U'\u00C7'}, {130, U'\u00E9'},
      {158, U'\u20A7'},  {179, U'\u2502'},  {181, U'\u2561'},  {196, U'\u2500'}, {205, U'\u2550'},
      {213, U'\u2552'},  {217, U'\u2518'},  {219, U'\u2588'},  {224, U'\u03B1'}, {227, U'\u03C0'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Glyph& c : cases) {
    // The cast makes the trace print a number; a uint8_t would be streamed as a character.
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(toUnicode(c.code), c.codePoint);
  }
}

TEST(Cp437Test, FindsTheByteOfATypedCharacter) {
  EXPECT_EQ(fromUnicode(U'\u2550'), 205);
  EXPECT_EQ(fromUnicode(U'\u00E9'), 130);
  EXPECT_EQ(fromUnicode(U'\u00A3'), 156);
  EXPECT_EQ(fromUnicode(U'\u263A'), 1);
  EXPECT_EQ(fromUnicode(U'\u2302'), 0x7F);
  EXPECT_EQ(fromUnicode(U' '), 32) << "the blank of byte 0 belongs to the space";
  EXPECT_EQ(fromUnicode(U'\u20AC'), std::nullopt) << "no euro sign in code page 437";
  EXPECT_EQ(fromUnicode(U'\U0001F600'), std::nullopt);
  EXPECT_EQ(fromUnicode(0), std::nullopt);
}

TEST(Cp437Test, EveryByteButZeroRoundTrips) {
  // Byte 0 shows the same blank as byte 32 and would come back as 32. The counter is an int
  // because a uint8_t wraps from 255 to 0 and would never end the loop.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(fromUnicode(toUnicode(static_cast<uint8_t>(code))), code);
  }
}

TEST(Cp437Test, AsciiFallbackIsPrintableAndKeepsShapes) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char c = asciiFallback(static_cast<uint8_t>(code));
    EXPECT_GE(c, ' ');
    EXPECT_LE(c, '~');
    if (code >= 32 && code < 127) {
      EXPECT_EQ(c, code);
    }
  }
  // Corners become '+' and the double horizontal line '=', so a box keeps its outline.
  const std::string boxTop = {asciiFallback(213), asciiFallback(205), asciiFallback(184)};
  EXPECT_EQ(boxTop, "+=+");
  const std::string singleLines = {asciiFallback(179), asciiFallback(196), asciiFallback(197)};
  EXPECT_EQ(singleLines, "|-+");
  EXPECT_EQ(asciiFallback(130), 'e');
  EXPECT_EQ(asciiFallback(0), ' ');
}

}  // namespace
}  // namespace meridox::cp437
