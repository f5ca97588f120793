// Transmitting a file from a real file in the temporary directory over the fake line,
// whose far end the tests play.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/constants.h"
#include "core/sites.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

const std::string kHelpLine =
    " ^PrtSc=prnt  Alt- T=tran R=recv V=view D=dial E=echo M=mesg X=exit <Home>=Help";

std::string allByteValues() {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

// A terminal at 8 data bits with file F holding the bytes, and Alt-T typed with the
// name and the suffix. The line is a slow one, as a serial line is: the records go
// out one write each.
void startSending(TestPlatform& tp, const std::string& bytes, const std::string& suffix = "") {
  tp.startTerminal();
  tp.line.setSlow();
  tp.state.settings.lineDataBits = "8";
  tp.dir.write("F", bytes);
  tp.keyboard.press(scan::kAltT).type("f" + suffix + "\r");
}

// Sets or clears the immutable flag of a file; false where that cannot be done.
bool setImmutable(const std::filesystem::path& path, bool on) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

// Lines of text making up `records` 128-byte records.
std::string textRecords(int records) {
  std::string text;
  for (int i = 0; text.size() < static_cast<size_t>(records) * 128; ++i)
    text += "line " + std::to_string(i) + "\r\n";
  text.resize(static_cast<size_t>(records) * 128);
  return text;
}

TEST(Transmit, WhatGoesOutOfTextAndBinaryFiles) {
  std::string marked = textRecords(1) +
                       "ab\x1a"
                       "cd" +
                       std::string(123, 'x') +
                       "ef\x1a"
                       "gh";
  std::string all = allByteValues();
  struct Case {
    const char* what;
    std::string file;
    const char* suffix;
    std::string sent;
  };
  for (const Case& c : {
           Case{"empty", "", "", ""},
           Case{"one short record", "hi\r\n", "", "hi\r\n"},
           Case{"exactly two records", textRecords(2), "", textRecords(2)},
           Case{"a mark in the last record stops it", marked, "",
                marked.substr(0, marked.size() - 3)},
           Case{"a mark in an earlier record goes out", "ab\x1a" + textRecords(1), "",
                "ab\x1a" + textRecords(1)},
           Case{"binary sends every byte",
                all + all +
                    "\x1a"
                    "end",
                "=b",
                all + all +
                    "\x1a"
                    "end"},
           Case{"empty binary", "", "=b", ""},
       }) {
    SCOPED_TRACE(c.what);
    TestPlatform tp;
    startSending(tp, c.file, c.suffix);
    tp.resume();
    EXPECT_EQ(tp.line.received(), c.sent);
    EXPECT_FALSE(tp.state.modes.transmitting);
    EXPECT_EQ(tp.state.channels.transmit, nullptr);
    EXPECT_NE(tp.screenText().find("===END OF FILE B:F==="), std::string::npos);
    EXPECT_EQ(tp.row(25), kHelpLine);
  }
}

TEST(Transmit, TextIsShownWithoutLineFeedsBinaryIsNot) {
  TestPlatform tp;
  startSending(tp, textRecords(1) + "last\r\n");
  tp.resume();
  EXPECT_EQ(tp.row(3), "===TRANSMIT A FILE===");
  EXPECT_EQ(tp.row(5), std::string(21, '='));
  EXPECT_EQ(tp.row(6), "line 0");
  EXPECT_EQ(tp.row(6 + 13), "line 13");

  TestPlatform binary;
  startSending(binary, textRecords(2), "=b");
  binary.resume();
  EXPECT_EQ(binary.row(6), "(sending file as binary...)");
  EXPECT_EQ(binary.row(7), "");
  EXPECT_EQ(binary.row(8), "===END OF FILE B:F===");
}

TEST(Transmit, NoticesGoToTheRemoteOnlyWhenMessagesAreOn) {
  TestPlatform tp;
  startSending(tp, "data");
  tp.state.modes.messagesOn = true;
  tp.resume();
  EXPECT_EQ(tp.line.received(), "\r0 '===START OF FILE===\a\rdata65529 '===END OF FILE===\a\r");

  TestPlatform stopped;
  startSending(stopped, textRecords(3));
  stopped.state.modes.messagesOn = true;
  stopped.keyboard.press(scan::kPgUp);
  stopped.resume();
  EXPECT_EQ(stopped.line.received(), "\r0 '===START OF FILE===\a\r" + textRecords(1) +
                                         "\r===TRANSMISSION OF FILE  TERMINATED===    \a\r");
}

TEST(Transmit, TheTransmitKeyDuringATransmissionTerminatesIt) {
  for (int key : {scan::kAltT, scan::kPgUp}) {
    SCOPED_TRACE(key);
    TestPlatform tp;
    startSending(tp, textRecords(3));
    tp.keyboard.press(key);
    tp.resume();
    EXPECT_EQ(tp.line.received(), textRecords(1));
    EXPECT_FALSE(tp.state.modes.transmitting);
    EXPECT_NE(tp.screenText().find("===TRANSMISSION OF FILE B:F TERMINATED==="), std::string::npos);
    EXPECT_EQ(tp.screenText().find("===END OF FILE"), std::string::npos);
    EXPECT_EQ(tp.state.channels.transmit, nullptr);
  }
}

TEST(Transmit, ACommandKeyPausesTheTransmissionAndTheLoopResumesIt) {
  TestPlatform tp;
  startSending(tp, textRecords(8) + "end", "=b");
  tp.keyboard.type("typed").press(scan::kAltE);
  tp.resume();
  // The ordinary keys were dropped; the echo toggle ran between two records.
  EXPECT_EQ(tp.line.received(), textRecords(8) + "end");
  EXPECT_TRUE(tp.state.modes.echoOn);
  std::string screen = tp.screenText();
  size_t echo = screen.find("===ECHO ON===");
  ASSERT_NE(echo, std::string::npos);
  EXPECT_NE(screen.find("===END OF FILE B:F===", echo), std::string::npos);
}

TEST(Transmit, AKeyThatSendsTextDuringATransmissionSendsItBetweenTwoRecords) {
  for (int key : {scan::kF1, scan::kAlt1, scan::kLeft}) {
    SCOPED_TRACE(key);
    TestPlatform tp;
    startSending(tp, textRecords(8) + "end", "=b");
    tp.state.keys.function[1] = "<F1>";
    tp.state.keys.temporary[1] = "<Alt-1>";
    const std::string text = key == scan::kF1 ? "<F1>" : key == scan::kAlt1 ? "<Alt-1>" : "\x1d";
    tp.keyboard.press(key);
    tp.resume();
    std::string received = tp.line.received();
    size_t at = received.find(text);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(at % 128, 0u);
    EXPECT_EQ(received.erase(at, text.size()), textRecords(8) + "end");
    EXPECT_NE(tp.screenText().find("===END OF FILE B:F==="), std::string::npos);
  }
}

TEST(Transmit, TheStatusMessageComesBackWhenTheTransmissionGoesOnAfterACommand) {
  // A command that redraws line 25 (the screen dump) runs between two records; the
  // figure written before the next record belongs after the transmission's label, not
  // over the help line or the temporary-key line.
  for (bool temporaryKey : {false, true}) {
    SCOPED_TRACE(temporaryKey);
    TestPlatform tp;
    startSending(tp, textRecords(8) + "end", "=b");
    if (temporaryKey) tp.state.keys.temporary[1] = "hello";
    tp.keyboard.press(scan::kAltS);
    int writes = 0;
    tp.line.onWrite = [&](std::string_view) {
      if (++writes == 3) tp.line.send("\x13");
    };
    tp.resume();
    ASSERT_TRUE(tp.state.modes.transmitting);
    EXPECT_TRUE(tp.dir.exists("SCRNDUMP.MDX"));
    std::string status = "\x10 Transmitting B:F=B (ALT-T to terminate)   min. remain:";
    EXPECT_EQ(tp.row(25).substr(0, status.size()), status);
    EXPECT_EQ(tp.row(25).substr(73), "  0.4");
  }
}

TEST(Transmit, PrintoutTurnedOnMeanwhileNeitherClosesTheFileNorPrintsIt) {
  TestPlatform tp;
  startSending(tp, textRecords(3), "=b");
  tp.keyboard.press(scan::kCtrlPrtSc);
  tp.resume();
  EXPECT_EQ(tp.line.received(), textRecords(3));
  EXPECT_TRUE(tp.state.modes.printoutOn);
  EXPECT_NE(tp.state.channels.printer, nullptr);
  EXPECT_EQ(tp.dir.read("printer.prn"), "");
}

TEST(Transmit, XoffHoldsTheTransmissionUntilXonOrAltO) {
  struct Case {
    const char* what;
    std::string fromRemote;
    bool held;
  };
  for (const Case& c : {
           Case{"XOFF holds", "\x13", true},
           Case{"XOFF then XON in one read releases", "\x13\x11", false},
           Case{"XON then XOFF in one read holds", "\x11\x13", true},
           Case{"other bytes do nothing", "abc", false},
       }) {
    SCOPED_TRACE(c.what);
    TestPlatform tp;
    startSending(tp, textRecords(3), "=b");
    tp.line.send(c.fromRemote);
    tp.resume();
    EXPECT_EQ(tp.line.received(), c.held ? textRecords(1) : textRecords(3));
    EXPECT_EQ(tp.state.modes.transmitting, c.held);
    EXPECT_EQ(tp.screenText().find("<<XOFF>>") != std::string::npos, c.held);
    EXPECT_EQ(tp.screenText().find("abc"), std::string::npos);  // not shown
  }

  // Held: XON from the remote, or Alt-O, lets it go on; other keys are dropped.
  for (bool byAltO : {false, true}) {
    SCOPED_TRACE(byAltO);
    TestPlatform tp;
    startSending(tp, textRecords(3), "=b");
    tp.line.send("\x13");
    tp.keyboard.at(1000).press(scan::kAltT).type("x");
    if (byAltO) {
      tp.keyboard.press(scan::kAltO);
    } else {
      tp.line.at(2000).send("\x11");
    }
    tp.resume();
    EXPECT_EQ(tp.line.received(), textRecords(3));
    EXPECT_NE(tp.screenText().find("===END OF FILE B:F==="), std::string::npos);
  }
}

TEST(Transmit, OnAnIdleLineRecordsGoOutSeveralAtATimeAndXoffStillHolds) {
  TestPlatform tp;
  const std::string file = textRecords(40) + "end";
  tp.startTerminal();
  tp.state.settings.lineDataBits = "8";
  tp.dir.write("F", file);
  tp.keyboard.press(scan::kAltT).type("f=b\r");
  std::vector<size_t> writes;
  std::vector<int64_t> writtenAtMs;
  tp.line.onWrite = [&](std::string_view bytes) {
    writes.push_back(bytes.size());
    writtenAtMs.push_back(tp.clock.nowMs());
  };
  tp.line.send("\x13").at(1000).send("\x11");
  tp.resume();
  EXPECT_EQ(tp.line.received(), file);
  EXPECT_LT(writes.size(), 40u);
  EXPECT_GT(writes.front(), 128u);
  EXPECT_EQ(writes.front() % 128, 0u);
  // Held after the first write until the XON came.
  ASSERT_GE(writtenAtMs.size(), 2u);
  EXPECT_GE(writtenAtMs[1], 1000);
  EXPECT_NE(tp.screenText().find("<<XOFF>>"), std::string::npos);
}

// Row 25 from column 74 while the transmission is held by XOFF after its first record.
std::string figureAfterFirstRecord(TestPlatform& tp) {
  tp.line.send("\x13");
  tp.resume();
  EXPECT_TRUE(tp.state.modes.transmitting);
  return tp.row(25).substr(73);
}

TEST(Transmit, TheProgressFigureFollowsTheLabelOfTheMode) {
  struct Case {
    const char* what;
    int64_t length;
    const char* suffix;
    const char* speed;
    const char* spec;
    const char* label;
    const char* figure;
  };
  for (const Case& c : {
           Case{"text at 300 bps", 1280, "", "300", "B:F", "   min. remain:", "  0.6"},
           Case{"binary at 300 bps", 128 * 1000, "=b", "300", "B:F=B", "   min. remain:", " 71.0"},
           Case{"5 GiB at 9600 bps", int64_t{5} << 30, "=b", "9600", "B:F=B",
                "   min. remain:", "93207"},
           Case{"no line speed", 1280, "", "", "B:F", "   min. remain:", " --.-"},
           Case{"a line speed of 0", 1280, "", "0", "B:F", "   min. remain:", " --.-"},
           Case{"paced", 1280, "=p", "300", "B:F=P", "  percent remain:", ".90"},
       }) {
    SCOPED_TRACE(c.what);
    TestPlatform tp;
    startSending(tp, "", c.suffix);
    ASSERT_EQ(::truncate((tp.dir.path() / "F").c_str(), c.length), 0);
    tp.state.settings.lineSpeed = c.speed;
    std::string figure = figureAfterFirstRecord(tp);
    EXPECT_EQ(figure.substr(0, std::string(c.figure).size()), c.figure);
    std::string status = std::string(" Transmitting ") + c.spec + " (ALT-T to terminate)" + c.label;
    EXPECT_EQ(tp.row(25).substr(1, status.size()), status);
  }
}

TEST(Transmit, AFileThatVanishesMeanwhileIsSentWhole) {
  // The file being sent keeps its open handle: deleted from its directory after the
  // first record, it still goes out whole, and ends with the end texts.
  TestPlatform tp;
  const std::string file = textRecords(40) + "end";
  startSending(tp, file, "=b");
  tp.line.onWrite = [&](std::string_view) { std::filesystem::remove(tp.dir.path() / "F"); };
  tp.resume();
  EXPECT_FALSE(tp.dir.exists("F"));
  EXPECT_EQ(tp.line.received(), file);
  EXPECT_NE(tp.screenText().find("===END OF FILE B:F==="), std::string::npos);
}

TEST(Transmit, AFileThatCannotBeWrittenCanBeSent) {
  TestPlatform tp;
  const std::string file = textRecords(3) + "end";
  std::filesystem::path path = tp.dir.path() / "F";
  startSending(tp, file, "=b");
  // Read-only for a user; for root also immutable, where the file system allows it.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  bool immutable = setImmutable(path, true);
  int writable = ::open(path.c_str(), O_RDWR);
  if (writable >= 0) ::close(writable);
  if (writable >= 0) GTEST_SKIP() << "no way here to make a file that cannot be written";
  tp.resume();
  if (immutable) setImmutable(path, false);
  EXPECT_EQ(tp.line.received(), file);
  EXPECT_NE(tp.screenText().find("===END OF FILE B:F==="), std::string::npos);
}

TEST(Transmit, AHundredMebibyteBinaryFileArrivesWhole) {
  // Past 2^15 records and 2^24 bytes, where 16-bit counts and single floats fail. The
  // file is made of 4 KiB blocks that each name their number, so that a block left
  // out, sent twice or out of place is seen; the far end checks what comes as it comes.
  constexpr int64_t kSize = (int64_t{100} << 20) + 77;  // no single float holds it
  constexpr size_t kBlock = 4096;
  auto byteAt = [](int64_t offset) {
    int64_t block = offset / static_cast<int64_t>(kBlock);
    return static_cast<char>((offset % 4 == 0 ? block : block >> (8 * (offset % 4))) ^ offset);
  };
  TestPlatform tp;
  tp.startTerminal();
  tp.state.settings.lineDataBits = "8";
  {
    std::ofstream out(tp.dir.path() / "BIG.BIN", std::ios::binary);
    std::string block(kBlock, '\0');
    for (int64_t at = 0; at < kSize; at += kBlock) {
      size_t size = static_cast<size_t>(std::min<int64_t>(kBlock, kSize - at));
      for (size_t i = 0; i < size; ++i) block[i] = byteAt(at + static_cast<int64_t>(i));
      out.write(block.data(), static_cast<std::streamsize>(size));
    }
  }
  int64_t arrived = 0;
  int64_t firstWrong = -1;
  tp.line.onWrite = [&](std::string_view bytes) {
    for (char c : bytes) {
      if (firstWrong < 0 && c != byteAt(arrived)) firstWrong = arrived;
      ++arrived;
    }
    tp.line.clearReceived();
  };
  tp.keyboard.press(scan::kAltT).type("big.bin=b\r");
  tp.resume();
  EXPECT_EQ(arrived, kSize);
  EXPECT_EQ(firstWrong, -1);
  EXPECT_NE(tp.screenText().find("===END OF FILE B:BIG.BIN==="), std::string::npos);
}

TEST(Transmit, AFileThatShrinksMeanwhileEndsInTheTerminationTexts) {
  TestPlatform tp;
  const std::string file = textRecords(400);
  startSending(tp, file, "=b");
  tp.line.onWrite = [&](std::string_view) {
    std::filesystem::resize_file(tp.dir.path() / "F", 200);
  };
  tp.resume();
  // What was read before the file shrank goes out, whole records of it; then the
  // transmission ends, with no zero bytes sent for what is gone.
  const std::string& sent = tp.line.received();
  EXPECT_EQ(sent.size() % 128, 0u);
  EXPECT_LT(sent.size(), file.size());
  EXPECT_EQ(sent, file.substr(0, sent.size()));
  EXPECT_NE(tp.screenText().find("===TRANSMISSION OF FILE B:F TERMINATED==="), std::string::npos);
  EXPECT_EQ(tp.screenText().find("===END OF FILE"), std::string::npos);
}

TEST(Transmit, ALineThatTimesOutOrFailsEndsInTheTerminationTexts) {
  struct Case {
    int16_t number;
    const char* message;
  };
  for (const Case& c : {Case{fail::kDeviceTimeout, "<<TIMEOUT>><<CHECK MODEM>>"},
                        Case{fail::kDeviceIoError, "<<>>"}}) {
    SCOPED_TRACE(c.number);
    TestPlatform tp;
    startSending(tp, textRecords(4), "=b");
    tp.faults.failAt(site::kTransmitSend, c.number, 1, 1);
    tp.resume();
    EXPECT_EQ(tp.line.received(), textRecords(1));
    std::string screen = tp.screenText();
    size_t message = screen.find(c.message);
    ASSERT_NE(message, std::string::npos);
    EXPECT_NE(screen.find("===TRANSMISSION OF FILE B:F TERMINATED===", message), std::string::npos);
    EXPECT_EQ(screen.find("===END OF FILE"), std::string::npos);
    EXPECT_FALSE(tp.state.modes.transmitting);
  }
}

TEST(Transmit, AFileThatCannotBeReadEndsTheTransmissionOrGoesOnWithTheRecordInHand) {
  // The file is read 16 records at a time; the second read fails. An input/output
  // error ends the transmission with its termination texts; a disk that is not ready
  // restarts the program warm, and the transmission then goes on with the record whose
  // read failed. Either way no record is left out while "===END OF FILE" is shown.
  struct Case {
    int16_t number;
    const char* message;
    bool ended;
  };
  const std::string file = textRecords(40) + "end";
  for (const Case& c : {Case{fail::kDeviceIoError, "<<>>", false},
                        Case{fail::kDiskNotReady, "===Proceed ...", true}}) {
    SCOPED_TRACE(c.number);
    TestPlatform tp;
    startSending(tp, file, "=b");
    tp.faults.failAt(site::kTransmitReadRecord, c.number, 1, 1);
    if (c.ended) tp.keyboard.at(1000).type("k");  // "Correct and hit any key to resume.."
    tp.resume();
    std::string screen = tp.screenText();
    size_t message = screen.find(c.message);
    ASSERT_NE(message, std::string::npos);
    const std::string& sent = tp.line.received();
    EXPECT_EQ(sent.size(), c.ended ? file.size() : 16 * 128);
    EXPECT_TRUE(sent == file.substr(0, sent.size()));
    EXPECT_EQ(screen.find("===END OF FILE B:F===", message) != std::string::npos, c.ended);
    EXPECT_EQ(
        screen.find("===TRANSMISSION OF FILE B:F TERMINATED===", message) != std::string::npos,
        !c.ended);
    EXPECT_FALSE(tp.state.modes.transmitting);
  }
}

// The far end answers each line the program sends with its reply; the parts of a
// reply between "|" arrive 10 ms apart.
void answerEachLine(TestPlatform& tp, std::vector<std::string> replies) {
  auto next = std::make_shared<size_t>(0);
  tp.line.onWrite = [&tp, replies, next](std::string_view bytes) {
    for (char c : bytes) {
      if (c != '\r' || *next >= replies.size()) continue;
      const std::string& reply = replies[(*next)++];
      int64_t at = tp.clock.nowMs();
      for (size_t start = 0;;) {
        size_t bar = reply.find('|', start);
        tp.line.at(at += 10).send(reply.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
      }
    }
  };
}

TEST(Transmit, PacedLinesWaitForTheRemotesPrompt) {
  struct Case {
    const char* what;
    std::string file;
    const char* suffix;
    std::vector<std::string> replies;
    std::string sent;
  };
  std::string longEcho(300, 'e');
  std::string twoRecords = textRecords(1) + "last\r\n";
  std::string twoSent;
  for (char c : textRecords(1)) {
    if (c == '\r') twoSent += " \r";
    if (c != '\r' && c != '\n') twoSent += c;
  }
  twoSent += "last\r";
  for (const Case& c : {
           Case{"CR LF lines in the final record", "abc\r\nde\r\n", "=p>", {">", ">"}, "abc\rde\r"},
           Case{"Unix lines", "abc\nde\n", "=p>", {">", ">"}, "abc\rde\r"},
           Case{"a prompt in either case, split over reads",
                "abc\r\nde\r\n",
                "=pok>",
                {"o|K|>", "x|oK>"},
                "abc\rde\r"},
           Case{"a prompt after a long echo",
                "abc\r\nde\r\n",
                "=p>",
                {longEcho + ">", ">"},
                "abc\rde\r"},
           Case{"no prompt yet holds the next line", "abc\r\nde\r\n", "=p>", {"none"}, "abc\r"},
           Case{"an empty prompt waits only for the line", "abc\r\nde\r\n", "=p", {}, "abc\rde\r"},
           Case{"a blank before CR in a full record", twoRecords, "=p>",
                std::vector<std::string>(30, ">"), twoSent},
       }) {
    SCOPED_TRACE(c.what);
    TestPlatform tp;
    startSending(tp, c.file, c.suffix);
    answerEachLine(tp, c.replies);
    tp.resume();
    EXPECT_EQ(tp.line.received(), c.sent);
    // Each line waited until the line had sent it.
    ASSERT_FALSE(tp.line.drains().empty());
    EXPECT_EQ(tp.line.received().substr(0, tp.line.drains()[0]),
              c.sent.substr(0, c.sent.find('\r') + 1));
  }
}

TEST(Transmit, PacedWaitsShowWhatTheRemoteSends) {
  TestPlatform tp;
  startSending(tp, "abc\r\nde\r\n", "=p>");
  answerEachLine(tp, {"\r\nok\b\bOK>", ">"});
  tp.resume();
  EXPECT_EQ(tp.row(6), "abc");
  EXPECT_EQ(tp.row(7), "");
  EXPECT_EQ(tp.row(8), "OK>de");
  EXPECT_NE(tp.screenText().find("===END OF FILE B:F==="), std::string::npos);
}

TEST(Transmit, ABlankEndsAPacedWaitACommandKeyPausesAfterTheLine) {
  TestPlatform tp;
  startSending(tp, "abc\r\nde\r\n", "=p>");
  tp.keyboard.at(100).type(" ");
  tp.resume();
  EXPECT_EQ(tp.line.received(), "abc\rde\r");

  // A command key during a wait runs its command, and the transmission goes on with
  // the next line: in a full record, and in the final one, where the transmit key
  // terminates the transmission. No line of the file is left out.
  const std::string first = "one\r\n" + std::string(123, 'x');
  struct Case {
    const char* what;
    std::string file;
    int key;
    std::string sent;
    bool ended;
  };
  for (const Case& c : {
           Case{"a full record", first + "two\r\n", scan::kAltE,
                "one \r" + first.substr(5) + "two\r", true},
           Case{"the final record", "one\r\ntwo\r\n", scan::kAltE, "one\rtwo\r", true},
           Case{"the transmit key in the final record", "one\r\ntwo\r\n", scan::kAltT, "one\r",
                false},
       }) {
    SCOPED_TRACE(c.what);
    TestPlatform cmd;
    startSending(cmd, c.file, "=p>");
    cmd.keyboard.at(100).press(c.key);
    answerEachLine(cmd, {"", ">"});
    cmd.resume();
    EXPECT_EQ(cmd.line.received(), c.sent);
    EXPECT_FALSE(cmd.state.modes.transmitting);
    EXPECT_EQ(cmd.state.modes.echoOn, c.key == scan::kAltE);
    std::string screen = cmd.screenText();
    EXPECT_EQ(screen.find("===END OF FILE B:F===") != std::string::npos, c.ended);
    EXPECT_EQ(screen.find("===TRANSMISSION OF FILE B:F TERMINATED===") != std::string::npos,
              !c.ended);
  }
}

TEST(Transmit, PacingBySecondsWaitsThatLongAfterTheLineHasGone) {
  TestPlatform tp;
  startSending(tp, "abc\r\nde\r\nf", "=p2");
  std::vector<int64_t> ticksAtWrite;
  tp.line.onWrite = [&](std::string_view) { ticksAtWrite.push_back(tp.clock.elapsedTicks()); };
  tp.line.at(10).send("not shown");
  tp.resume();
  EXPECT_EQ(tp.line.received(), "abc\rde\rf");
  ASSERT_EQ(ticksAtWrite.size(), 3u);
  EXPECT_GE(ticksAtWrite[1] - ticksAtWrite[0], 35);
  EXPECT_LE(ticksAtWrite[1] - ticksAtWrite[0], 36);
  EXPECT_GE(ticksAtWrite[2] - ticksAtWrite[1], 35);
  EXPECT_EQ(tp.screenText().find("not shown"), std::string::npos);
}

}  // namespace
}  // namespace meridox::test
