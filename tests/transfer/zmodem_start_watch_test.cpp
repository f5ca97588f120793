// The watch for a remote's ZMODEM start in the terminal's byte stream: the start found
// wherever the reads split it, everything else given back as text byte for byte, and a
// possible start held no longer than its time.
#include "transfer/zmodem_start_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/virtual_clock.h"
#include "transfer/zmodem_frame.h"

namespace meridox::test {
namespace {

using namespace std::string_literals;

// What sz sends first: "rz\r", then its ZRQINIT as a hex header.
const std::string kStart = encodeHexHeader(ZType::RqInit, {});
const std::string kBefore = "$ sz notes.txt\r\nrz\r";

// What the reads gave: the text shown, in order, and the start with what followed it.
struct Outcome {
  std::string shown;
  std::vector<std::string> starts;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "shown " << ::testing::PrintToString(o.shown) << ", starts "
      << ::testing::PrintToString(o.starts);
}

// Feeds the reads one by one, as the terminal does: once a start is found, the reads
// after it are the receiver's. What is held at the end is given up as text.
Outcome watch(const std::vector<std::string>& reads) {
  VirtualClock clock;
  ZmodemStartWatch w;
  Outcome out;
  for (std::string bytes : reads) {
    if (!out.starts.empty()) {
      out.starts.back() += bytes;
      continue;
    }
    if (std::optional<std::string> start = w.take(bytes, clock)) out.starts.push_back(*start);
    out.shown += bytes;
  }
  out.shown += w.release();
  return out;
}

std::vector<std::string> splitAt(const std::string& bytes, size_t at) {
  return {bytes.substr(0, at), bytes.substr(at)};
}

TEST(ZmodemStartWatch, TheStartIsFoundWhereverTwoReadsSplitIt) {
  const std::string after = "\x02garbage of the next frame";
  const std::string stream = kBefore + kStart + after;
  for (size_t at = 0; at <= stream.size(); ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(watch(splitAt(stream, at)), (Outcome{kBefore, {kStart + after}}));
  }
}

TEST(ZmodemStartWatch, TheStartIsFoundInReadsOfOneByte) {
  const std::string stream = kBefore + kStart;
  std::vector<std::string> reads;
  for (char c : stream) reads.emplace_back(1, c);
  EXPECT_EQ(watch(reads), (Outcome{kBefore, {kStart}}));
}

TEST(ZmodemStartWatch, FlagsAndUpperCaseDigitsStillMakeAStart) {
  const std::string lower = encodeHexHeader(ZType::RqInit, {0xab, 0, 0, 3});
  std::string start = lower;
  std::transform(start.begin(), start.end(), start.begin(), [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  ASSERT_NE(start, lower);
  EXPECT_EQ(watch({"x" + lower}), (Outcome{"x", {lower}}));
  EXPECT_EQ(watch({"x" + start}), (Outcome{"x", {start}}));
}

TEST(ZmodemStartWatch, WhatOnlyLooksLikeAStartIsTextByteForByte) {
  std::string badCrc = kStart;
  badCrc[16] = badCrc[16] == '1' ? '2' : '1';
  std::string badDigit = kStart;
  badDigit[10] = 'g';
  const struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a receiver's ZRINIT", encodeHexHeader(ZType::RInit, {0, 0, 0, 0x23})},
      {"a ZRQINIT with a wrong CRC", badCrc},
      {"a letter that is no hex digit", badDigit},
      {"one pad only", kStart.substr(1)},
      {"no ZDLE", "**" + kStart.substr(3)},
      {"a binary header",
       "*\x18"
       "A\x00\x00\x00\x00\x00\x00\x00"s},
      {"the start cut short by text", kStart.substr(0, 9) + "hello"},
      {"pads and ZDLEs", "***\x18\x18**\x18"s + "*"},
      {"a row of stars", "*****\r\n** bold **"},
      {"ZDLEs at the very front", "\x18\x18xx"},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stream = "ab" + c.bytes + "*cd";
    for (size_t at = 0; at <= stream.size(); ++at) {
      SCOPED_TRACE(at);
      EXPECT_EQ(watch(splitAt(stream, at)), (Outcome{stream, {}}));
    }
  }
}

TEST(ZmodemStartWatch, ATailThatMayBeginAStartIsHeldUntilItsTimeRunsOut) {
  const struct Case {
    std::string read, shown, held;
  } cases[] = {
      {"text*", "text", "*"},
      {"text**", "text", "**"},
      {"***", "*", "**"},
      {"x" + kStart.substr(0, 3), "x", kStart.substr(0, 3)},
      {"x" + kStart.substr(0, 17), "x", kStart.substr(0, 17)},
      {"text*x", "text*x", ""},
      {"text\x18", "text\x18", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    VirtualClock clock;
    clock.advanceMs(1000);
    ZmodemStartWatch w;
    std::string bytes = c.read;
    EXPECT_FALSE(w.take(bytes, clock));
    EXPECT_EQ(bytes, c.shown);
    EXPECT_EQ(w.holding(), !c.held.empty());
    if (c.held.empty()) continue;
    const uint16_t heldAt = clock.ticks();
    EXPECT_FALSE(w.due(heldAt + ZmodemStartWatch::kHoldTicks - 1));
    EXPECT_TRUE(w.due(heldAt + ZmodemStartWatch::kHoldTicks));
    EXPECT_EQ(w.release(), c.held);
    EXPECT_FALSE(w.holding());
  }
}

TEST(ZmodemStartWatch, EachByteThatContinuesAStartGivesItItsTimeAgain) {
  VirtualClock clock;
  ZmodemStartWatch w;
  std::string bytes = "**";
  EXPECT_FALSE(w.take(bytes, clock));
  clock.advanceMs(100);
  bytes = "\x18";
  EXPECT_FALSE(w.take(bytes, clock));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(w.due(clock.ticks()));
  EXPECT_TRUE(w.due(clock.ticks() + ZmodemStartWatch::kHoldTicks));
}

}  // namespace
}  // namespace meridox::test
