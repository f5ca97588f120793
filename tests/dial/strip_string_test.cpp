// Strip/convert strings: how many groups the position of the first "//" gives, and
// the pairs the groups turn into.
#include "dial/strip_string.h"

#include <gtest/gtest.h>

namespace meridox {
namespace {

TEST(StripString, TheFirstDoubleSlashGivesTheGroupCount) {
  struct Case {
    const char* typed;
    std::optional<int> groups;
  };
  const Case cases[] = {
      {"", 0},
      {"//", 0},
      {"065/097", 1},
      {"065/097/", 1},
      {"065/097/066/000/", 2},
      {"065/097/066/000/067/099", 3},
      {"065/097/066/000/067/099/", 3},
      {"65/97/", std::nullopt},                    // "//" at 6
      {"065/097/066//", std::nullopt},             // inside the second group
      {"065/097/066/000/067/0999", std::nullopt},  // no room left for a separator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string padded = paddedStripString(c.typed);
    EXPECT_EQ(padded.size(), 26u);
    EXPECT_EQ(stripGroupCount(padded), c.groups);
  }
  EXPECT_EQ(paddedStripString("065/097"), "065/097" + std::string(19, '/'));
}

TEST(StripString, GroupsBecomePairs) {
  auto pairs = stripPairsOf(paddedStripString("065/097/010/000/300/066/"), 3);
  ASSERT_TRUE(pairs);
  ASSERT_EQ(pairs->size(), 3u);
  EXPECT_EQ((*pairs)[0], (StripPair{'A', "a"}));
  EXPECT_EQ((*pairs)[1], (StripPair{'\n', ""}));   // 000 removes the character
  EXPECT_EQ((*pairs)[2], (StripPair{'\0', "B"}));  // a code above 255 counts as 0
  EXPECT_EQ(stripPairsOf(paddedStripString("065/097/"), 1)->size(), 1u);
  EXPECT_TRUE(stripPairsOf(std::string(26, '/'), 0)->empty());
}

TEST(StripString, ANegativeCodeIsNoCharacter) {
  EXPECT_FALSE(stripPairsOf(paddedStripString("-01/097/"), 1));
  EXPECT_FALSE(stripPairsOf(paddedStripString("065/-97/"), 1));
  // Only the groups in force are read.
  EXPECT_TRUE(stripPairsOf(paddedStripString("065/097/-01/000/"), 1));
}

TEST(StripString, ACountBeyondTheFieldReadsNoFurtherThanThreeGroups) {
  auto pairs = stripPairsOf(std::string(26, '1'), 9);
  ASSERT_TRUE(pairs);
  EXPECT_EQ(pairs->size(), 3u);
  EXPECT_TRUE(stripPairsOf("", 3));
}

}  // namespace
}  // namespace meridox
