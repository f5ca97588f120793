#include "platform/cp437.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace meridox::cp437 {

namespace {

using Reverse = std::array<std::pair<char32_t, uint8_t>, 255>;

// Code point to byte, sorted by code point. Byte 0 is left out: its blank belongs to 32.
constexpr Reverse makeReverse() {
  Reverse reverse{};
  for (int i = 1; i < 256; ++i) reverse[i - 1] = {kGlyphs[i], static_cast<uint8_t>(i)};
  std::sort(reverse.begin(), reverse.end());
  return reverse;
}

constexpr Reverse kReverse = makeReverse();

constexpr bool distinct(const Reverse& reverse) {
  for (size_t i = 1; i < reverse.size(); ++i) {
    if (reverse[i - 1].first == reverse[i].first) return false;
  }
  return true;
}
static_assert(distinct(kReverse), "every byte but 0 shows a glyph of its own");

// Stand-ins for 0x00-0x1F and 0x80-0xFF, in the order of the code page.
constexpr std::string_view kAsciiLow = " oo****o#o#ooddo><|!PS_|^v><L-^v";
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--//!<>"   // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFTOd8fen"   // E0
    "=+><()/~o..vn2# ";  // F0
static_assert(kAsciiLow.size() == 32 && kAsciiHigh.size() == 128);

}  // namespace

std::optional<uint8_t> fromUnicode(char32_t codePoint) {
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), codePoint,
                             [](const auto& entry, char32_t cp) { return entry.first < cp; });
  if (it == kReverse.end() || it->first != codePoint) return std::nullopt;
  return it->second;
}

char asciiFallback(uint8_t code) {
  if (code < 32) return kAsciiLow[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return '^';
  return kAsciiHigh[code - 128];
}

}  // namespace meridox::cp437
