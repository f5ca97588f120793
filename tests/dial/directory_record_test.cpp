// meridox.dir records: the bytes of the blank entry and the header, numbers cut to
// their field, and counts from a damaged file clamped into their fields.
#include "dial/directory_record.h"

#include <gtest/gtest.h>

namespace meridox {
namespace {

// Checks how directory records turn into 128 bytes and back. word gives a count as it stands in
// the file, two bytes with the low one first, so that 14 is 0e 00 and -1 is ff ff. The tests
// encode a record, compare or overwrite bytes at fixed offsets, and decode the result; a decoded
// record has to keep its counts within its fields whatever the bytes say, because number() and
// pacingText() cut their text by them.
std::string word(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

TEST(DirectoryRecord, TheBlankEntryIsWrittenByteForByte) {
  // In order: name 24, number 36 (22 blanks and 14 characters), its length 2, speed 4, five single
  // letters, strip count 2, strip string 26, pacing 3, its length 2 and 24 blanks, together 128.
  std::string expected = std::string(24, '-') + std::string(22, ' ') + "- --- --- ----" + word(14) +
                         " 300" + "E71NN" + word(0) + std::string(26, '/') + "   " + word(0) +
                         std::string(24, ' ');
  ASSERT_EQ(expected.size(), 128u);
  EXPECT_EQ(encodeRecord(blankEntry()), expected);
  EXPECT_EQ(decodeRecord(expected), blankEntry());
  EXPECT_EQ(blankEntry().number(), "- --- --- ----");
}

TEST(DirectoryRecord, TheHeaderRecordCarriesTheMarkerAndBlanks) {
  std::string bytes = encodeRecord(headerRecord());
  EXPECT_EQ(bytes.substr(0, 24), "INITIALIII              ");
  EXPECT_EQ(bytes.substr(60, 2), word(0));
  EXPECT_EQ(bytes.substr(71, 2), word(0));
  EXPECT_EQ(bytes.substr(102, 2), word(0));
  EXPECT_TRUE(hasHeader(bytes));
  EXPECT_FALSE(hasHeader(std::string(128, '\0')));
  // One character short of the ten of the marker: a string too short for it is answered with
  // false.
  EXPECT_FALSE(hasHeader("INITIALII"));
}

TEST(DirectoryRecord, NumbersAreRightJustifiedAndCutToTheirField) {
  struct Case {
    std::string typed;
    std::string stored;  // what number() gives back
    int length;
  };
  // The last number has 40 characters. The first 36 are stored and "ghij" is lost, whereas the
  // page column shows the end of a long number.
  const Case cases[] = {
      {"", "", 0},
      {"555-1212", "555-1212", 8},
      {" 9,555", " 9,555", 6},  // a blank typed first belongs to the number
      {std::string(36, '7'), std::string(36, '7'), 36},
      {std::string(30, '1') + "abcdefghij", std::string(30, '1') + "abcdef", 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DirectoryRecord r;
    r.setNumber(c.typed);
    std::string bytes = encodeRecord(r);
    ASSERT_EQ(bytes.size(), 128u);
    DirectoryRecord back = decodeRecord(bytes);
    EXPECT_EQ(back.number(), c.stored);
    EXPECT_EQ(back.numberLength, c.length);
    // The number field ends at byte 60, so a right-justified number of 8 characters starts at byte
    // 52.
    EXPECT_EQ(bytes.substr(60 - c.stored.size(), c.stored.size()), c.stored);
  }
}

TEST(DirectoryRecord, CountsOutsideTheirFieldsAreClamped) {
  struct Case {
    int written;
    int number, strip, pacing;
  };
  // The number field holds 36 characters, the other two counts go up to 3. A written 4 therefore
  // stays 4 for the number but becomes 3 for the others, and what is negative becomes 0.
  const Case cases[] = {
      {-1, 0, 0, 0}, {-32768, 0, 0, 0}, {37, 36, 3, 3},
      {4, 4, 3, 3},  {32767, 36, 3, 3}, {2, 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::string bytes = encodeRecord(blankEntry());
    // The same value goes into the three counts at 60, 71 and 102, so that one written number
    // tests each limit.
    bytes.replace(60, 2, word(c.written));
    bytes.replace(71, 2, word(c.written));
    bytes.replace(102, 2, word(c.written));
    DirectoryRecord r = decodeRecord(bytes);
    EXPECT_EQ(r.numberLength, c.number);
    EXPECT_EQ(r.stripCount, c.strip);
    EXPECT_EQ(r.pacingLength, c.pacing);
    EXPECT_EQ(r.number().size(), static_cast<size_t>(c.number));
    EXPECT_LE(r.pacingText().size(), 3u);
  }
}

TEST(DirectoryRecord, ShortOrOverlongBytesReadAsOneRecord) {
  DirectoryRecord shortOne = decodeRecord("Name");
  // Bytes that are not there are read as zeros and not as blanks, which also makes the counts 0.
  EXPECT_EQ(shortOne.name, std::string("Name") + std::string(20, '\0'));
  EXPECT_EQ(shortOne.numberLength, 0);
  EXPECT_EQ(encodeRecord(shortOne).size(), 128u);
  // What follows the first 128 bytes is ignored.
  EXPECT_EQ(decodeRecord(std::string(500, 'x')).name, std::string(24, 'x'));
}

TEST(DirectoryRecord, TheSpeedLosesTheBlanksItIsJustifiedWith) {
  // Blanks are dropped at either end, and a field of nothing but blanks gives an empty speed.
  const std::pair<const char*, const char*> cases[] = {
      {" 300", "300"}, {"1200", "1200"}, {"  75", "75"}, {"    ", ""}, {"12 ", "12"}};
  for (auto [stored, speed] : cases) {
    DirectoryRecord r;
    r.baudRate = stored;
    EXPECT_EQ(r.speed(), speed) << stored;
  }
}

TEST(DirectoryRecord, Justification) {
  EXPECT_EQ(leftJustified("ab", 4), "ab  ");
  EXPECT_EQ(leftJustified("abcdef", 4), "abcd");
  EXPECT_EQ(rightJustified("ab", 4), "  ab");
  // Text that is too long loses its end here too: the result is "abcd" and not "cdef".
  EXPECT_EQ(rightJustified("abcdef", 4), "abcd");
}

}  // namespace
}  // namespace meridox
