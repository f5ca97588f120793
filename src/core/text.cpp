/*
 * Turns text into numbers and back; parsing takes the numeric start and ignores the rest, and text
 * without one gives 0.
 */
#include "core/text.h"

#include <algorithm>
#include <cmath>

namespace meridox {

double numericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  double scale = 0;  // 0 until the decimal point
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        // "12.5x" adds 5 * 0.1 to 12 and stops at the x, giving 12.5.
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  return negative ? -value : value;
}

int integerValue(std::string_view text) {
  double rounded = std::round(numericValue(text));
  // Clamping before the cast keeps it in range: "40000" gives 32767.
  return static_cast<int>(std::clamp(rounded, -32768.0, 32767.0));
}

std::string numberText(int64_t value) {
  // 5 gives " 5 " and -5 gives "-5 ".
  return (value < 0 ? "" : " ") + std::to_string(value) + " ";
}

}  // namespace meridox
