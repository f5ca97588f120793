// Receiving a file: Alt-R (or PgDn) captures received text into a real file.
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/sites.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// Runs a whole terminal on TestPlatform to check how received text is captured to a file. Each
// test queues key presses and line data, some with times, then calls resume so that the program
// works through them, and afterwards looks at the screen, the capture flag, the bytes sent to the
// remote or the file in the temporary directory. Settings, faults and events have to be in place
// before the resume that is to meet them. Where a capture is ended by key, a second press of Alt-R
// or PgDn does it.
const std::string kHelpLine =
    " ^PrtSc=prnt  Alt- T=tran R=recv V=view D=dial E=echo M=mesg X=exit <Home>=Help";

TEST(Receive, TheKeyStartsACaptureThatAppendsAndTheSameKeyEndsIt) {
  for (int key : {scan::kAltR, scan::kPgDn}) {
    SCOPED_TRACE(key);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("LOG.TXT", "before\r\n");
    // One strip entry is in force: '#' is replaced by "*" before the text reaches either the
    // screen or the file, so "one#" is expected as "one*" in both.
    tp.state.settings.stripCount = 1;
    tp.state.settings.stripTable[0] = {'#', "*"};
    tp.keyboard.press(key).type("log.txt=z\r");
    tp.line.at(100).send("one#\r\ntwo\b\r\n");
    tp.keyboard.at(200);
    tp.resume();
    EXPECT_TRUE(tp.state.modes.captureOn);
    EXPECT_EQ(tp.row(3), "===RECEIVE A FILE===");
    EXPECT_EQ(tp.row(4), "   specification:log.txt=z");
    EXPECT_EQ(tp.row(5), std::string(27, '='));
    EXPECT_EQ(tp.row(6), "one*");
    EXPECT_EQ(tp.row(25), "\x10 Receiving B:LOG.TXT=Z  (ALT-R to Terminate)");

    tp.keyboard.press(key);
    tp.resume();
    EXPECT_FALSE(tp.state.modes.captureOn);
    EXPECT_EQ(tp.row(9), "===RECEIPT OF FILE B:LOG.TXT TERMINATED===");
    EXPECT_EQ(tp.row(10), "");
    EXPECT_EQ(tp.screen().row(), 11);
    EXPECT_EQ(tp.row(25), kHelpLine);
    // The old contents stay in front, and the "=z" suffix is no part of the file name. The
    // backspace is kept as a byte, so the file is not a copy of what the screen shows.
    EXPECT_EQ(tp.dir.read("LOG.TXT"), "before\r\none*\r\ntwo\b\r\n");
    EXPECT_EQ(tp.state.channels.channel2, nullptr);
    EXPECT_EQ(tp.line.received(), "");  // messages are off
  }
}

TEST(Receive, AnEightMebibyteCaptureArrivesWhole) {
  // Every byte value, in pieces of changing sizes: the file holds exactly what came.
  constexpr size_t kSize = (size_t{8} << 20) + 77;
  std::string sent(kSize, '\0');
  uint32_t value = 12345;
  for (char& c : sent) {
    value = value * 1103515245 + 12345;
    // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after short
    // periods. The fixed seed gives the same bytes on every run.
    c = static_cast<char>(value >> 16);
  }
  TestPlatform tp;
  tp.startTerminal();
  // With a strip entry in force some bytes could be replaced, and the comparison would fail.
  tp.state.settings.stripCount = 0;
  tp.keyboard.press(scan::kAltR).type("big.cap\r");
  int64_t at = 10;
  // The sizes run 1000, 7001, 49008, 15452 and so on. The added 1 keeps a piece from being empty,
  // which would stall the loop, and substr shortens the last one.
  for (size_t from = 0, piece = 1000; from < kSize; from += piece, piece = piece * 7 % 65521 + 1)
    tp.line.at(at++).send(sent.substr(from, piece));
  tp.keyboard.at(at + 1000).press(scan::kAltR);
  tp.resume();
  EXPECT_FALSE(tp.state.modes.captureOn);
  std::string captured = tp.dir.read("BIG.CAP");
  EXPECT_EQ(captured.size(), kSize);
  // A plain truth check, since EXPECT_EQ would print both 8 MiB strings on a failure.
  EXPECT_TRUE(captured == sent);
}

TEST(Receive, NoticesGoToTheRemoteWhenMessagesAreOn) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.messagesOn = true;
  tp.keyboard.press(scan::kAltR).type("cap\r");
  tp.resume();
  EXPECT_EQ(tp.line.received(), "\a\r===READY TO RECEIVE===\r");
  // Without this the next check would also see the opening notice.
  tp.line.clearReceived();
  tp.keyboard.press(scan::kPgDn);
  tp.resume();
  EXPECT_EQ(tp.line.received(), "\a\r===FILE RECEIVED===\r");
}

TEST(Receive, ACancelledPromptStartsNoCapture) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kAltR).type("\r");
  tp.line.at(50).send("text");
  tp.resume();
  EXPECT_FALSE(tp.state.modes.captureOn);
  EXPECT_EQ(tp.row(5), "===CANCELLED===");
  EXPECT_EQ(tp.row(6), "text");
}

TEST(Receive, AFullDiskEndsTheCaptureAndKeepsWhatWasWritten) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kAltR).type("cap\r");
  tp.faults.failAt(site::kWriteCapture, fail::kDiskFull, 1, 1);
  // Three separate times give separate writes: "kept" passes, "lost" meets the full disk, and
  // "after" comes when the capture is already off.
  tp.line.at(100).send("kept\r\n").at(200).send("lost\r\n").at(300).send("after\r\n");
  tp.resume();
  EXPECT_FALSE(tp.state.modes.captureOn);
  EXPECT_EQ(tp.dir.read("CAP"), "kept\r\n");
  std::string screen = tp.screenText();
  size_t full = screen.find("===DISK IS FULL===");
  ASSERT_NE(full, std::string::npos);
  EXPECT_NE(screen.find("===RECEIPT OF FILE B:CAP TERMINATED===", full), std::string::npos);
  EXPECT_NE(screen.find("after"), std::string::npos);  // the terminal goes on
}

TEST(Receive, AFullDiskInTheMiddleOfAStreamEndsTheCaptureAndKeepsWhatWasWritten) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kAltR).type("cap\r");
  std::string stream;
  // The lines add up to 73890 bytes, sent in one go, so it is the program that divides them into
  // writes.
  for (int i = 0; i < 3000; ++i) stream += "line " + std::to_string(i) + " of the stream\r\n";
  tp.line.at(100).send(stream);
  // The first write of the stream goes through; the disk is full at the second.
  tp.faults.failAt(site::kWriteCapture, fail::kDiskFull, 1, 1);
  // The stream scrolls the texts away: each frame drawn is looked at.
  bool textsShown = false;
  tp.console.frameDue = true;
  tp.console.onPresent = [&] {
    std::string screen = tp.screenText();
    size_t full = screen.find("===DISK IS FULL===");
    // Once seen, the texts count as shown, even though later frames have scrolled them away.
    textsShown = textsShown ||
                 (full != std::string::npos &&
                  screen.find("===RECEIPT OF FILE B:CAP TERMINATED===", full) != std::string::npos);
  };
  tp.resume();
  tp.console.onPresent = nullptr;
  EXPECT_TRUE(textsShown);
  EXPECT_FALSE(tp.state.modes.captureOn);
  std::string kept = tp.dir.read("CAP");
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), stream.size());
  EXPECT_EQ(kept, stream.substr(0, kept.size()));
  // The terminal went on and showed the rest of the stream.
  EXPECT_NE(tp.screenText().find("line 2999 of the stream"), std::string::npos);
}

TEST(Receive, ACaptureGoesOnAcrossAWarmRestart) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.press(scan::kAltR).type("cap\r");
  tp.line.at(100).send("first ");
  tp.resume();
  // A disk failure elsewhere makes a warm restart, which borrows channel 2 for the
  // key file.
  tp.resumeAt(Next::WarmRestart);
  // The clock has already moved on, so the new time is counted from now.
  tp.line.at(tp.clock.nowMs() + 10).send("second");
  tp.resume();
  EXPECT_TRUE(tp.state.modes.captureOn);
  EXPECT_EQ(tp.dir.read("CAP"), "first second");
}

}  // namespace
}  // namespace meridox::test
