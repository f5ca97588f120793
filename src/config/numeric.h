// The numeric reading of a text value: leading blanks, an optional sign, digits and
// a decimal point up to the first other character; no number reads as 0.
#pragma once

#include <string_view>

namespace meridox {

double numericValue(std::string_view text);
// The reading rounded to the nearest integer, kept within the 16-bit signed range.
int integerValue(std::string_view text);

}  // namespace meridox
