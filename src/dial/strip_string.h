// The strip/convert string of a directory entry: up to three groups of eight
// characters, "sss/rrr/", the decimal codes of a received character and of its
// replacement (000 removes it), the rest filled with "/".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"

namespace meridox {

// The answer padded with "/" to the field's 26 characters (a longer one is cut).
std::string paddedStripString(std::string_view answer);

// The number of groups a padded string holds, found from where its first "//"
// stands; nothing when that "//" lies inside a group.
std::optional<int> stripGroupCount(std::string_view padded);

// The pairs of the first `count` groups (count clamped to 0..3). A code above 255
// counts as 0; nothing when a code is no character at all (a negative one).
std::optional<std::vector<StripPair>> stripPairsOf(std::string_view stripString, int count);

}  // namespace meridox
