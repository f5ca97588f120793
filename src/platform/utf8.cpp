/*
 * Decodes UTF-8 a byte at a time, encodes single code points and looks up double-width characters.
 * A lead byte goes through begin, which stores its payload bits, the smallest value allowed for
 * that length and the number of continuation bytes due. Later calls to step shift in six bits each
 * and judge the value once the count reaches zero. That state lives in the Decoder, so a sequence
 * may be split across reads. The width lookup is a binary search over a constant table.
 */
#include "platform/utf8.h"

#include <algorithm>
#include <utility>

namespace meridox::utf8 {

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// The East Asian Wide and Fullwidth blocks, sorted: Hangul Jamo, the CJK blocks,
// Hangul syllables, compatibility ideographs, the fullwidth forms, the emoji blocks
// and the ideographic planes.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
    {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
    {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Evaluated at compile time, so a misplaced entry stops the build instead of misleading the binary
// search in isWide. Neighbours may touch, as 0x33FF and 0x3400 do, but not overlap.
constexpr bool sorted() {
  for (size_t i = 1; i < std::size(kWide); ++i) {
    if (kWide[i].first <= kWide[i - 1].last || kWide[i].first > kWide[i].last) return false;
  }
  return true;
}
static_assert(sorted(), "the wide ranges are sorted and apart");

}  // namespace

// Feeding E2 82 AC gives nothing for the first two bytes, while codePoint_ goes from 2 to 0x82;
// the third makes it 0x20AC and returns it.
Decoder::Output Decoder::step(uint8_t byte) {
  Output out;
  if (needed_ == 0) {
    begin(byte, out);
    return out;
  }
  // Continuation bytes have 10 as their top two bits. For C3 followed by 41 the output is the
  // replacement and then the letter A; begin adds at most one character, so the two slots suffice.
  if ((byte & 0xC0) != 0x80) {
    // The sequence was cut short: one replacement, and the byte taken afresh.
    needed_ = 0;
    out.characters[out.count++] = kReplacement;
    begin(byte, out);
    return out;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--needed_ > 0) return out;
  const bool surrogate = codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF;
  // The value is checked only when complete, so a bad sequence of full length gives one
  // replacement: E0 80 80 yields 0, below its least_ of 0x800, and F4 90 80 80 yields 0x110000,
  // past the limit.
  const bool bad = codePoint_ < least_ || codePoint_ > 0x10FFFF || surrogate;
  out.characters[out.count++] = bad ? kReplacement : codePoint_;
  return out;
}

// Expects needed_ to be 0, since the single-byte and malformed cases leave it untouched.
void Decoder::begin(uint8_t byte, Output& out) {
  if (byte < 0x80) {
    out.characters[out.count++] = byte;
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    codePoint_ = byte & 0x1F;
    least_ = 0x80;
    needed_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    codePoint_ = byte & 0x0F;
    least_ = 0x800;
    needed_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    codePoint_ = byte & 0x07;
    least_ = 0x10000;
    needed_ = 3;
  } else {
    // A continuation byte with no lead, C0 and C1 (always overlong), F5 to FF.
    out.characters[out.count++] = kReplacement;
  }
}

bool isWide(char32_t codePoint) {
  if (codePoint < kWide[0].first) return false;
  const Range* end = std::end(kWide);
  // Finds the first range starting beyond the code point, so only the one before it can contain
  // it. For 0x231C that is 0x231A to 0x231B, which ends too early, so the answer is false.
  const Range* it = std::upper_bound(std::begin(kWide), end, codePoint,
                                     [](char32_t cp, const Range& r) { return cp < r.first; });
  return it != std::begin(kWide) && codePoint <= std::prev(it)->last;
}

// Picks the shortest form, one to four bytes, the lead byte carrying the top bits: 0x20AC becomes
// E2 82 AC. The value is not checked here, so the caller must keep to the valid range.
std::string encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

}  // namespace meridox::utf8
