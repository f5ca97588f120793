// The redial's listening time from the line speed, its pause from the redial delay,
// and how the modem's answer to an attempt is judged.
#include <gtest/gtest.h>

#include "dial/redial.h"

namespace meridox {
namespace {

// Gives the two timing functions their settings as text, and AnswerJudge a modem's answer in
// pieces. The judge holds text from one add to the next until a line is complete or the answer has
// gone quiet. It passes over the echo and OK, takes the connect text as success and other lines as
// failure. A reset separates one attempt from the next.
TEST(RedialTiming, ListeningTimeFollowsTheLineSpeed) {
  // The time is 12000 divided by the speed, as in 12000 / 9600 = 1.25. Text that gives no positive
  // number counts as 300, hence 40.
  const std::pair<const char*, double> cases[] = {
      {"300", 40}, {"1200", 10}, {"2400", 5}, {"9600", 1.25},
      {"", 40},    {"0", 40},    {"abc", 40}, {"-1200", 40},
  };
  for (auto [speed, ticks] : cases) EXPECT_DOUBLE_EQ(listeningTicks(speed), ticks) << speed;
}

TEST(RedialTiming, PauseIsTheDelayLessOneWaits) {
  // 20 gives 19 waits, but there is at least one. 70000 is above 32767 and gives 1, just as text
  // that is no number does.
  const std::pair<const char*, int> cases[] = {
      {"20", 19}, {"2", 1}, {"3", 2}, {"1", 1},     {"0", 1},
      {"-5", 1},  {"x", 1}, {"", 1},  {"70000", 1}, {"32767", 32766},
  };
  for (auto [delay, waits] : cases) EXPECT_EQ(pauseWaits(delay), waits) << delay;
}

using Verdict = AnswerJudge::Verdict;

TEST(AnswerJudge, EachAnswerIsJudgedByItsLines) {
  struct Case {
    const char* name;
    std::string dialCommand;
    std::vector<std::pair<std::string, bool>> reads;  // text, answer gone quiet
    Verdict verdict;
  };
  const Case cases[] = {
      {"echo then connect in one read",
       "ATDT",
       {{"ATDT5551212\r\r\nCONNECT 1200\r\n", true}},
       Verdict::Connected},
      {"echo alone", "ATDT", {{"ATDT5551212\r", true}}, Verdict::Undecided},
      {"echo then no carrier",
       "ATDT",
       {{"ATDT5551212\r\r\nNO CARRIER\r\n", true}},
       Verdict::Failed},
      {"busy", "ATDT", {{"\r\nBUSY\r\n", true}}, Verdict::Failed},
      {"connect split over two reads",
       "ATDT",
       {{"\r\nCONN", false}, {"ECT 2400\r\n", true}},
       Verdict::Connected},
      {"OK then connect",
       "ATDT",
       {{"OK\r\n", true}, {"CONNECT 1200\r\n", true}},
       Verdict::Connected},
      {"no dialing command: any other answer fails",
       "",
       {{"NO CARRIER\r\n", true}},
       Verdict::Failed},
      {"no dialing command: the echo of the number",
       "",
       {{"5551212\r\n", true}},
       Verdict::Undecided},
      {"no dialing command: connect", "", {{"5551212\rCONNECT\r\n", true}}, Verdict::Connected},
      {"a last line without its end, once quiet", "ATDT", {{"NO ANSWER", true}}, Verdict::Failed},
      {"a last line without its end, still arriving",
       "ATDT",
       {{"NO ANS", false}},
       Verdict::Undecided},
      {"case matters", "ATDT", {{"connect\r\n", true}}, Verdict::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerJudge judge(c.dialCommand, "5551212", "CONNECT");
    Verdict verdict = Verdict::Undecided;
    for (const auto& [text, quiet] : c.reads) {
      verdict = judge.add(text, quiet);
      // The first decided verdict stands. OK has to leave it undecided, or the CONNECT in the
      // second read would never be added.
      if (verdict != Verdict::Undecided) break;
    }
    EXPECT_EQ(verdict, c.verdict);
  }
}

TEST(AnswerJudge, ANewAttemptForgetsTheLastAnswer) {
  AnswerJudge judge("ATDT", "5551212", "CONNECT");
  EXPECT_EQ(judge.add("CONN", false), Verdict::Undecided);
  // Without this the held CONN would join ECT into CONNECT, and the verdict would be Connected.
  judge.reset();
  EXPECT_EQ(judge.add("ECT\r\n", true), Verdict::Failed);
}

}  // namespace
}  // namespace meridox
