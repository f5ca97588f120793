// The ZMODEM sender against a receiver played by the test on the fake line: it answers
// the sender's frames as they are written, at the line's virtual time, and keeps the
// data that arrives at the place it expects.
#include "transfer/zmodem_send.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scan_codes.h"
#include "support/test_platform.h"
#include "transfer/transmit_command.h"
#include "transfer/xmodem_line.h"
#include "transfer/zmodem_crc.h"
#include "transfer/zmodem_frame.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

// A receiver of one file: ZRINIT with the flags and buffer size given, ZRPOS `start`
// for the file offered, the data kept where it fits, ZACK for ZCRCQ and ZCRCW, ZRINIT
// after a ZEOF at the end of what it holds, ZFIN for ZFIN.
class ScriptedReceiver {
 public:
  explicit ScriptedReceiver(TestPlatform& p) : p_(p) {
    p_.line.onWrite = [this](std::string_view bytes) { heard(bytes); };
  }
  ~ScriptedReceiver() { p_.line.onWrite = nullptr; }

  uint8_t flags = zmodem::kCanFullDuplex | zmodem::kCanOverlapIo | zmodem::kCanCrc32;
  uint16_t bufferSize = 0;
  uint32_t start = 0;
  bool skips = false;
  // Called with the data held so far after each subpacket kept; what it returns (when
  // not empty) is sent in place of the usual answer, and the rest of the frame dropped.
  std::function<std::string(const std::string& held)> afterData;
  // Its answers held in the line, as after a damaged byte that became an XOFF, until
  // an XON comes from the sender.
  bool stopped = false;
  // Answers nothing more once this returns true (a receiver gone quiet).
  std::function<bool(const ZHeader&)> quietFrom;
  // Subpackets for which this returns true are lost on the way, as a damaged byte
  // loses them; the receiver then waits for the next data header, asking for nothing.
  std::function<bool(const ZEvent&)> loses;
  // A ZEOF short of where its data ends is passed over (the receiver takes it for one
  // at the wrong place); with this set, the receiver asks for its data again that long
  // after the first such ZEOF, as its own waits for a header and for data run out.
  int64_t asksAgainAfterMs = -1;
  // What it still has on the way when the sender's cancel run comes, each piece this
  // many ms after the run is first heard (its last answers, then its shell's text).
  std::vector<std::pair<int64_t, std::string>> afterCancel;

  std::string data;              // what arrived at its place
  std::vector<ZHeader> headers;  // every header the sender sent
  std::vector<int64_t> heardAt;  // and when, on the virtual clock
  std::vector<ZEvent> subpackets;
  std::vector<uint32_t> dataStarts;  // the positions of the ZDATA headers
  std::string fileInfo;
  bool sawOO = false;

  void send(const std::string& bytes) {
    if (stopped) {
      held_ += bytes;
      return;
    }
    p_.line.at(p_.clock.nowMs() + 5).send(bytes);
  }

 private:
  void heard(std::string_view bytes) {
    wire_ += bytes;
    if (stopped && bytes.find('\x11') != std::string_view::npos) {
      stopped = false;
      send(std::exchange(held_, {}));
    }
    if (wire_.find("OO") != std::string::npos && finished_) sawOO = true;
    std::string_view rest = bytes;
    while (!rest.empty()) {
      rest.remove_prefix(decoder_.feed(rest));
      if (std::optional<ZEvent> event = decoder_.take()) take(*event);
    }
  }

  void take(const ZEvent& event) {
    if (event.kind == ZEvent::Kind::Cancel) {
      for (const auto& [ms, piece] : afterCancel) p_.line.at(p_.clock.nowMs() + ms).send(piece);
      afterCancel.clear();
      return;
    }
    if (quiet_) return;
    if (event.kind == ZEvent::Kind::Header) {
      headers.push_back(event.header);
      heardAt.push_back(p_.clock.nowMs());
      if (quietFrom && quietFrom(event.header)) {
        quiet_ = true;
        return;
      }
      header(event.header);
    } else if (event.kind == ZEvent::Kind::Subpacket) {
      subpackets.push_back(event);
      subpacket(event);
    }
  }

  void header(const ZHeader& h) {
    switch (h.type) {
      case ZType::RqInit: {
        std::array<uint8_t, 4> b{static_cast<uint8_t>(bufferSize & 0xFF),
                                 static_cast<uint8_t>(bufferSize >> 8), 0, flags};
        send(encodeHexHeader(ZType::RInit, b));
        break;
      }
      case ZType::File:
        expect_ = Expect::FileInfo;
        break;
      case ZType::Data:
        dataStarts.push_back(h.position());
        inSync_ = h.position() == data.size();
        if (!inSync_ && !waitingFor_) send(rpos(data.size()));
        if (inSync_) waitingFor_.reset();
        expect_ = Expect::Data;
        break;
      case ZType::Eof:
        if (h.position() == data.size()) {
          std::array<uint8_t, 4> b{0, 0, 0, flags};
          send(encodeHexHeader(ZType::RInit, b));
        } else if (asksAgainAfterMs >= 0 && !askedAgain_) {
          askedAgain_ = true;
          p_.line.at(p_.clock.nowMs() + asksAgainAfterMs).send(rpos(data.size()));
        }
        break;
      case ZType::Fin:
        finished_ = true;
        send(encodeHexHeader(ZType::Fin, {}));
        break;
      default:
        break;
    }
  }

  void subpacket(const ZEvent& event) {
    if (expect_ == Expect::FileInfo) {
      fileInfo = event.data;
      expect_ = Expect::Nothing;
      if (skips) {
        send(encodeHexHeader(ZType::Skip, {}));
        return;
      }
      data = patterned(start);
      send(rpos(start));
      return;
    }
    if (expect_ != Expect::Data || !inSync_) return;
    if (loses && loses(event)) {
      inSync_ = false;
      waitingFor_ = data.size();
      return;
    }
    data += event.data;
    if (afterData) {
      const std::string instead = afterData(data);
      if (!instead.empty()) {
        inSync_ = false;
        waitingFor_ = data.size();
        send(instead);
        return;
      }
    }
    if (event.end == ZEnd::CrcQ || event.end == ZEnd::CrcW)
      send(encodeHexHeader(ZType::Ack, ZHeader::at(ZType::Ack, data.size()).bytes));
  }

  std::string rpos(size_t at) {
    return encodeHexHeader(ZType::RPos, ZHeader::at(ZType::RPos, static_cast<uint32_t>(at)).bytes);
  }

  enum class Expect { Nothing, FileInfo, Data };
  TestPlatform& p_;
  ZmodemDecoder decoder_;
  std::string wire_;
  Expect expect_ = Expect::Nothing;
  bool inSync_ = false;
  std::optional<size_t> waitingFor_;
  bool finished_ = false;
  bool quiet_ = false;
  bool askedAgain_ = false;
  std::string held_;  // answers held while stopped
};

// The line open and SEND.BIN, holding the bytes, open on channel 3 to be sent.
void readyToSend(TestPlatform& p, const std::string& bytes) {
  p.serial.open("COM1:9600,N,8,1,CS,DS", Site{1});
  p.dir.write("SEND.BIN", bytes);
  p.state.channels.transmit = p.files->open("B:SEND.BIN", OpenMode::Input, Site{1});
  p.state.transfer.transmitFileName = "B:SEND.BIN";
}

class ZmodemSendTest : public ::testing::Test {
 protected:
  void sending(const std::string& bytes) {
    readyToSend(p, bytes);
    p.state.modes.transmitting = true;
    p.state.modes.transmitMode = TransmitMode::Zmodem;
  }
  bool shows(const std::string& text) { return p.screenText().find(text) != std::string::npos; }
  TestPlatform p;
};

TEST_F(ZmodemSendTest, TheFileGoesWholeWithItsNameSizeAndDate) {
  const std::string file = patterned(100000);
  sending(file);
  ScriptedReceiver receiver(p);
  EXPECT_EQ(runZmodemSender(p.ctx()), ZmodemEnd::Completed) << p.screenText();
  EXPECT_TRUE(receiver.data == file);
  EXPECT_TRUE(receiver.sawOO);
  EXPECT_EQ(p.state.channels.transmit, nullptr);
  EXPECT_TRUE(p.line.received().starts_with("rz\r"));
  // "send.bin", NUL, the size, the date in octal, the mode, serial, files and bytes left.
  const std::string info = receiver.fileInfo;
  ASSERT_NE(info.find('\0'), std::string::npos);
  EXPECT_EQ(info.substr(0, info.find('\0')), "send.bin");
  const std::string fields = info.substr(info.find('\0') + 1);
  EXPECT_TRUE(fields.starts_with("100000 ")) << fields;
  const long long date = std::stoll(fields.substr(7), nullptr, 8);
  EXPECT_NEAR(static_cast<double>(date), static_cast<double>(std::time(nullptr)), 600);
  // CRC-32 headers, as the receiver can take them.
  for (const ZHeader& h : receiver.headers)
    if (h.type == ZType::Data || h.type == ZType::File) {
      EXPECT_EQ(h.encoding, ZEncoding::Binary32);
    }
  EXPECT_EQ(receiver.headers.back().type, ZType::Fin);
  EXPECT_TRUE(shows("===TRANSMIT FILE WITH ZMODEM==="));
  EXPECT_TRUE(shows("Sending B:SEND.BIN, 100000 bytes")) << p.screenText();
  EXPECT_TRUE(shows("Sent 100000 bytes,")) << p.screenText();
  EXPECT_TRUE(shows("***Transfer Complete"));
}

TEST_F(ZmodemSendTest, TheReceiversCapabilitiesDecideTheFrames) {
  // CRC-16 for a receiver without CANFC32; every control byte escaped when it asks;
  // a ZCRCW, and a new header, every time its buffer is full.
  const std::string file = patterned(20000);
  sending(file);
  ScriptedReceiver receiver(p);
  receiver.flags = zmodem::kCanFullDuplex | zmodem::kCanOverlapIo | zmodem::kEscapeControls;
  receiver.bufferSize = 4096;
  EXPECT_EQ(runZmodemSender(p.ctx()), ZmodemEnd::Completed) << p.screenText();
  EXPECT_TRUE(receiver.data == file);
  for (const ZHeader& h : receiver.headers)
    if (h.type == ZType::Data || h.type == ZType::File) {
      EXPECT_EQ(h.encoding, ZEncoding::Binary16);
    }
  size_t sinceHeader = 0;
  for (const ZEvent& s : receiver.subpackets) {
    sinceHeader += s.data.size();
    EXPECT_LE(sinceHeader, 4096u);
    if (s.end == ZEnd::CrcW || s.end == ZEnd::CrcE) sinceHeader = 0;
  }
  EXPECT_GE(receiver.dataStarts.size(), 5u);
  // Not one control byte goes raw but in "rz" and CR, and the hex headers' line ends
  // and XON.
  std::string_view wrote = p.line.received();
  ASSERT_TRUE(wrote.starts_with("rz\r"));
  wrote.remove_prefix(3);
  size_t raw = 0;
  while (!wrote.empty()) {
    if (wrote.starts_with("**\x18"
                          "B") &&
        wrote.size() >= 20) {
      wrote.remove_prefix(wrote.size() > 20 && wrote[20] == '\x11' ? 21 : 20);
      continue;
    }
    if ((static_cast<uint8_t>(wrote[0]) & 0x7F) < 0x20 && wrote[0] != zmodem::kDle) ++raw;
    wrote.remove_prefix(1);
  }
  EXPECT_EQ(raw, 0u);
}

// A receiver that cannot take data while it writes gets one subpacket at a time.
TEST_F(ZmodemSendTest, AReceiverWithoutOverlappedIoGetsEachSubpacketAlone) {
  const std::string file = patterned(10000);
  sending(file);
  ScriptedReceiver receiver(p);
  receiver.flags = zmodem::kCanFullDuplex | zmodem::kCanCrc32;
  EXPECT_EQ(runZmodemSender(p.ctx()), ZmodemEnd::Completed) << p.screenText();
  EXPECT_TRUE(receiver.data == file);
  ASSERT_FALSE(receiver.subpackets.empty());
  for (size_t i = 1; i + 1 < receiver.subpackets.size(); ++i)
    EXPECT_EQ(receiver.subpackets[i].end, ZEnd::CrcW) << i;
  EXPECT_EQ(receiver.subpackets.back().end, ZEnd::CrcE);
}

TEST_F(ZmodemSendTest, AZrposInTheMiddleSendsFromThere) {
  const std::string file = patterned(50000);
  sending(file);
  ScriptedReceiver receiver(p);
  bool asked = false;
  receiver.afterData = [&](const std::string& held) -> std::string {
    if (asked || held.size() < 20000) return {};
    asked = true;
    // As after a damaged subpacket: from 3000 bytes back.
    const auto at = static_cast<uint32_t>(held.size() - 3000);
    receiver.data.resize(at);
    return encodeHexHeader(ZType::RPos, ZHeader::at(ZType::RPos, at).bytes);
  };
  EXPECT_EQ(runZmodemSender(p.ctx()), ZmodemEnd::Completed) << p.screenText();
  EXPECT_TRUE(receiver.data == file);
  ASSERT_GE(receiver.dataStarts.size(), 2u);
  EXPECT_TRUE(shows("**Repositioning at " + std::to_string(receiver.dataStarts[1])))
      << p.screenText();
  EXPECT_LT(p.clock.nowMs(), 2000);  // at once, no timeout
}

// A damaged byte that the receiver's line took for an XOFF holds its answers back: the
// end sent again after the wait starts with an XON, and the answers come.
TEST_F(ZmodemSendTest, AnXonReleasesAReceiverStoppedByADamagedByte) {
  const std::string file = patterned(3000);
  sending(file);
  ScriptedReceiver receiver(p);
  receiver.afterData = [&, once = false](const std::string& held) mutable -> std::string {
    if (!once && held.size() == file.size()) receiver.stopped = once = true;
    return {};
  };
  EXPECT_EQ(runZmodemSender(p.ctx()), ZmodemEnd::Completed) << p.screenText();
  EXPECT_TRUE(receiver.data == file);
  // The end goes again, after the wait for its answer, behind the XON.
  EXPECT_LT(p.clock.nowMs(), 30000) << p.screenText();
}

// The last data lost, the receiver passes the ZEOF over and asks for the data again
// only once its own waits have run out (20 s here). rz starts those waits afresh at
// each header it hears, so the end must not go again meanwhile, or rz would never ask.
TEST_F(ZmodemSendTest, AReceiverThatPassesTheEndOverIsLeftToAskAgain) {
  const std::string file = patterned(3000);
  sending(file);
  ScriptedReceiver receiver(p);
  receiver.loses = [&, once = false](const ZEvent& event) mutable {
    if (once || event.end != ZEnd::CrcE) return false;
    return once = true;
  };
  receiver.asksAgainAfterMs = 20000;
  EXPECT_EQ(runZmodemSender(p.ctx()), ZmodemEnd::Completed) << p.screenText();
  EXPECT_TRUE(receiver.data == file);
  // From the first ZEOF until the receiver asks, the sender sends nothing.
  size_t firstEof = 0;
  while (firstEof < receiver.headers.size() && receiver.headers[firstEof].type != ZType::Eof)
    ++firstEof;
  ASSERT_LT(firstEof + 1, receiver.headers.size());
  EXPECT_GE(receiver.heardAt[firstEof + 1] - receiver.heardAt[firstEof], 20000);
  EXPECT_EQ(receiver.headers[firstEof + 1].type, ZType::Data);
}

TEST_F(ZmodemSendTest, AReceiverHoldingPartOfTheFileGetsTheRest) {
  const std::string file = patterned(30000);
  sending(file);
  ScriptedReceiver receiver(p);
  receiver.start = 12288;
  EXPECT_EQ(runZmodemSender(p.ctx()), ZmodemEnd::Completed) << p.screenText();
  EXPECT_TRUE(receiver.data == file);
  EXPECT_EQ(receiver.dataStarts.front(), 12288u);
  EXPECT_TRUE(shows("Resuming at 12288 bytes"));
}

TEST_F(ZmodemSendTest, TheEndsOfASend) {
  struct Case {
    const char* what;
    std::function<void(ScriptedReceiver&, TestPlatform&)> setUp;
    ZmodemEnd end;
    const char* shown;
    bool cancelRun;    // the sender ends with its cancel run
    int64_t withinMs;  // virtual time the send takes at most
  };
  const std::vector<Case> cases = {
      {"the receiver skips the file", [](ScriptedReceiver& r, TestPlatform&) { r.skips = true; },
       ZmodemEnd::SkippedByReceiver, "***Skipped by Receiver", false, 1000},
      {"the receiver's CANs in the middle",
       [](ScriptedReceiver& r, TestPlatform&) {
         r.afterData = [](const std::string& held) {
           return held.size() >= 10000 ? std::string(10, '\x18') : std::string();
         };
       },
       ZmodemEnd::CancelledByReceiver, "***Cancelled by Receiver", false, 1000},
      {"the receiver's ZABORT",
       [](ScriptedReceiver& r, TestPlatform&) {
         r.afterData = [](const std::string& held) {
           return held.size() >= 10000 ? encodeHexHeader(ZType::Abort, {}) : std::string();
         };
       },
       ZmodemEnd::CancelledByReceiver, "***Cancelled by Receiver", false, 1000},
      {"no receiver",
       [](ScriptedReceiver& r, TestPlatform&) { r.quietFrom = [](auto&) { return true; }; },
       ZmodemEnd::CancelledByTransmitter, "***Timeout", true, 110000},
      {"a receiver that goes quiet after the offer",
       [](ScriptedReceiver& r, TestPlatform&) {
         r.quietFrom = [](const ZHeader& h) { return h.type == ZType::File; };
       },
       ZmodemEnd::CancelledByTransmitter, "***Timeout", true, 110000},
      {"a receiver that goes quiet in the middle",
       [](ScriptedReceiver& r, TestPlatform&) {
         r.quietFrom = [n = 0](const ZHeader& h) mutable {
           return h.type == ZType::Data && ++n == 3;
         };
         r.afterData = [](const std::string& held) {
           // Asks from further back now and then, so that the stream has new headers.
           return held.size() % 4096 == 0 && held.size() < 10000
                      ? encodeHexHeader(ZType::RPos, ZHeader::at(ZType::RPos, held.size()).bytes)
                      : std::string();
         };
       },
       ZmodemEnd::CancelledByTransmitter, "***Timeout", true, 110000},
      {"the line lost in the middle",
       [](ScriptedReceiver& r, TestPlatform& tp) {
         r.quietFrom = [n = 0](const ZHeader& h) mutable {
           return h.type == ZType::Data && ++n == 1;
         };
         tp.line.at(3000).tell(LineNews{LineNews::Kind::Lost, {}});
       },
       ZmodemEnd::CancelledByReceiver, "***Cancelled by Receiver", false, 3500},
      {"the modem's NO CARRIER",
       [](ScriptedReceiver& r, TestPlatform& tp) {
         r.quietFrom = [n = 0](const ZHeader& h) mutable {
           return h.type == ZType::Data && ++n == 1;
         };
         tp.line.at(3000).send("\r\nNO CARRIER\r\n");
       },
       ZmodemEnd::CancelledByReceiver, "***Cancelled by Receiver", false, 3500},
      {"Alt-T", [](ScriptedReceiver&, TestPlatform& tp) { tp.keyboard.at(0).press(scan::kAltT); },
       ZmodemEnd::CancelledByTransmitter, "***Cancelled by Transmitter", true, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform tp;
    readyToSend(tp, patterned(60000));
    ScriptedReceiver receiver(tp);
    c.setUp(receiver, tp);
    EXPECT_EQ(runZmodemSender(tp.ctx()), c.end) << tp.screenText();
    EXPECT_NE(tp.screenText().find(c.shown), std::string::npos) << tp.screenText();
    EXPECT_LE(tp.clock.nowMs(), c.withinMs);
    EXPECT_EQ(tp.state.channels.transmit, nullptr);
    const std::string& wrote = tp.line.received();
    const bool cancelRun = wrote.size() >= kCancelRun.size() &&
                           wrote.substr(wrote.size() - kCancelRun.size()) == kCancelRun;
    EXPECT_EQ(cancelRun, c.cancelRun);
    // Whatever the end, the data sent was the file's, from where it was asked for.
    EXPECT_TRUE(receiver.data == patterned(60000).substr(0, receiver.data.size()));
  }
}

// After Alt-T the receiver's answers still on the way are dropped, and what its host
// prints once rz has ended is kept for the terminal, its first line end too. A receiver
// that goes on answering a second after the cancel run gets it again.
TEST_F(ZmodemSendTest, AfterAltTTheReceiversLastFramesAreDroppedAndItsShellsTextKept) {
  const std::string shell = "\r\nrz-was-128\r\nremote$ ";
  const std::string answer = encodeHexHeader(ZType::RPos, ZHeader::at(ZType::RPos, 0).bytes) +
                             encodeHexHeader(ZType::Ack, ZHeader::at(ZType::Ack, 0).bytes);
  const struct Case {
    const char* what;
    std::vector<std::pair<int64_t, std::string>> afterCancel;
    int runs;
  } cases[] = {
      {"answers, then the shell", {{5, answer + shell}}, 1},
      {"nothing but the shell", {{5, shell}}, 1},
      {"answers for over two seconds",
       {{5, answer},
        {400, answer},
        {800, answer},
        {1200, answer},
        {1600, answer},
        {2000, answer},
        {2400, answer},
        {2500, shell}},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform tp;
    readyToSend(tp, patterned(60000));
    ScriptedReceiver receiver(tp);
    receiver.afterCancel = c.afterCancel;
    tp.keyboard.at(0).press(scan::kAltT);
    const ZmodemSent sent = sendZmodemFile(tp.ctx());
    EXPECT_EQ(sent.end, ZmodemEnd::CancelledByTransmitter);
    EXPECT_EQ(sent.after, shell);
    EXPECT_EQ(timesIn(tp.line.received(), kCancelRun), c.runs);
    EXPECT_LE(tp.clock.nowMs(), 3500);
  }
}

TEST_F(ZmodemSendTest, TheReceiversCrcRequestIsAnswered) {
  const std::string file = patterned(5000);
  sending(file);
  ScriptedReceiver receiver(p);
  // In place of the ZRPOS for the offer, first a ZCRC for the whole file.
  receiver.skips = true;
  p.line.onWrite = [&, inner = p.line.onWrite, asked = false](std::string_view bytes) mutable {
    if (!asked && bytes.find("send.bin") != std::string_view::npos) {
      asked = true;
      receiver.send(encodeHexHeader(ZType::Crc, {}));
      return;
    }
    inner(bytes);
  };
  (void)runZmodemSender(p.ctx());
  const std::string& wrote = p.line.received();
  const uint32_t crc = zmodemCrc32(file);
  EXPECT_NE(wrote.find(encodeBinaryHeader(ZType::Crc, ZHeader::at(ZType::Crc, crc).bytes, true)),
            std::string::npos);
}

// ZMODEM needs 8 data bits, as binary and XMODEM do.
TEST(ZmodemSendCommand, SevenDataBitsRefuseZm) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.settings.lineDataBits = "7";
  tp.dir.write("SEND.BIN", patterned(3000));
  tp.keyboard.press(scan::kAltT).type("send.bin=zm\r");
  tp.resume();
  EXPECT_NE(tp.screenText().find("*** You must communicate at 8 DATA BITS"), std::string::npos)
      << tp.screenText();
  EXPECT_EQ(tp.line.received().find("rz\r"), std::string::npos);
  EXPECT_FALSE(tp.state.modes.transmitting);
}

// Through the transmit command: Alt-T, the name with =ZM, the send, and the end.
TEST(ZmodemSendCommand, AltTWithZmSendsAndEndsTheTransmission) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.settings.lineDataBits = "8";
  tp.dir.write("SEND.BIN", patterned(3000));
  ScriptedReceiver receiver(tp);
  tp.keyboard.press(scan::kAltT).type("send.bin=zm\r");
  tp.resume();
  EXPECT_TRUE(receiver.data == patterned(3000));
  EXPECT_NE(tp.screenText().find("===END OF FILE B:SEND.BIN==="), std::string::npos)
      << tp.screenText();
  EXPECT_FALSE(tp.state.modes.transmitting);
  EXPECT_EQ(tp.state.modes.transmitMode, TransmitMode::Text);
  EXPECT_EQ(tp.state.channels.transmit, nullptr);
}

TEST(ZmodemSendCommand, ASkippedFileEndsTheTransmissionTerminated) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.settings.lineDataBits = "8";
  tp.dir.write("SEND.BIN", patterned(3000));
  ScriptedReceiver receiver(tp);
  receiver.skips = true;
  tp.keyboard.press(scan::kAltT).type("send.bin=zm\r");
  tp.resume();
  EXPECT_NE(tp.screenText().find("===TRANSMISSION OF FILE B:SEND.BIN TERMINATED==="),
            std::string::npos)
      << tp.screenText();
  EXPECT_FALSE(tp.state.modes.transmitting);
}

}  // namespace
}  // namespace meridox::test
