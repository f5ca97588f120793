// Text helpers the whole program shares: the numeric reading of a text value, a
// number as running text, and upper-casing of letters.
#pragma once

#include <string>
#include <string_view>

namespace meridox {

// The numeric reading of a text value: leading blanks, an optional sign, digits and
// a decimal point up to the first other character; no number reads as 0.
double numericValue(std::string_view text);
// The reading rounded to the nearest integer, kept within the 16-bit signed range.
int integerValue(std::string_view text);
// A number as running text: a blank (or minus) in the sign place, digits, a blank.
std::string numberText(int value);
// a-z become A-Z; nothing else changes.
std::string upperCaseLetters(std::string text);

}  // namespace meridox
