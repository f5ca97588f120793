// The ZMODEM receiver against a sender played by the test on the fake line: it answers
// the receiver's headers as they are written, at the line's virtual time.
#include "transfer/zmodem_receive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scan_codes.h"
#include "support/test_platform.h"
#include "transfer/received_names.h"
#include "transfer/xmodem_line.h"
#include "transfer/xmodem_receive.h"
#include "transfer/zmodem_frame.h"
#include "xmodem_peers.h"
#include "zmodem_scripted_sender.h"

namespace meridox::test {
namespace {

using namespace std::string_literals;

// The line open, files received into the logged drive.
void readyToReceive(TestPlatform& p) {
  p.serial.open("COM1:9600,N,8,1,CS,DS", Site{1});
  p.state.transfer.receiveFileName = "B:";
}

class ZmodemReceiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    readyToReceive(p);
    p.state.modes.captureOn = true;
    p.state.modes.receiveMode = ReceiveMode::Zmodem;
  }
  bool shows(const std::string& text) { return p.screenText().find(text) != std::string::npos; }
  TestPlatform p;
};

TEST_F(ZmodemReceiveTest, AFileArrivesUnderItsNameAndReplacesTheOldOne) {
  p.dir.write("DATA.BIN", "old");
  ScriptedSender sender(p, "data.bin", patterned(3000));
  EXPECT_EQ(runZmodemReceiver(p.ctx()), ZmodemEnd::Completed);
  EXPECT_EQ(p.dir.read("DATA.BIN"), patterned(3000));
  EXPECT_FALSE(p.dir.exists("DATA.$$$"));
  EXPECT_TRUE(shows("Receiving B:DATA.BIN, 3000 bytes")) << p.screenText();
  EXPECT_TRUE(shows("***End of File - verified"));
  EXPECT_TRUE(shows("***Transfer Complete"));
  ASSERT_FALSE(sender.answers.empty());
  EXPECT_EQ(sender.answers.front().type, ZType::RInit);
  EXPECT_EQ(sender.answers.back().type, ZType::Fin);
}

// The receiver's ZFIN damaged on the way: the sender's ZFIN comes again and is
// answered again, so that the sender, too, ends at once with its "OO".
TEST_F(ZmodemReceiveTest, AZfinThatComesAgainIsAnsweredAgain) {
  ScriptedSender sender(p, "data.bin", patterned(300));
  sender.finsLost = 2;
  EXPECT_EQ(runZmodemReceiver(p.ctx()), ZmodemEnd::Completed);
  EXPECT_EQ(p.dir.read("DATA.BIN"), patterned(300));
  int fins = 0;
  for (const ZHeader& h : sender.answers) fins += h.type == ZType::Fin;
  EXPECT_EQ(fins, 3);
  EXPECT_EQ(sender.finsLost, 0);
  EXPECT_TRUE(shows("***Transfer Complete")) << p.screenText();
}

// What the sender's host prints once the sender has ended comes with its "OO", or in
// place of it from a sender that sends none: it is kept for the terminal, every byte,
// and the "OO" and the ZFINs are not.
TEST(ZmodemReceiveEnd, WhatFollowsTheSendersEndIsKeptForTheTerminal) {
  const struct Case {
    const char* name;
    std::string overAndOut;
    int finsLost;
    std::string after;
  } cases[] = {
      {"the OO alone", "OO", 0, ""},
      {"a prompt with the OO", "OO$ ", 0, "$ "},
      {"a prompt after a ZFIN again", "OO\r\nuser@host:~$ ", 1, "\r\nuser@host:~$ "},
      {"no OO", "$ ", 0, "$ "},
      {"no OO, stars and an O", "** O *\x18x *", 0, "** O *\x18x *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform p;
    readyToReceive(p);
    ScriptedSender sender(p, "data.bin", patterned(300));
    sender.overAndOut = c.overAndOut;
    sender.finsLost = c.finsLost;
    const ZmodemReceipt receipt = receiveZmodemFiles(p.ctx());
    EXPECT_EQ(receipt.end, ZmodemEnd::Completed);
    EXPECT_EQ(receipt.after, c.after);
    EXPECT_EQ(p.dir.read("DATA.BIN"), patterned(300));
  }
}

TEST_F(ZmodemReceiveTest, ABadCrcIsAnsweredWithZrposAndTheDataComesAgain) {
  ScriptedSender sender(p, "data.bin", patterned(3000));
  sender.damaged = 2;
  EXPECT_EQ(runZmodemReceiver(p.ctx()), ZmodemEnd::Completed);
  EXPECT_EQ(p.dir.read("DATA.BIN"), patterned(3000));
  EXPECT_TRUE(shows("**CRC Error at 512 - Repositioning")) << p.screenText();
  // At once, not after a quiet wait.
  EXPECT_FALSE(shows("***Timeout"));
  EXPECT_LT(p.clock.nowMs(), 5000);
  std::vector<uint32_t> positions;
  for (const ZHeader& h : sender.answers)
    if (h.type == ZType::RPos) positions.push_back(h.position());
  EXPECT_EQ(positions, (std::vector<uint32_t>{0, 512}));
}

TEST_F(ZmodemReceiveTest, ADirectoryPartIsDropped) {
  ScriptedSender sender(p, "/etc/../home/user/notes.txt", "hello");
  EXPECT_EQ(runZmodemReceiver(p.ctx()), ZmodemEnd::Completed);
  EXPECT_EQ(p.dir.read("NOTES.TXT"), "hello");
}

TEST_F(ZmodemReceiveTest, ARefusedNameIsToldAndSkipped) {
  for (const std::string& name : {".."s,
                                  "a\x01"
                                  "b"s,
                                  "c:x"s, "*.*"s, "dir/"s}) {
    TestPlatform fresh;
    readyToReceive(fresh);
    ScriptedSender sender(fresh, name, "data");
    EXPECT_EQ(runZmodemReceiver(fresh.ctx()), ZmodemEnd::Completed) << name;
    const std::string screen = fresh.screenText();
    EXPECT_NE(screen.find("***Name Refused, File Skipped: " + shownName(name)), std::string::npos)
        << screen;
    bool skipped = false;
    for (const ZHeader& h : sender.answers) skipped = skipped || h.type == ZType::Skip;
    EXPECT_TRUE(skipped) << name;
  }
}

TEST_F(ZmodemReceiveTest, TheProgramsOwnFilesAreNotReplaced) {
  p.dir.write("meridox.key", "mine");
  ScriptedSender sender(p, "MERIDOX.KEY", "theirs");
  EXPECT_EQ(runZmodemReceiver(p.ctx()), ZmodemEnd::Completed);
  EXPECT_TRUE(shows("***Name Refused, File Skipped: MERIDOX.KEY")) << p.screenText();
  EXPECT_EQ(p.dir.read("meridox.key"), "mine");
  EXPECT_FALSE(p.dir.exists("MERIDOX.$$$"));
}

TEST_F(ZmodemReceiveTest, FiveCansEndItAndTheSideFileKeepsWhatCame) {
  ScriptedSender sender(p, "data.bin", patterned(3000));
  // sz's cancel: ten CANs and ten backspaces, and then its shell's prompt.
  sender.cutAfter = {{4, std::string(10, '\x18') + std::string(10, '\b') + "$ "}};
  const ZmodemReceipt receipt = receiveZmodemFiles(p.ctx());
  EXPECT_EQ(receipt.end, ZmodemEnd::CancelledByTransmitter);
  EXPECT_EQ(receipt.after, "$ ");
  EXPECT_TRUE(shows("***Cancelled by Transmitter"));
  EXPECT_FALSE(p.dir.exists("DATA.BIN"));
  EXPECT_EQ(p.dir.read("DATA.$$$"), patterned(4 * kPiece));
}

TEST_F(ZmodemReceiveTest, AResumedReceiptAsksForTheRestOnly) {
  p.dir.write("DATA.$$$", patterned(1000));
  ScriptedSender sender(p, "data.bin", patterned(3000));
  EXPECT_EQ(runZmodemReceiver(p.ctx()), ZmodemEnd::Completed);
  EXPECT_EQ(p.dir.read("DATA.BIN"), patterned(3000));
  EXPECT_TRUE(shows("Resuming at 1000 bytes"));
  for (const ZHeader& h : sender.answers)
    if (h.type == ZType::RPos) {
      EXPECT_EQ(h.position(), 1000u);
    }
}

TEST_F(ZmodemReceiveTest, ASideFileLongerThanTheFileOfferedIsNotResumed) {
  p.dir.write("DATA.$$$", patterned(5000));
  ScriptedSender sender(p, "data.bin", patterned(3000));
  EXPECT_EQ(runZmodemReceiver(p.ctx()), ZmodemEnd::Completed);
  EXPECT_EQ(p.dir.read("DATA.BIN"), patterned(3000));
  EXPECT_FALSE(shows("Resuming"));
}

TEST_F(ZmodemReceiveTest, AltRCancelsWithTheCancelRun) {
  ScriptedSender sender(p, "data.bin", patterned(3000));
  sender.cutAfter = {{4, ""}};  // the sender stalls
  p.keyboard.at(2000).press(scan::kAltR);
  EXPECT_EQ(runZmodemReceiver(p.ctx()), ZmodemEnd::CancelledByReceiver);
  EXPECT_TRUE(shows("***Cancelled by Receiver"));
  EXPECT_NE(p.line.received().find(kCancelRun), std::string::npos);
  EXPECT_LT(p.clock.nowMs(), 5000);
}

// What the sender had on the way when Alt-R cancelled is ZMODEM and is dropped; what
// follows its last whole frame (the shell's prompt once sz has ended) is the remote's
// own text, kept for the terminal.
TEST(ZmodemReceiveCancel, WhatFollowsTheSendersLastFrameIsKeptForTheTerminal) {
  const std::string prompt = "\r\nuser@host:~$ ";
  const std::string data = encodeSubpacket(patterned(kPiece), ZEnd::CrcG, true) +
                           encodeSubpacket(patterned(kPiece), ZEnd::CrcG, true);
  const struct Case {
    const char* name;
    std::string inFlight;
    std::string after;
  } cases[] = {
      {"subpackets, then the prompt", data + prompt, prompt},
      {"the end of the data and a hex header",
       data + encodeSubpacket("x", ZEnd::CrcE, true) + encodeHexHeader(ZType::Eof, {}) + "$ ",
       "$ "},
      {"the sender's own cancel run", data + std::string(10, '\x18') + std::string(10, '\b') + "$ ",
       "$ "},
      {"nothing on the way", prompt, prompt},
      {"no subpacket's end, only text", "no ZMODEM here " + std::string(9000, 'x'),
       "no ZMODEM here " + std::string(9000, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform p;
    readyToReceive(p);
    ScriptedSender sender(p, "data.bin", patterned(3000));
    sender.cutAfter = {{4, ""}};  // the sender stalls
    sender.inFlight = {{5, c.inFlight}};
    p.keyboard.at(2000).press(scan::kAltR);
    const ZmodemReceipt receipt = receiveZmodemFiles(p.ctx());
    EXPECT_EQ(receipt.end, ZmodemEnd::CancelledByReceiver);
    EXPECT_EQ(receipt.after, c.after);
    EXPECT_TRUE(sender.inFlight.empty());
    // A quiet moment after the last byte, not the longest wait.
    EXPECT_LT(p.clock.nowMs(), 3500);
  }
}

// A sender that goes on sending after the cancel run gets it again each second, three
// runs in all; the wait ends a quiet moment after its last frame.
TEST_F(ZmodemReceiveTest, ASenderThatGoesOnGetsTheCancelRunAgain) {
  ScriptedSender sender(p, "data.bin", patterned(3000));
  sender.cutAfter = {{4, ""}};
  p.keyboard.at(2000).press(scan::kAltR);
  for (int64_t ms = 100; ms <= 2800; ms += 300)
    sender.inFlight.emplace_back(ms, encodeSubpacket(patterned(kPiece), ZEnd::CrcG, true));
  sender.inFlight.emplace_back(2900, "$ ");
  const ZmodemReceipt receipt = receiveZmodemFiles(p.ctx());
  EXPECT_EQ(receipt.end, ZmodemEnd::CancelledByReceiver);
  EXPECT_EQ(receipt.after, "$ ");
  EXPECT_EQ(timesIn(p.line.received(), kCancelRun), 3);
  EXPECT_GT(p.clock.nowMs(), 4900);
  EXPECT_LT(p.clock.nowMs(), 6000);
}

TEST_F(ZmodemReceiveTest, ASilentSenderIsAskedTenTimesThenCancelled) {
  EXPECT_EQ(runZmodemReceiver(p.ctx()), ZmodemEnd::CancelledByReceiver);
  ZmodemDecoder decoder;
  std::string_view rest = p.line.received();
  int rinits = 0;
  while (!rest.empty()) {
    rest.remove_prefix(decoder.feed(rest));
    if (std::optional<ZEvent> e = decoder.take())
      rinits += e->kind == ZEvent::Kind::Header && e->header.type == ZType::RInit;
  }
  EXPECT_EQ(rinits, 10);
  EXPECT_GE(p.clock.nowMs(), 100000);
  EXPECT_LT(p.clock.nowMs(), 115000);
}

struct NameCase {
  std::string offered;
  std::optional<std::string> safe;
};

TEST(ReceivedNames, SafeNames) {
  const std::vector<NameCase> cases = {
      {"notes.txt", "NOTES.TXT"},
      {"a/b/c.dat", "C.DAT"},
      {"..\\..\\x.y", "X.Y"},
      {"..", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
      {"dir/", std::nullopt},
      {"a\tb", std::nullopt},
      {"a\x7f", std::nullopt},
      {"c:x", std::nullopt},
      {"a?b", std::nullopt},
      {"a|b", std::nullopt},
      {std::string(256, 'a'), std::nullopt},
  };
  for (const NameCase& c : cases) EXPECT_EQ(safeReceivedName(c.offered), c.safe) << c.offered;
  EXPECT_EQ(sideFileName("B:NOTES.TXT"), "B:NOTES.$$$");
  EXPECT_EQ(sideFileName("B:A.$$$"), "B:A.$$%");
  EXPECT_EQ(sideFileName("B:README"), "B:README.$$$");
}

}  // namespace
}  // namespace meridox::test

namespace meridox::test {
namespace {

// Alt-R with "=zm" at the prompt starts the receipt; the name comes from the sender.
TEST(ZmodemReceiveCommand, TheZSuffixAtTheReceivePromptStartsAReceipt) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.settings.lineDataBits = "8";
  tp.state.modes.messagesOn = true;
  ScriptedSender sender(tp, "data.bin", patterned(2000));
  tp.keyboard.press(scan::kAltR).type("=zm\r");
  tp.resume();
  EXPECT_EQ(tp.dir.read("DATA.BIN"), patterned(2000));
  const std::string screen = tp.screenText();
  EXPECT_NE(screen.find("===RECEIVE FILE WITH ZMODEM==="), std::string::npos) << screen;
  EXPECT_NE(screen.find("===RECEIPT OF FILE B:DATA.BIN TERMINATED==="), std::string::npos)
      << screen;
  EXPECT_FALSE(tp.state.modes.captureOn);
  // No "ready" notice before the receipt (the sender would take it for noise), the
  // "received" notice after it.
  const std::string& sent = tp.line.received();
  EXPECT_EQ(sent.find("===READY TO RECEIVE==="), std::string::npos);
  EXPECT_NE(sent.find("===FILE RECEIVED==="), std::string::npos);
}

TEST(ZmodemReceiveCommand, SevenDataBitsAreRefused) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.settings.lineDataBits = "7";
  tp.keyboard.press(scan::kAltR).type("=zm\r");
  tp.resume();
  EXPECT_NE(tp.screenText().find("*** You must communicate at 8 DATA BITS"), std::string::npos);
  EXPECT_EQ(tp.screenText().find("===RECEIVE FILE WITH ZMODEM==="), std::string::npos);
}

}  // namespace
}  // namespace meridox::test
