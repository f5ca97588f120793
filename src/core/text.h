// Text helpers the whole program shares: the numeric reading of a text value and a
// number as running text (upper-casing is platform/letters.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/letters.h"

namespace meridox {

// The numeric reading of a text value: leading blanks, an optional sign, digits and
// a decimal point up to the first other character; no number reads as 0.
double numericValue(std::string_view text);
// The reading rounded to the nearest integer, kept within the 16-bit signed range.
int integerValue(std::string_view text);
// A number as running text: a blank (or minus) in the sign place, digits, a blank.
std::string numberText(int64_t value);

}  // namespace meridox
