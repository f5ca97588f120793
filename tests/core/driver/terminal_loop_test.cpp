// The terminal loop: what is received is filtered, shown, captured and printed; what
// is typed is counted, echoed and sent; XON/XOFF paces the remote.
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/receive_text.h"
#include "core/sites.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

void startCapture(TestPlatform& tp, const std::string& name) {
  tp.state.modes.captureOn = true;
  tp.state.channels.channel2 = tp.files->open(name, OpenMode::Append, Site{1});
}

void startPrintout(TestPlatform& tp) {
  tp.state.modes.printoutOn = true;
  tp.printer->setWidth("LPT1:", 255, Site{1});
  tp.state.channels.printer = tp.printer->open("LPT1:", Site{1});
}

TEST(TerminalLoop, CarriageReturnAndLineFeedMakeOneLineBreakAndBothAreCaptured) {
  TestPlatform tp;
  tp.startTerminal();
  startCapture(tp, "CAP.TXT");
  tp.line.send("hello\r\nworld\r\n");
  tp.resume();
  EXPECT_EQ(tp.row(2), "hello");
  EXPECT_EQ(tp.row(3), "world");
  EXPECT_EQ(tp.screen().row(), 4);
  EXPECT_EQ(tp.dir.read("CAP.TXT"), "hello\r\nworld\r\n");
}

TEST(TerminalLoop, ReceivedBackspaceErasesOnScreenAndIsCapturedUnchanged) {
  TestPlatform tp;
  tp.startTerminal();
  startCapture(tp, "cap.txt");
  tp.line.send("abc\bd");
  tp.resume();
  EXPECT_EQ(tp.row(2), "abd");
  EXPECT_EQ(tp.dir.read("cap.txt"), "abc\bd");
}

TEST(TerminalLoop, EveryByteValueIsShownAsAGlyphAndNothingElse) {
  TestPlatform tp;
  tp.startTerminal();
  tp.line.send("\x1b[2J\x1b]0;title\x07\x01\x7f\xff");
  tp.resume();
  // ESC, [, 2, J ... the escape sequence is just characters; BEL beeps.
  EXPECT_EQ(tp.row(2), "\x1b[2J\x1b]0;title\x01\x7f\xff");
  EXPECT_EQ(tp.console.beeps(), 1);
}

TEST(TerminalLoop, TypedKeysAreSentAndEchoedOnlyWithEcho) {
  for (bool echo : {false, true}) {
    SCOPED_TRACE(echo);
    TestPlatform tp;
    tp.startTerminal();
    tp.state.modes.echoOn = echo;
    tp.keyboard.type("ab\bc\r");
    tp.resume();
    EXPECT_EQ(tp.line.received(), "ab\bc\r");
    EXPECT_EQ(tp.row(2), echo ? "ac" : "");
  }
}

TEST(TerminalLoop, EchoWithPrintoutPrintsWhatIsTyped) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.echoOn = true;
  startPrintout(tp);
  tp.keyboard.type("AB\bC\r");
  tp.resume();
  EXPECT_EQ(tp.dir.read("printer.prn"), "AC\r\n");
}

TEST(TerminalLoop, StripPairsApplyInOrderUpToTheCount) {
  StripTable table{{{'A', "a"}, {'a', ""}, {'x', "x"}}};
  struct Case {
    const char* name;
    int count;
    std::string in, out;
  } cases[] = {
      {"no pairs", 0, "AaAx", "AaAx"},
      {"one pair replaces", 1, "AaAx", "aaax"},
      {"pair two sees pair one's output", 2, "AaAx", "x"},
      {"replacement equal to the strip byte", 3, "AaAx", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.in;
    applyStripTable(text, table, c.count);
    EXPECT_EQ(text, c.out);
  }
}

TEST(TerminalLoop, StripTableActsBeforeCaptureAndScreen) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.settings.stripCount = 1;
  tp.state.settings.stripTable[0] = StripPair{'\n', ""};
  startCapture(tp, "CAP.TXT");
  tp.line.send("one\r\ntwo");
  tp.resume();
  EXPECT_EQ(tp.dir.read("CAP.TXT"), "one\rtwo");
  EXPECT_EQ(tp.row(3), "two");
}

TEST(TerminalLoop, PrintBufferPrintsLinesAndLongRunsWhole) {
  struct Case {
    const char* name;
    std::string received;
    std::string printed;
    std::string left;
  } cases[] = {
      {"a line and the rest kept", "line one\rrest", "line one\r\n", "rest"},
      {"221 characters printed whole", std::string(221, 'x'), std::string(221, 'x'), ""},
      {"220 characters kept", std::string(220, 'x'), "", std::string(220, 'x')},
      {"backspace removes the character before", "AB\bC\r", "AC\r\n", ""},
      {"a lone backspace waits", "\b", "", "\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    tp.startTerminal();
    startPrintout(tp);
    tp.line.send(c.received);
    tp.resume();
    EXPECT_EQ(tp.dir.read("printer.prn"), c.printed);
    EXPECT_EQ(tp.state.channels.printBuffer, c.left);
  }
}

TEST(TerminalLoop, LeadingBackspaceIsDroppedWhenTheNextCharacterArrives) {
  TestPlatform tp;
  tp.startTerminal();
  startPrintout(tp);
  tp.line.send("\b");
  tp.line.at(100).send("X\r");
  tp.resume();
  EXPECT_EQ(tp.dir.read("printer.prn"), "X\r\n");
}

TEST(TerminalLoop, PrintoutKeepsUpWithFullChunksAndLosesNothing) {
  TestPlatform tp;
  tp.startTerminal();
  startPrintout(tp);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of the flood\r\n";
  tp.line.send(text);
  tp.resume();
  EXPECT_TRUE(tp.state.modes.printoutOn);
  // Line feeds are removed before printing; the printer feeds a line with each CR.
  EXPECT_EQ(tp.dir.read("printer.prn") + tp.state.channels.printBuffer, text);
}

size_t countOf(const std::string& text, char c) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

TEST(TerminalLoop, OneXoffWhileTheBufferStaysLowAndOneXonWhenEmpty) {
  TestPlatform tp;
  tp.startTerminal();
  tp.line.send(std::string(3 * tp.serial.capacity(), 'z'));
  tp.resume();
  EXPECT_EQ(tp.line.received(), (std::string{kXoff, kXon}));
  EXPECT_FALSE(tp.state.flow.xoffSent);
}

TEST(TerminalLoop, XoffIsRepeatedAtMostOnceASecondWhileTheBufferStaysLow) {
  TestPlatform tp;
  tp.startTerminal();
  tp.line.send(std::string(20 * tp.serial.capacity(), 'z'));
  // Each typed key takes a quarter of a second to go out: 20 keys, five seconds.
  tp.keyboard.type(std::string(20, 'k'));
  tp.line.onWrite = [&](std::string_view bytes) {
    if (bytes == "k") tp.clock.advanceMs(250);
  };
  tp.resume();
  const std::string& sent = tp.line.received();
  EXPECT_GE(countOf(sent, kXoff), 2u);
  EXPECT_LE(countOf(sent, kXoff), 6u);
  EXPECT_EQ(countOf(sent, kXon), 1u);
  EXPECT_EQ(sent.back(), kXon);
}

TEST(TerminalLoop, TheXonOwedGoesOutWhicheverWayThePassEnds) {
  struct Case {
    const char* name;
    bool stoppedBefore;  // an XOFF went out before, and a failure ended that pass
    Next from;
    std::string keys;
  };
  const Case cases[] = {
      {"keys handled between reads as the buffer empties", false, Next::LoopTop,
       std::string(40, 'k')},
      {"a pass that a failure ended", true, Next::LoopTop, ""},
      {"a warm restart that reopens the port", true, Next::WarmRestart, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    tp.startTerminal();
    tp.state.flow.xoffSent = c.stoppedBefore;
    if (!c.stoppedBefore) tp.line.send(std::string(tp.serial.capacity() - 100, 'z'));
    tp.keyboard.type(c.keys);
    tp.resumeAt(c.from);
    const std::string& sent = tp.line.received();
    EXPECT_EQ(countOf(sent, kXoff), c.stoppedBefore ? 0u : 1u);
    ASSERT_EQ(countOf(sent, kXon), 1u);
    EXPECT_TRUE(c.stoppedBefore || sent.find(kXon) > sent.find(kXoff));
    EXPECT_FALSE(tp.state.flow.xoffSent);
  }
}

TEST(TerminalLoop, ALineThatTakesNoOutputNeverHoldsUpReading) {
  TestPlatform tp;
  tp.startTerminal();
  startCapture(tp, "cap.txt");
  const std::string first(3 * tp.serial.capacity(), 'a');
  const std::string second(3 * tp.serial.capacity(), 'b');
  tp.line.refuseOutputUntil(200);
  tp.line.send(first);
  tp.line.at(300).send(second + "\rdone");
  tp.resume();
  // Everything was read while the line took nothing; no write waited and timed out.
  EXPECT_EQ(tp.dir.read("cap.txt"), first + second + "\rdone");
  EXPECT_EQ(tp.screenText().find("TIMEOUT"), std::string::npos);
  // The first XOFF never went out and was no longer needed once the buffer emptied;
  // the second flood found the line taking output again.
  EXPECT_EQ(tp.line.received(), (std::string{kXoff, kXon}));
}

TEST(TerminalLoop, AKeyPressedDuringAStreamIsSentBetweenReads) {
  TestPlatform tp;
  tp.startTerminal();
  tp.line.send(std::string(2000, 'z'));
  tp.keyboard.type("ab");
  int heldWhenSent = -1;
  tp.line.onWrite = [&](std::string_view bytes) {
    if (bytes == "b") heldWhenSent = tp.serial.capacity() - tp.serial.freeSpace();
  };
  tp.resume();
  EXPECT_EQ(tp.line.received(), "ab");
  // "a" went out before the first read, "b" after it with the rest still waiting.
  EXPECT_EQ(heldWhenSent, 2000 - 255);
}

// Numbered lines of text without blanks, so that a screen row reads back whole.
std::string numberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "L" + std::to_string(100000 + i) + "-of-the-stream\r\n";
  return text;
}

TEST(TerminalLoop, TheCaptureOfAStreamIsGatheredIntoFewWrites) {
  TestPlatform tp;
  tp.startTerminal();
  startCapture(tp, "cap.txt");
  const std::string stream = numberedLines(3000);  // 66 000 bytes, 259 reads
  tp.line.send(stream);
  tp.resume();
  EXPECT_EQ(tp.dir.read("cap.txt"), stream);
  EXPECT_LE(tp.faults.visits(site::kWriteCapture),
            static_cast<int>(stream.size() / CaptureGather::kGatherBytes) + 2);
}

TEST(TerminalLoop, EveryFrameDrawnDuringAStreamShowsOnlyWhatTheCaptureFileHolds) {
  TestPlatform tp;
  tp.startTerminal();
  startCapture(tp, "cap.txt");
  const std::string stream = numberedLines(3000);
  tp.line.send(stream);
  tp.console.frameDue = true;
  int frames = 0;
  tp.console.onPresent = [&] {
    if (!tp.state.modes.captureOn) return;
    std::string file = tp.dir.read("cap.txt");
    if (file.empty()) {
      EXPECT_EQ(tp.screenText().find("-of-the-stream"), std::string::npos);
      return;
    }
    ++frames;
    // The file ends with what the screen shows last: the row above the cursor with the
    // carriage return that started the cursor's row (and its line feed once it came),
    // then the part of a line at the cursor.
    int row = tp.screen().row();
    ASSERT_GE(row, 2);
    std::string above = tp.row(row - 1) + "\r";
    std::string current = tp.row(row);
    bool holdsWhatIsShown = current.empty() ? file.ends_with(above) || file.ends_with(above + "\n")
                                            : file.ends_with(above + "\n" + current);
    EXPECT_TRUE(holdsWhatIsShown) << "rows show \"" << above << "\" \"" << current
                                  << "\", the file ends \""
                                  << file.substr(file.size() - std::min<size_t>(file.size(), 40))
                                  << "\"";
  };
  tp.resume();
  tp.console.onPresent = nullptr;
  EXPECT_GE(frames, 100);
  EXPECT_EQ(tp.dir.read("cap.txt"), stream);
}

TEST(TerminalLoop, AStreamThatPausesBeforeItsFrameIsDueIsNotDrawnAtEachPause) {
  // Forty pieces of a kilobyte, 1 ms apart, with the frame never due meanwhile: how
  // often the line runs dry is the machine's timing, and a drawing at every pause made
  // the flood's speed follow it. A short pause waits, undrawn, for the next piece.
  TestPlatform tp;
  tp.startTerminal();
  for (int piece = 0; piece < 40; ++piece) {
    tp.line.at(100 + piece).send(std::string(1000, static_cast<char>('a' + piece % 26)));
  }
  tp.line.at(139).send("\r\nend");
  tp.console.untilDueMs = 30;
  int drawnBefore = 0;
  int drawnDuring = 0;
  int64_t endShownAt = -1;
  tp.console.onPresent = [&] {
    if (tp.clock.nowMs() < 100) {
      ++drawnBefore;
    } else if (endShownAt < 0 && tp.row(24) == "end") {
      endShownAt = tp.clock.nowMs();
    } else if (endShownAt < 0) {
      ++drawnDuring;
    }
  };
  tp.resume();
  tp.console.onPresent = nullptr;
  EXPECT_GE(drawnBefore, 1);
  EXPECT_EQ(drawnDuring, 0);
  // The end of the burst is drawn once the line has stayed quiet a moment, not when the
  // next frame would be due: the last screenful of a burst shows at once.
  EXPECT_GE(endShownAt, 139);
  EXPECT_LE(endShownAt, 139 + 5);
  EXPECT_EQ(tp.row(24), "end");
}

TEST(TerminalLoop, APauseLongerThanAMomentDrawsWhatCameBeforeIt) {
  // Two bursts 10 ms apart, the frame not due for 30 ms: the first is on the screen
  // before the second comes.
  TestPlatform tp;
  tp.startTerminal();
  tp.line.at(100).send(std::string(1000, 'a') + "\r\nfirst");
  tp.line.at(110).send(std::string(1000, 'b') + "\r\nsecond");
  tp.console.untilDueMs = 30;
  bool firstShownAlone = false;
  tp.console.onPresent = [&] {
    const std::string screen = tp.screenText();
    if (tp.clock.nowMs() < 110 && screen.find("first") != std::string::npos &&
        screen.find("bbb") == std::string::npos) {
      firstShownAlone = true;
    }
  };
  tp.resume();
  tp.console.onPresent = nullptr;
  EXPECT_TRUE(firstShownAlone);
  EXPECT_EQ(tp.row(24), "second");
}

TEST(TerminalLoop, AKeyHandledDuringAStreamFindsEverythingReceivedInTheCaptureFile) {
  TestPlatform tp;
  tp.startTerminal();
  startCapture(tp, "cap.txt");
  const std::string stream = numberedLines(80);  // less than the port holds
  ASSERT_LT(stream.size(), static_cast<size_t>(tp.serial.capacity()));
  tp.line.send(stream);
  tp.keyboard.type("ab");
  std::string capturedWhenSent;
  size_t takenWhenSent = 0;
  tp.line.onWrite = [&](std::string_view bytes) {
    if (bytes != "b") return;
    capturedWhenSent = tp.dir.read("cap.txt");
    takenWhenSent =
        stream.size() - static_cast<size_t>(tp.serial.capacity() - tp.serial.freeSpace());
  };
  tp.resume();
  EXPECT_EQ(tp.line.received(), "ab");
  // "b" went out between two reads, with everything read so far in the file.
  ASSERT_GT(takenWhenSent, 0u);
  ASSERT_LT(takenWhenSent, stream.size());
  EXPECT_EQ(capturedWhenSent, stream.substr(0, takenWhenSent));
  EXPECT_EQ(tp.dir.read("cap.txt"), stream);
}

TEST(TerminalLoop, AFailureInTheMiddleOfAStreamLosesNoCapturedByte) {
  TestPlatform tp;
  tp.startTerminal();
  startCapture(tp, "cap.txt");
  const std::string stream = numberedLines(200);
  tp.line.send(stream);
  // Five reads go through, the sixth fails with an I/O error of the port.
  tp.faults.failAt(site::kReadReceived, fail::kDeviceIoError, 1, 5);
  tp.resume();
  // The recovery went on at the top of the loop, which read the rest.
  EXPECT_GE(tp.faults.visits(site::kReadReceived), 7);
  EXPECT_TRUE(tp.state.modes.captureOn);
  EXPECT_EQ(tp.dir.read("cap.txt"), stream);
}

TEST(TerminalLoop, MarginAlarmBeepsOnceAtTheMargin) {
  for (int margin : {0, 5}) {
    SCOPED_TRACE(margin);
    TestPlatform tp;
    tp.startTerminal();
    tp.state.settings.marginWidth = margin;
    tp.keyboard.type("abcdefgh\rabc");
    tp.resume();
    EXPECT_EQ(tp.console.beeps(), margin == 0 ? 0 : 1);
    EXPECT_EQ(tp.state.modes.typedColumn, margin == 0 ? 0 : 3);
  }
}

TEST(TerminalLoop, IdleTerminalSleepsInsteadOfSpinning) {
  TestPlatform tp;
  tp.startTerminal();
  tp.line.at(5000).send("late");
  tp.resume();
  EXPECT_EQ(tp.row(2), "late");
  EXPECT_LE(tp.waiter.waits(), 4);
  EXPECT_GE(tp.clock.nowMs(), 5000);
}

TEST(TerminalLoop, AByteOnAQuietLineCostsNoEmptyReadAndAKeyOneBeforeTheWait) {
  // What comes after a few bytes is for the wait's poll to tell: a read of the line
  // that finds it empty costs a system call between the byte's drawing and the wait.
  // After a key the line is read once, as between the keys of a paste.
  TestPlatform tp;
  tp.startTerminal();
  tp.line.at(1000).send("A");
  tp.keyboard.at(2000).type("k");
  tp.resume();
  EXPECT_EQ(tp.row(2), "A");
  EXPECT_EQ(tp.line.received(), "k");
  const std::vector<int>& takes = tp.waiter.takesAtWaits();
  ASSERT_GE(takes.size(), 3u);
  const size_t last = takes.size() - 1;
  // The wait before the byte, the one after it, the one after the key.
  EXPECT_EQ(takes[last - 1] - takes[last - 2], 1) << "the byte's read alone";
  EXPECT_EQ(takes[last] - takes[last - 1], 1) << "one empty read after the key";
}

}  // namespace
}  // namespace meridox::test
