// A remote's ZMODEM start arriving in the terminal: the program in its terminal loop on
// the test platform, the sender played on the fake line. The receipt begins by itself
// however the reads split the start, in both terminal modes; it is not shown; Alt-R
// cancels it; the terminal goes on afterwards. With the watch off, during a capture,
// or for what only looks like a start, the bytes are shown as they always were.
#include <gtest/gtest.h>

#include <string>

#include "core/receive_text.h"
#include "platform/scan_codes.h"
#include "support/test_platform.h"
#include "transfer/xmodem_line.h"
#include "transfer/zmodem_frame.h"
#include "xmodem_peers.h"
#include "zmodem_scripted_sender.h"

namespace meridox::test {
namespace {

const std::string kPrompt = "$ sz data.bin\r\n";
const std::string kStart = "rz\r" + encodeHexHeader(ZType::RqInit, {});
constexpr int64_t kStartMs = 100;

void toTerminal(TestPlatform& tp) {
  tp.startTerminal();
  tp.state.settings.lineDataBits = "8";
}

bool shows(const TestPlatform& tp, const std::string& text) {
  return tp.screenText().find(text) != std::string::npos;
}

// The prompt, then the start from kStartMs in two reads split `at` bytes into it.
void sendStart(TestPlatform& tp, size_t at, int64_t gapMs = 1) {
  tp.line.at(kStartMs - 50).send(kPrompt);
  tp.line.at(kStartMs).send(kStart.substr(0, at));
  tp.line.at(kStartMs + gapMs).send(kStart.substr(at));
}

// Once the receipt is over (the script has run out), the remote's shell prompt comes.
void backAtThePrompt(TestPlatform& tp) {
  tp.line.at(tp.clock.nowMs() + 10).send("\r\nback$ ");
  tp.resume();
}

class ZmodemAutoStartTest : public ::testing::Test {
 protected:
  void SetUp() override { toTerminal(tp); }
  bool shows(const std::string& text) const { return test::shows(tp, text); }
  TestPlatform tp;
};

TEST(ZmodemAutoStart, TheFileArrivesHoweverTheStartIsSplitInEitherMode) {
  for (bool ansi : {false, true}) {
    for (size_t at : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{9}, size_t{20},
                      size_t{21}, kStart.size() - 1}) {
      SCOPED_TRACE(testing::Message() << (ansi ? "ANSI" : "dumb") << ", split at " << at);
      TestPlatform tp;
      toTerminal(tp);
      tp.state.modes.ansiOn = ansi;
      const std::string data = patterned(3000);
      ScriptedSender sender(tp, "data.bin", data);
      // Row 25 as it stood when the receiver first wrote to the line.
      std::string line25;
      auto heard = tp.line.onWrite;
      tp.line.onWrite = [&](std::string_view bytes) {
        if (line25.empty()) line25 = tp.row(25);
        heard(bytes);
      };
      sendStart(tp, at);
      tp.resume();
      tp.line.onWrite = heard;
      backAtThePrompt(tp);
      EXPECT_EQ(tp.dir.read("DATA.BIN"), data);
      // The ZRQINIT answered at once, with no ZRINIT before it was asked.
      ASSERT_FALSE(sender.answers.empty());
      EXPECT_EQ(sender.answers.front().type, ZType::RInit);
      EXPECT_LE(sender.answeredMs.front(), kStartMs + 1);
      EXPECT_EQ(sender.answers.at(1).type, ZType::RPos);
      EXPECT_EQ(line25.substr(0, 53), "\x10 ===ZMODEM RECEIVE STARTED===  (ALT-R to Terminate)")
          << line25;
      // The text before the start is shown; nothing of the start is.
      EXPECT_EQ(tp.row(2), "$ sz data.bin");
      EXPECT_FALSE(shows(tp, "B00")) << tp.screenText();
      EXPECT_FALSE(shows(tp, "\x18")) << tp.screenText();
      EXPECT_TRUE(shows(tp, "===RECEIVE FILE WITH ZMODEM===")) << tp.screenText();
      EXPECT_TRUE(shows(tp, "***Transfer Complete"));
      EXPECT_TRUE(shows(tp, "===RECEIPT OF FILE B:DATA.BIN TERMINATED==="));
      // The terminal goes on.
      EXPECT_TRUE(shows(tp, "back$ ")) << tp.screenText();
      EXPECT_FALSE(tp.state.modes.captureOn);
      EXPECT_EQ(tp.row(25).find("ZMODEM"), std::string::npos);
    }
  }
}

// sz's host prints the shell's prompt at once after sz ends, often in the same read as
// the "OO": it shows after the receipt has ended, in either mode.
TEST(ZmodemAutoStart, ThePromptAfterTheSendersEndIsShown) {
  for (bool ansi : {false, true}) {
    for (int finsLost : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (ansi ? "ANSI" : "dumb") << ", ZFINs lost " << finsLost);
      TestPlatform tp;
      toTerminal(tp);
      tp.state.modes.ansiOn = ansi;
      ScriptedSender sender(tp, "data.bin", patterned(300));
      sender.overAndOut = "OO\r\nback$ ";
      sender.finsLost = finsLost;
      sendStart(tp, 0);
      tp.resume();
      EXPECT_EQ(tp.dir.read("DATA.BIN"), patterned(300));
      const std::string screen = tp.screenText();
      const size_t ended = screen.find("===RECEIPT OF FILE B:DATA.BIN TERMINATED===");
      ASSERT_NE(ended, std::string::npos) << screen;
      EXPECT_NE(screen.find("back$ ", ended), std::string::npos) << screen;
      EXPECT_EQ(screen.find("OO"), std::string::npos) << screen;
      EXPECT_FALSE(tp.state.modes.captureOn);
    }
  }
}

TEST_F(ZmodemAutoStartTest, AltRCancelsTheReceiptAndTheTerminalGoesOn) {
  ScriptedSender sender(tp, "data.bin", patterned(3000));
  sender.cutAfter = {{4, ""}};  // then the sender stalls
  sendStart(tp, 0);
  tp.keyboard.at(3000).press(scan::kAltR);
  tp.resume();
  backAtThePrompt(tp);
  EXPECT_TRUE(shows("***Cancelled by Receiver")) << tp.screenText();
  EXPECT_NE(tp.line.received().find(kCancelRun), std::string::npos);
  EXPECT_FALSE(tp.dir.exists("DATA.BIN"));
  EXPECT_EQ(tp.dir.read("DATA.$$$"), patterned(4 * kPiece));
  EXPECT_TRUE(shows("back$ ")) << tp.screenText();
  EXPECT_FALSE(tp.state.modes.captureOn);
}

TEST_F(ZmodemAutoStartTest, AtSevenDataBitsTheSenderIsToldNo) {
  tp.state.settings.lineDataBits = "7";
  sendStart(tp, 0);
  tp.resume();
  backAtThePrompt(tp);
  EXPECT_TRUE(shows("*** You must communicate at 8 DATA BITS for binary or XMODEM ***"))
      << tp.screenText();
  EXPECT_EQ(tp.line.received().substr(0, kCancelRun.size()), kCancelRun);
  EXPECT_FALSE(shows("B00"));
  EXPECT_TRUE(shows("back$ "));
}

// The screen and the line after the bytes, as the terminal showed them before it
// watched for a start: every byte through receiveText.
struct Seen {
  std::string screen;
  std::string line;
};

Seen asText(const std::string& bytes, bool ansi) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.ansiOn = ansi;
  receiveText(tp.ctx(), bytes);
  return {tp.screenText(), tp.line.received()};
}

TEST_F(ZmodemAutoStartTest, OffDuringACaptureOrNotQuiteAStartTheBytesAreShownAsBefore) {
  std::string badCrc = kStart;
  badCrc[kStart.size() - 4] ^= 1;
  const struct Case {
    const char* name;
    std::string bytes;
    bool watchOff;
    bool capture;
  } cases[] = {
      {"watch off", kPrompt + kStart, true, false},
      {"during a capture", kPrompt + kStart, false, true},
      {"a wrong CRC", kPrompt + badCrc, false, false},
      {"a ZRINIT", kPrompt + encodeHexHeader(ZType::RInit, {}), false, false},
      {"stars at the end", "a row of stars **", false, false},
  };
  for (bool ansi : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (ansi ? ", ANSI" : ", dumb"));
      TestPlatform run;
      toTerminal(run);
      run.state.modes.ansiOn = ansi;
      run.state.start.zmodemStart = !c.watchOff;
      if (c.capture) {
        run.state.modes.captureOn = true;
        run.state.channels.channel2 = run.files->open("CAP.TXT", OpenMode::Append, Site{1});
      }
      // In reads split in the middle of what looks like a start.
      const size_t half = c.bytes.size() - 8;
      run.line.at(10).send(c.bytes.substr(0, half));
      run.line.at(11).send(c.bytes.substr(half));
      run.resume();
      const Seen expected = asText(c.bytes, ansi);
      EXPECT_EQ(run.screenText(), expected.screen);
      EXPECT_EQ(run.line.received(), expected.line);
      if (c.capture) {
        EXPECT_EQ(run.dir.read("CAP.TXT"), c.bytes);
      }
    }
  }
}

TEST(ZmodemAutoStart, NoReceiptBeginsWhileAFileIsTransmitted) {
  TestPlatform tp;
  toTerminal(tp);
  tp.line.setSlow();
  tp.dir.write("F", std::string(3 * 128, 'x'));
  tp.keyboard.press(scan::kAltT).type("f=b\r");
  // Held by XOFF after its first record, the start arrives (its XON lets the file go on).
  tp.line.send("\x13");
  tp.line.at(tp.clock.nowMs() + 1000).send(kStart);
  tp.resume();
  EXPECT_EQ(tp.line.received(), std::string(3 * 128, 'x'));
  EXPECT_TRUE(shows(tp, "===END OF FILE B:F==="));
  EXPECT_FALSE(shows(tp, "ZMODEM"));
}

TEST_F(ZmodemAutoStartTest, AHeldTailIsShownWhenNothingFollowsItInTime) {
  tp.line.at(kStartMs).send("abc**");
  tp.resume();
  EXPECT_EQ(tp.row(2), "abc**");
  // Held two tick periods at most: between 55 and 110 ms, and a tick's wake more.
  EXPECT_GE(tp.clock.nowMs() - kStartMs, 54);
  EXPECT_LE(tp.clock.nowMs() - kStartMs, 170);
}

TEST_F(ZmodemAutoStartTest, TheRestOfAStartThatComesTooLateBeginsNoReceipt) {
  sendStart(tp, 6, 500);
  tp.resume();
  EXPECT_EQ(tp.line.received(), "");
  EXPECT_TRUE(shows("B00000000000000")) << tp.screenText();
  EXPECT_FALSE(tp.state.modes.captureOn);
}

TEST_F(ZmodemAutoStartTest, AKeyTypedWhileBytesAreHeldComesAfterThem) {
  tp.state.modes.echoOn = true;
  tp.line.at(kStartMs).send("ab*");
  tp.keyboard.at(kStartMs + 10).press("x");
  tp.resume();
  EXPECT_EQ(tp.row(2), "ab*x");
  EXPECT_EQ(tp.line.received(), "x");
}

}  // namespace
}  // namespace meridox::test
