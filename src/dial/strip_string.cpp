/*
 * Converts between the strip string as typed or stored and its meaning: padding an answer,
 * counting its groups and turning them into character pairs. A string should be padded before its
 * groups are counted, because the count rests on the first "//".
 */
#include "dial/strip_string.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "dial/directory_record.h"

namespace meridox {

namespace {

constexpr size_t kGroupWidth = 8;

// The code held at a zero-based position, three characters wide; nothing when it
// is negative.
std::optional<int> codeAt(std::string_view text, size_t at) {
  // substr throws for a start beyond the end, so a short string yields empty digits instead.
  std::string_view digits = at < text.size() ? text.substr(at, 3) : std::string_view();
  double code = std::round(numericValue(digits));
  if (code < 0) return std::nullopt;
  return code > 255 ? 0 : static_cast<int>(code);
}

}  // namespace

std::string paddedStripString(std::string_view answer) {
  std::string text(answer.substr(0, DirectoryRecord::kStripWidth));
  text.resize(DirectoryRecord::kStripWidth, '/');
  return text;
}

std::optional<int> stripGroupCount(std::string_view padded) {
  size_t found = padded.find("//");
  if (found == std::string_view::npos) return std::nullopt;
  size_t position = found + 1;
  if (position == 1) return 0;
  // "065/066/" and its padding have the first "//" at index 7, so position 8 gives 1 group;
  // "065//" gives position 4, inside a group.
  if (position % kGroupWidth == 0) return static_cast<int>(position / kGroupWidth);
  return std::nullopt;
}

std::optional<std::vector<StripPair>> stripPairsOf(std::string_view stripString, int count) {
  count = std::clamp(count, 0, DirectoryRecord::kMaxStripCount);
  std::vector<StripPair> pairs;
  for (int k = 1; k <= count; ++k) {
    size_t start = (static_cast<size_t>(k) - 1) * kGroupWidth;
    std::optional<int> strip = codeAt(stripString, start);
    std::optional<int> replacement = codeAt(stripString, start + 4);
    // One negative code discards the whole list, including pairs already built.
    if (!strip || !replacement) return std::nullopt;
    StripPair pair;
    pair.strip = static_cast<char>(*strip);
    if (*replacement != 0) pair.replacement = std::string(1, static_cast<char>(*replacement));
    pairs.push_back(pair);
  }
  return pairs;
}

}  // namespace meridox
