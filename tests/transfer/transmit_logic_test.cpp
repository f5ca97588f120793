// The pure rules of a transmission and its progress figure.
#include "transfer/transmit_logic.h"

#include <gtest/gtest.h>

#include "transfer/progress_figure.h"

namespace meridox {
namespace {

// Checks the calculations behind a transmission without a terminal, line or file: which record is
// the last, which of its bytes go out, how paced text divides into lines, how flow signals and
// prompts are recognised, and what the progress figures show. Records are 128 bytes long and
// numbered from 1, and the file length decides where the data ends. Apart from the prompt matcher,
// which remembers earlier reads, the functions are given all they need in each call.
TEST(TransmitLogic, TheFinalRecordIsTheOneThatReachesTheEnd) {
  EXPECT_TRUE(holdsEndOfFile(1, 0));
  EXPECT_TRUE(holdsEndOfFile(1, 128));
  EXPECT_FALSE(holdsEndOfFile(1, 129));
  EXPECT_FALSE(holdsEndOfFile(1, 256));
  EXPECT_TRUE(holdsEndOfFile(2, 256));
  // Past 2^31 bytes and 2^24 records the numbers stay exact.
  int64_t huge = (int64_t{1} << 40) + 5;
  // Here huge / 128 is 2^33 records, which cover 2^40 bytes and leave 5 over, so one more record
  // is needed.
  EXPECT_FALSE(holdsEndOfFile(huge / 128, huge));
  EXPECT_TRUE(holdsEndOfFile(huge / 128 + 1, huge));
}

TEST(TransmitLogic, TheFinalRecordSendsTheFileBytesUpToAnEndMark) {
  std::string record(128, '\0');
  // Six bytes of data with two end marks, then zeros. The literals are split because "c" and "d"
  // would be read as further hex digits of the escape.
  record.replace(0, 6,
                 "ab\x1a"
                 "cd\x1a");
  struct Case {
    int64_t recordNumber;
    int64_t fileLength;
    bool stopsAtEndMark;
    std::string expected;
  };
  for (const Case& c : {
           Case{1, 0, false, ""},
           Case{1, 0, true, ""},
           Case{1, 5, false,
                "ab\x1a"
                "cd"},
           Case{1, 5, true, "ab"},
           Case{1, 2, true, "ab"},
           Case{3, 256 + 6, false,
                "ab\x1a"
                "cd\x1a"},
           Case{2, 256, false,
                std::string(1, 'a') + std::string(1, 'b') +
                    "\x1a"
                    "cd\x1a" +
                    std::string(122, '\0')},
       }) {
    SCOPED_TRACE(c.recordNumber * 1000 + c.fileLength);
    // The length limits the data first: record 3 of 262 bytes holds 262 - 256 = 6. Only then, if
    // asked for, does the first end mark cut it, and the mark itself is left out.
    EXPECT_EQ(finalRecordData(record, c.recordNumber, c.fileLength, c.stopsAtEndMark), c.expected);
  }
}

TEST(TransmitLogic, PacedLinesEndAtCarriageReturnsAndBareLineFeeds) {
  // Each byte of the text with the byte before it.
  auto kinds = [](std::string_view text) {
    std::string out;
    char previous = 0;
    for (char c : text) {
      switch (pacedByteKind(c, previous)) {
        case PacedByte::Skip:
          out += '-';
          break;
        case PacedByte::Send:
          out += 's';
          break;
        case PacedByte::LineEnd:
          out += 'E';
          break;
      }
      // The byte before is remembered even if it was skipped or ended a line. In "b\n\r\n" the
      // first line feed and the carriage return each end a line, and the last line feed is skipped
      // as part of CR LF.
      previous = c;
    }
    return out;
  };
  EXPECT_EQ(kinds("abc\r\nde\r\n"), "sssE-ssE-");
  EXPECT_EQ(kinds("abc\nde\n\n"), "sssEssEE");
  EXPECT_EQ(kinds("a\r\rb\n\r\n"), "sEEsEE-");
}

TEST(TransmitLogic, TheLastOfXonAndXoffWins) {
  EXPECT_EQ(lastFlowSignal("abc"), FlowSignal::None);
  EXPECT_EQ(lastFlowSignal("a\x13"
                           "b"),
            FlowSignal::Xoff);
  EXPECT_EQ(lastFlowSignal("\x13\x11"), FlowSignal::Xon);
  EXPECT_EQ(lastFlowSignal("\x11\x13"), FlowSignal::Xoff);
  // Other bytes around the signals do not matter, only which signal comes last.
  EXPECT_EQ(lastFlowSignal("\x13x\x11y\x13z"), FlowSignal::Xoff);
}

TEST(TransmitLogic, ThePromptIsFoundInAnyCaseAndAcrossReads) {
  struct Case {
    const char* prompt;
    std::vector<std::string> reads;
    int foundAt;  // index of the read that completes it; -1: never
  };
  std::string longEcho(5000, 'x');
  for (const Case& c : {
           Case{">", {"abc", "de>f"}, 1},
           Case{"ok?", {"o", "K", "?"}, 2},
           Case{"Ready", {longEcho + "rEA", "dy"}, 1},
           Case{"ready", {"rea", "x", "dy"}, -1},
           Case{"", {}, 0},
           Case{"abc", {"ab", "ab", "c"}, 2},
       }) {
    SCOPED_TRACE(c.prompt);
    // A new matcher for each case, as it carries a partial match from one read to the next.
    PromptMatcher matcher(c.prompt);
    // An empty prompt is met before anything arrives, which counts as index 0. With any other
    // prompt this call finds nothing.
    int found = matcher.take("") ? 0 : -1;
    for (size_t i = 0; i < c.reads.size() && found < 0; ++i)
      if (matcher.take(c.reads[i])) found = static_cast<int>(i);
    // In "ab", "ab", "c" the second "a" breaks the first attempt but must start a new one. In
    // "rea", "x", "dy" the "x" breaks the match for good.
    EXPECT_EQ(found, c.foundAt);
  }
}

TEST(ProgressFigure, MinutesRemainFitTheirTemplateOrShowWholeMinutes) {
  struct Case {
    int64_t fileLength;
    int64_t record;
    double charsPerMinute;
    const char* expected;
  };
  for (const Case& c : {
           Case{1280, 1, 1800, "  0.6"},  // 1152 bytes at 300 bps
           Case{128 * 100, 1, 1800 / 10, " 70.4"},
           Case{1800 * 999 + 128, 1, 1800, "999.0"},
           Case{1800 * 1200 + 128, 1, 1800, " 1200"},
           Case{int64_t{100} << 20, 1, 1800, "58254"},  // 100 MiB at 300 bps
           Case{int64_t{1} << 40, 1, 1800, ">99999"},
           Case{1280, 1, 0, " --.-"},
           Case{1280, 1, -6, " --.-"},
       }) {
    SCOPED_TRACE(c.fileLength);
    // The bytes after the given record are divided by the rate: (1280 - 128) / 1800 is 0.64, shown
    // as 0.6. From 1000 minutes on the decimal is dropped, above 99999 a ">" appears, and a rate
    // of zero or less gives dashes.
    EXPECT_EQ(minutesRemainFigure(c.fileLength, c.record, c.charsPerMinute), c.expected);
  }
}

TEST(ProgressFigure, TheFractionRemainingShowsTwoDecimals) {
  EXPECT_EQ(fractionRemainFigure(256, 1), ".50");
  // Nine records are 1152 of 1280 bytes, which leaves 128, a tenth.
  EXPECT_EQ(fractionRemainFigure(1280, 9), ".10");
  EXPECT_EQ(fractionRemainFigure(128 * 1000, 1), "1.00");  // .999 rounds up
  EXPECT_EQ(fractionRemainFigure(int64_t{100} << 20, 409600), ".50");
  // An empty file has nothing remaining and must not lead to a division by zero.
  EXPECT_EQ(fractionRemainFigure(0, 1), ".00");
}

TEST(ProgressFigure, BlocksAreRoundedUp) {
  EXPECT_EQ(blockCountFigure(0), " 0 ");
  EXPECT_EQ(blockCountFigure(128), " 1 ");
  // One byte beyond a full record counts as a whole further block.
  EXPECT_EQ(blockCountFigure(129), " 2 ");
  EXPECT_EQ(blockCountFigure(int64_t{100} << 20), " 819200 ");
}

}  // namespace
}  // namespace meridox
