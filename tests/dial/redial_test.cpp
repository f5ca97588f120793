// Alt-Q against a far end that answers each dial line as a modem would: attempts,
// pauses, the connection and the way out by a key.
#include "dial/redial.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/parameter_table.h"
#include "core/sites.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// The far end answers the n-th dial line with answers[n] (the last one repeats), a
// tenth of a second later, and notes when each dial line came.
struct ModemFarEnd {
  ModemFarEnd(TestPlatform& tp, std::vector<std::string> answers) : answers_(std::move(answers)) {
    tp.line.onWrite = [this, &tp](std::string_view bytes) {
      if (!bytes.starts_with("ATDT") && !bytes.starts_with("555")) return;
      dialTicks.push_back(tp.clock.elapsedTicks());
      size_t n = std::min(dialTicks.size() - 1, answers_.size() - 1);
      tp.line.at(tp.clock.nowMs() + 100).send(answers_[n]);
    };
  }
  std::vector<int64_t> dialTicks;

 private:
  std::vector<std::string> answers_;
};

void prepare(TestPlatform& tp) {
  tp.startTerminal();
  tp.state.dial.dialCommand = "ATDT";
  tp.state.dial.lastNumber = "555";
  tp.state.dial.lastDialedName = "Board";
}

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Redial, RefusedTwiceThenConnected) {
  TestPlatform tp;
  prepare(tp);
  ModemFarEnd modem(tp, {"\r\n\xc2USY\r\n", "\r\nNO CARRIER\r\n", "\r\nCONNECT 1200\r\n"});
  tp.clock.setTimeOfDay("12:00:00");
  tp.keyboard.press(scan::kAltQ).at(200000).press("x");
  EXPECT_EQ(tp.resume(), -1);

  EXPECT_EQ(tp.line.received(), "ATDT555\rATDT555\rATDT555\r");
  // A call still up is ended once, before the first dial line; not between attempts.
  EXPECT_EQ(tp.line.hangUps(), std::vector<size_t>{0});
  ASSERT_EQ(modem.dialTicks.size(), 3u);
  // Listening at 300 bps: 40 ticks after the answer; then 19 pauses of 20 ticks.
  for (size_t i = 1; i < 3; ++i) {
    int64_t gap = modem.dialTicks[i] - modem.dialTicks[i - 1];
    EXPECT_GE(gap, 421);
    EXPECT_LE(gap, 424);
  }
  std::string screen = tp.screenText();
  EXPECT_EQ(countOf(screen, "===REDIALING Board at 12:00:00"), 3);
  EXPECT_EQ(countOf(screen, "BUSY"), 1);  // bit 7 cleared
  EXPECT_EQ(countOf(screen, "===CONNECTED WITH Board"), 1);
  EXPECT_EQ(tp.state.dial.callStartTime, "12:00:00");
  // The key that proceeds is taken, not sent.
  EXPECT_EQ(tp.line.received().back(), '\r');
}

TEST(Redial, AnAnswerThatArrivesWithTheEchoConnects) {
  TestPlatform tp;
  prepare(tp);
  ModemFarEnd modem(tp, {"ATDT555\r\r\nCONNECT\r\n"});
  tp.keyboard.press(scan::kAltQ).at(60000).press("x");
  EXPECT_EQ(tp.resume(), -1);
  EXPECT_EQ(modem.dialTicks.size(), 1u);
  EXPECT_NE(tp.screenText().find("===CONNECTED WITH Board"), std::string::npos);
}

TEST(Redial, WithoutADialingCommandTheEchoIsNotTakenForAFailure) {
  TestPlatform tp;
  prepare(tp);
  tp.state.dial.dialCommand = "";
  ModemFarEnd modem(tp, {"555\r\r\nNO CARRIER\r\n", "555\r", "\r\nCONNECT\r\n"});
  tp.keyboard.press(scan::kAltQ).at(600000).press("x");
  EXPECT_EQ(tp.resume(), -1);
  // The echo alone of the second attempt decides nothing; its answer never comes.
  EXPECT_EQ(tp.line.received(), "555\r555\r\r\r");
  EXPECT_NE(tp.screenText().find("===REDIAL TERMINATED...back in terminal mode"),
            std::string::npos);
}

TEST(Redial, ANameHoldingControlCharactersIsDrawnNotObeyed) {
  TestPlatform tp;
  prepare(tp);
  const std::string name = "Bo\rard\x0c\x07";
  tp.state.dial.lastDialedName = name;
  ModemFarEnd modem(tp, {"\r\nCONNECT\r\n"});
  tp.clock.setTimeOfDay("12:00:00");
  tp.keyboard.press(scan::kAltQ).at(60000).press("x");
  EXPECT_EQ(tp.resume(), -1);
  EXPECT_EQ(tp.row(1), "===REDIALING " + name + " at 12:00:00");
  EXPECT_EQ(tp.row(3), "CONNECT");
  EXPECT_EQ(tp.row(5), "===CONNECTED WITH " + name);
  EXPECT_EQ(tp.screen().takeBeeps(), 0);
}

TEST(Redial, AKeyEndsItAndIsNotSent) {
  for (int64_t keyAt : {50, 1000, 10000}) {  // listening, reading the answer, pausing
    SCOPED_TRACE(keyAt);
    TestPlatform tp;
    prepare(tp);
    ModemFarEnd modem(tp, {"\r\nBUSY\r\n"});
    tp.keyboard.press(scan::kAltQ);
    tp.keyboard.at(keyAt).press("k");
    EXPECT_EQ(tp.resume(), -1);
    EXPECT_EQ(tp.line.received(), "ATDT555\r\r\r");
    EXPECT_EQ(tp.row(1), "===REDIAL TERMINATED...back in terminal mode");
    EXPECT_EQ(tp.row(2), "===Proceed ...");
    EXPECT_LE(tp.clock.elapsedTicks(), keyAt * 182 / 10000 + 2);
  }
}

TEST(Redial, TimingsFromAnOddSpeedAndDelay) {
  struct Case {
    const char* speed;
    const char* delay;
    int64_t gap;  // ticks from one dial line to the next, give or take 2
  };
  const Case cases[] = {
      {"1200", "20", 2 + 10 + 380}, {"", "20", 2 + 40 + 380},     {"0", "3", 2 + 40 + 40},
      {"1200", "1", 2 + 10 + 20},   {"1200", "abc", 2 + 10 + 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.speed) + "/" + c.delay);
    TestPlatform tp;
    prepare(tp);
    tp.state.settings.lineSpeed = c.speed;
    tp.state.parameters.value(param::kRedialDelay) = c.delay;
    ModemFarEnd modem(tp, {"\r\nNO CARRIER\r\n", "\r\nCONNECT\r\n"});
    tp.keyboard.press(scan::kAltQ).at(200000).press("x");
    EXPECT_EQ(tp.resume(), -1);
    ASSERT_EQ(modem.dialTicks.size(), 2u);
    EXPECT_NEAR(modem.dialTicks[1] - modem.dialTicks[0], c.gap, 2);
  }
}

TEST(Redial, ALineThatFailsEndsTheRedialWithRow25NoLongerSayingSo) {
  TestPlatform tp;
  prepare(tp);
  tp.faults.failAt(site::kWriteRedial, fail::kDeviceIoError);
  tp.keyboard.press(scan::kAltQ);
  EXPECT_EQ(tp.resume(), -1);
  EXPECT_EQ(tp.row(2), "<<>>");
  EXPECT_EQ(tp.row(25).substr(0, 12), " ^PrtSc=prnt");
}

TEST(Redial, NothingToRedialBeforeAnyDial) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kAltQ);
  EXPECT_EQ(tp.resume(), -1);
  EXPECT_EQ(tp.row(2), "(nothing to redial)");
  EXPECT_EQ(tp.line.received(), "");
  // After a prompt that ended without a line end, the message still has a row of its own.
  TestPlatform prompted;
  prompted.startTerminal();
  prompted.line.send("Name? ");
  prompted.keyboard.at(1000).press(scan::kAltQ);
  EXPECT_EQ(prompted.resume(), -1);
  EXPECT_EQ(prompted.row(2), "Name?");
  EXPECT_EQ(prompted.row(3), "(nothing to redial)");
  EXPECT_EQ(prompted.row(4), "===Proceed ...");
}

}  // namespace
}  // namespace meridox::test
