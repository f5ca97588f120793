// The XMODEM sender against a receiver played on the fake line: real files in a
// temporary directory, virtual time for every wait.
#include "transfer/xmodem_send.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/sites.h"
#include "platform/keyboard.h"
#include "support/test_platform.h"
#include "transfer/xmodem_line.h"
#include "xmodem_peers.h"

namespace meridox::test {
namespace {

const std::string kAckText(1, kAck);
const std::string kNakText(1, kNak);
const std::string kEotText(1, kEot);

// A platform with the file to send open on channel 3, as the transmit command leaves it.
struct Sending {
  explicit Sending(const std::string& data, uint16_t startTicks = 0) : tp(startTicks) {
    tp.serial.open(kLineSettings, Site{1});
    tp.dir.write("SEND.BIN", data);
    tp.state.channels.transmit = tp.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
    tp.state.modes.transmitting = true;
  }
  XmodemEnd send() { return runXmodemSender(tp.ctx()); }
  bool shows(std::string_view text) const {
    return tp.screenText().find(text) != std::string::npos;
  }
  TestPlatform tp;
};

std::string zeroFilled(std::string data) {
  if (data.empty() || data.size() % 128 != 0) data.resize((data.size() / 128 + 1) * 128, '\0');
  return data;
}

TEST(XmodemSendTest, FilesOfEverySizeGoAsBlocksFilledWithZeros) {
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  for (const std::string& data :
       {std::string(), std::string("x"), patterned(127), patterned(128), patterned(129),
        patterned(256), patterned(300), everyByte, patterned(40000)}) {
    SCOPED_TRACE(data.size());
    Sending s(data);
    ReceiverPeer receiver(s.tp);
    receiver.startAt(0);
    EXPECT_EQ(s.send(), XmodemEnd::Completed);
    EXPECT_EQ(receiver.data(), zeroFilled(data));
    // One write per block, then the end marker once.
    const size_t blocks = zeroFilled(data).size() / 128;
    ASSERT_EQ(receiver.writes().size(), blocks + 1);
    for (size_t i = 0; i < blocks; ++i) EXPECT_EQ(receiver.writes()[i].size(), 132u) << i;
    EXPECT_EQ(receiver.writes().back(), kEotText);
    for (size_t i = 0; i < receiver.numbers().size(); ++i)
      EXPECT_EQ(receiver.numbers()[i], static_cast<int>((i + 1) & 0xFF));
    EXPECT_EQ(s.tp.state.channels.transmit, nullptr);
  }
}

TEST(XmodemSendTest, AReceiverThatFlushesAfterItAnswersLosesOneBlockPerShortTurnaround) {
  // A receiver that throws its input away at its answer, or for a while after it (or
  // keeps all). The sender sleeps a moment before each sending until a block has had
  // to go again, then a quarter of a millisecond, then a millisecond: the blocks lost
  // are one per turnaround that was too short, each costing one silence of the retry
  // interval (184 ticks).
  struct Case {
    bool flushes;
    int64_t flushUs;
    int lost;
  };
  for (const Case& c :
       {Case{false, 0, 0}, Case{true, 0, 0}, Case{true, 200, 1}, Case{true, 500, 2}}) {
    SCOPED_TRACE(testing::Message() << c.flushes << " " << c.flushUs << " us");
    Sending s(patterned(1000));
    ReceiverPeer receiver(s.tp);
    receiver.flushesAfterAnswer = c.flushes;
    receiver.flushUs = c.flushUs;
    receiver.startAt(0);
    EXPECT_EQ(s.send(), XmodemEnd::Completed);
    EXPECT_EQ(receiver.data(), zeroFilled(patterned(1000)));
    EXPECT_EQ(receiver.lost(), c.lost);
    EXPECT_EQ(receiver.writes().size(), 8u + 1);
    EXPECT_EQ(s.shows("***Re-sending block..."), c.lost > 0);
    EXPECT_GE(s.tp.clock.nowMs(), c.lost * 10000);
    EXPECT_LT(s.tp.clock.nowMs(), c.lost * 10110 + 30);
  }
}

TEST(XmodemSendTest, OnlyALostSendingLengthensTheTurnaround) {
  // Block 3's first sending is answered with a NAK at once (damaged on the way), with a
  // NAK two seconds later (the receiver's timeout: it never got it), or not at all.
  // The pause between an answer, which comes at the write it answers, and the next
  // sending stays a moment after the first, and is a quarter of a millisecond after
  // the others.
  struct Case {
    const char* what;
    int64_t nakAfterMs;  // -1: no answer
    int64_t turnaroundUs;
  };
  for (const Case& c : {Case{"a NAK at once", 0, 1}, Case{"a NAK after 2 s", 2000, 250},
                        Case{"silence", -1, 250}}) {
    SCOPED_TRACE(c.what);
    Sending s(patterned(6 * 128));
    ReceiverPeer receiver(s.tp);
    bool answered = false;
    receiver.answer = [&](size_t index, std::string_view, const std::string& usual) {
      if (index != 2 || answered) return usual;
      answered = true;
      if (c.nakAfterMs == 0) return std::string(1, kNak);
      if (c.nakAfterMs > 0)
        s.tp.line.at(s.tp.clock.nowMs() + c.nakAfterMs).send(std::string(1, kNak));
      return std::string();
    };
    receiver.startAt(0);
    EXPECT_EQ(s.send(), XmodemEnd::Completed);
    EXPECT_EQ(receiver.data(), patterned(6 * 128));
    const std::vector<int64_t>& at = receiver.writeTimesUs();
    ASSERT_EQ(at.size(), 8u);  // six blocks, block 3 again, the end marker
    EXPECT_EQ(at[1] - at[0], 1);
    // From block 3's second sending on.
    for (size_t i = 4; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], c.turnaroundUs) << i;
  }
}

TEST(XmodemSendTest, ShowsALinePerBlock) {
  Sending s(patterned(300));
  ReceiverPeer receiver(s.tp);
  receiver.startAt(0);
  EXPECT_EQ(s.send(), XmodemEnd::Completed);
  const std::vector<std::string> rows = {
      "===TRANSMIT FILE WITH XMODEM===", "",
      "***Holding for Start...",         "Sending Block # 1 - verified",
      "Sending Block # 2 - verified",    "Sending Block # 3 - verified",
      "***Sending End Marker - verified"};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(s.tp.row(static_cast<int>(i) + 1), rows[i]);
}

struct Answers {
  const char* what;
  // The answer to the n-th write (0 is block 1); "" keeps the usual one.
  std::vector<std::pair<size_t, std::string>> replaced;
  std::vector<std::string> writes;  // what the program wrote, blocks by their number
  int64_t atLeastMs;                // the virtual time the transfer took at least
};

TEST(XmodemSendTest, NaksAndStrayAnswersSendAgain) {
  const std::string b1 = buildXmodemBlock(1, patterned(200).substr(0, 128));
  const std::string b2 = buildXmodemBlock(2, patterned(200).substr(128));
  const std::vector<Answers> cases = {
      {"NAK for the last block", {{1, kNakText}}, {b1, b2, b2, kEotText}, 0},
      {"NAK for the end marker", {{2, kNakText}}, {b1, b2, kEotText, kEotText}, 0},
      {"ACK with a carriage return", {{0, kAckText + "\r"}}, {b1, b1, b2, kEotText}, 10000},
      {"silence", {{0, ""}}, {b1, b1, b2, kEotText}, 10000},
  };
  for (const Answers& c : cases) {
    SCOPED_TRACE(c.what);
    Sending s(patterned(200));
    ReceiverPeer receiver(s.tp);
    receiver.answer = [&](size_t index, std::string_view, const std::string& usual) {
      for (const auto& [at, text] : c.replaced)
        if (at == index) return text;
      return usual;
    };
    receiver.startAt(0);
    EXPECT_EQ(s.send(), XmodemEnd::Completed);
    EXPECT_EQ(receiver.writes(), c.writes);
    EXPECT_GE(s.tp.clock.nowMs(), c.atLeastMs);
    EXPECT_LT(s.tp.clock.nowMs(), c.atLeastMs + 1000);
    if (c.writes[2] != kEotText) {
      EXPECT_TRUE(s.shows("***Re-sending block...- verified"));
    }
  }
}

TEST(XmodemSendTest, WaitsWakeWhenTheAnswerComes) {
  // Each answer comes a few milliseconds after its block: the next block goes when it
  // comes, not at the next tick of the 18.2 Hz counter.
  for (int64_t delay : {1, 2, 7}) {
    SCOPED_TRACE(delay);
    Sending s(patterned(40 * 128));
    ReceiverPeer receiver(s.tp);
    receiver.delayMs = delay;
    receiver.startAt(0);
    EXPECT_EQ(s.send(), XmodemEnd::Completed);
    EXPECT_EQ(receiver.data(), patterned(40 * 128));
    // 40 blocks and the end marker, each answered after the delay and sent after the
    // sender's moment of turnaround (a millisecond); a wait that ran to the next tick
    // would cost 55 ms a block.
    EXPECT_GE(s.tp.clock.nowMs(), 41 * delay);
    EXPECT_LE(s.tp.clock.nowMs(), 41 * (delay + 2));
  }
}

TEST(XmodemSendTest, IntervalsKeepTheirLengthAcrossTheCountersWrap) {
  // The tick counter holds 16 bits and starts again at 0 about once an hour, at the turn
  // of the hour: the sender's 10-second intervals keep their length across it.
  struct Case {
    const char* what;
    bool receiverStarts;
    std::function<std::string(size_t index, std::string_view written, const std::string& usual)>
        answer;
  };
  const std::vector<Case> cases = {
      {"a receiver that never asks", false, nullptr},
      {"silence after block 1", true,
       [](size_t index, std::string_view, const std::string& usual) {
         return index == 0 ? std::string() : usual;
       }},
      {"silence after the end marker", true,
       [](size_t, std::string_view written, const std::string& usual) {
         return written == kEotText ? std::string() : usual;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto writeTimes = [&](uint16_t startTicks) {
      Sending s(patterned(200), startTicks);
      ReceiverPeer receiver(s.tp);
      receiver.answer = c.answer;
      if (c.receiverStarts) receiver.startAt(0);
      (void)s.send();
      return receiver.writeTimes();
    };
    const std::vector<int64_t> plain = writeTimes(0);
    EXPECT_GE(plain.back(), 10000);
    for (uint16_t start : {uint16_t{65536 - 30}, uint16_t{65536 - 200}, uint16_t{65536 - 1000}}) {
      SCOPED_TRACE(start);
      EXPECT_EQ(writeTimes(start), plain);
    }
  }
}

TEST(XmodemSendTest, AReceiverThatStopsAnsweringIsGivenUp) {
  // Each silent interval sends the block again and costs one; the thirteenth cancels.
  Sending s(patterned(1000));
  ReceiverPeer receiver(s.tp);
  receiver.answer = [](size_t index, std::string_view, const std::string& usual) {
    return index >= 1 ? std::string() : usual;
  };
  receiver.startAt(0);
  EXPECT_EQ(s.send(), XmodemEnd::CancelledByTransmitter);
  const std::vector<std::string>& writes = receiver.writes();
  ASSERT_EQ(writes.size(), 1u + 13 + 1);
  for (size_t i = 1; i < 14; ++i) {
    EXPECT_EQ(writes[i], writes[1]) << i;
    EXPECT_NEAR(static_cast<double>(receiver.writeTimes()[i]), 10100.0 * (i - 1), 1000) << i;
  }
  EXPECT_EQ(writes.back(), kCancelRun);
  EXPECT_TRUE(s.shows("***Cancelled by Transmitter"));
  EXPECT_EQ(s.tp.state.channels.transmit, nullptr);
}

// A NAK costs one error, so a block goes twelve times again before the thirteenth NAK
// cancels: as often as a receiver that allows twelve errors asks.
TEST(XmodemSendTest, ThirteenNaksForOneBlockCancelWithCans) {
  Sending s(patterned(300));
  ReceiverPeer receiver(s.tp);
  receiver.answer = [](size_t, std::string_view written, const std::string& usual) {
    return written.size() == 132 ? kNakText : usual;
  };
  receiver.startAt(0);
  EXPECT_EQ(s.send(), XmodemEnd::CancelledByTransmitter);
  ASSERT_EQ(receiver.writes().size(), 13u + 1);
  EXPECT_EQ(receiver.writes().back(), kCancelRun);
  EXPECT_TRUE(s.shows("***Cancelled by Transmitter"));
  EXPECT_EQ(s.tp.state.channels.transmit, nullptr);
}

TEST(XmodemSendTest, TwelveNaksForEachBlockStillDeliverTheFile) {
  Sending s(patterned(300));
  ReceiverPeer receiver(s.tp);
  int naks = 0;
  receiver.answer = [&](size_t, std::string_view written, const std::string& usual) {
    if (written.size() != 132 || usual != kAckText || naks == 12) {
      naks = 0;
      return usual;
    }
    ++naks;
    return kNakText;
  };
  receiver.startAt(0);
  EXPECT_EQ(s.send(), XmodemEnd::Completed);
  EXPECT_EQ(receiver.data(), zeroFilled(patterned(300)));
  EXPECT_EQ(receiver.writes().size(), 3u * 13 + 1);
}

TEST(XmodemSendTest, ANakSentBeforeTheSenderWaitedStartsItAtOnce) {
  // The receiver was started first: its NAK is already waiting, and more after it.
  Sending s(patterned(200));
  ReceiverPeer receiver(s.tp);
  s.tp.line.at(0).send("\r\n" + kNakText + kNakText);
  s.tp.clock.advanceMs(50);
  EXPECT_EQ(s.send(), XmodemEnd::Completed);
  EXPECT_EQ(receiver.data(), zeroFilled(patterned(200)));
  EXPECT_EQ(receiver.writes().size(), 3u);
  EXPECT_LT(s.tp.clock.nowMs(), 100);
}

TEST(XmodemSendTest, BytesBeforeTheFirstNakAreSkippedOneByOne) {
  Sending s(patterned(100));
  ReceiverPeer receiver(s.tp);
  s.tp.line.at(3000).send("garbage" + kNakText);
  EXPECT_EQ(s.send(), XmodemEnd::Completed);
  EXPECT_EQ(receiver.writes().size(), 2u);
  // Woken by the bytes, not by the interval.
  EXPECT_LT(s.tp.clock.nowMs(), 3100);
}

// Every block was acknowledged and the end marker never is: the sender says so, with
// no cancel either way and no CANs, after the end marker has gone 13 times (a NAK or a
// silent interval costing one each), or at once when the call ends.
TEST(XmodemSendTest, AnUnansweredEndMarkerIsNotACancel) {
  struct Case {
    const char* what;
    std::string answer;  // to each end marker
    int endMarkers;
    int64_t endsByMs;
  };
  const std::string noCarrier = "\r\nNO CARRIER\r\n";
  for (const Case& c :
       {Case{"NAKs", kNakText, 13, 1000},
        // Twelve silent intervals after the first end marker.
        Case{"silence", "", 13, 130000 + 1500}, Case{"the call ends", noCarrier, 1, 1000}}) {
    SCOPED_TRACE(c.what);
    Sending s(patterned(300));
    ReceiverPeer receiver(s.tp);
    receiver.answer = [&](size_t, std::string_view written, const std::string& usual) {
      return written == kEotText ? c.answer : usual;
    };
    receiver.startAt(0);
    EXPECT_EQ(s.send(), XmodemEnd::EndNotAcknowledged);
    EXPECT_EQ(receiver.endMarkers(), c.endMarkers);
    EXPECT_EQ(receiver.data(), zeroFilled(patterned(300)));
    EXPECT_EQ(receiver.writes().back(), kEotText);
    EXPECT_TRUE(s.shows("***End marker not acknowledged: the receiver may have the whole file"));
    EXPECT_FALSE(s.shows("***Cancelled"));
    EXPECT_LT(s.tp.clock.nowMs(), c.endsByMs);
  }
}

// The call ends in the middle of a send: nothing more can answer, the sender stops at
// once instead of sending the block again for two minutes.
TEST(XmodemSendTest, TheEndOfTheCallEndsTheSendAtOnce) {
  Sending s(patterned(1000));
  ReceiverPeer receiver(s.tp);
  receiver.answer = [](size_t index, std::string_view, const std::string& usual) {
    return index == 3 ? std::string("\r\nNO CARRIER\r\n") : usual;
  };
  receiver.startAt(0);
  EXPECT_EQ(s.send(), XmodemEnd::CancelledByReceiver);
  EXPECT_EQ(receiver.writes().size(), 4u);
  EXPECT_TRUE(s.shows("***Cancelled by Receiver"));
  EXPECT_LT(s.tp.clock.nowMs(), 1000);
}

// The tty vanishes (a USB adapter pulled out) while the sender waits for an answer: it
// stops at once, as when the call ends, instead of going on for two minutes; the news
// stays for the terminal to show.
TEST(XmodemSendTest, ALostLineEndsTheSendAtOnce) {
  struct Case {
    const char* what;
    bool afterEndMarker;  // lost once every block is acknowledged
    XmodemEnd end;
    const char* shown;
  };
  for (const Case& c :
       {Case{"mid-send", false, XmodemEnd::CancelledByReceiver, "***Cancelled by Receiver"},
        Case{"after the end marker", true, XmodemEnd::EndNotAcknowledged,
             "***End marker not acknowledged: the receiver may have the whole file"}}) {
    SCOPED_TRACE(c.what);
    Sending s(patterned(1000));
    ReceiverPeer receiver(s.tp);
    int64_t lostAtMs = -1;
    receiver.answer = [&](size_t index, std::string_view written, const std::string& usual) {
      const bool now = c.afterEndMarker ? written == kEotText : index == 3;
      if (!now || lostAtMs >= 0) return usual;
      lostAtMs = s.tp.clock.nowMs() + 500;
      s.tp.line.at(lostAtMs).tell(LineNews{LineNews::Kind::Lost, {}});
      return std::string();
    };
    receiver.startAt(0);
    EXPECT_EQ(s.send(), c.end);
    ASSERT_GE(lostAtMs, 0);
    EXPECT_EQ(receiver.writes().size(), c.afterEndMarker ? 9u : 4u);
    EXPECT_EQ(receiver.endMarkers(), c.afterEndMarker ? 1 : 0);
    EXPECT_TRUE(s.shows(c.shown));
    EXPECT_LT(s.tp.clock.nowMs(), lostAtMs + 100);
    EXPECT_EQ(s.tp.serial.takeLineNews(), (LineNews{LineNews::Kind::Lost, {}}));
  }
}

TEST(XmodemSendTest, AReceiverThatNeverAsksIsGivenUpAfterTenIntervals) {
  Sending s(patterned(100));
  ReceiverPeer receiver(s.tp);
  EXPECT_EQ(s.send(), XmodemEnd::CancelledByTransmitter);
  EXPECT_EQ(receiver.writes(), std::vector<std::string>{std::string(kCancelRun)});
  EXPECT_NEAR(static_cast<double>(receiver.writeTimes().back()), 100000, 1500);
}

TEST(XmodemSendTest, TheReceiversCancelEndsTheSendAtOnce) {
  for (const std::string& cancel :
       {std::string(8, kCan) + "\b\b\b\b\b\b\b\b", std::string(1, kCan)}) {
    SCOPED_TRACE(cancel.size());
    Sending s(patterned(1000));
    ReceiverPeer receiver(s.tp);
    receiver.answer = [&](size_t index, std::string_view, const std::string& usual) {
      return index == 2 ? cancel : usual;
    };
    receiver.startAt(0);
    EXPECT_EQ(s.send(), XmodemEnd::CancelledByReceiver);
    EXPECT_EQ(receiver.writes().size(), 3u);
    EXPECT_TRUE(s.shows("***Cancelled by Receiver"));
    EXPECT_LT(s.tp.clock.nowMs(), 100);
  }
}

TEST(XmodemSendTest, AltROrAltTCancels) {
  for (int key : {scan::kAltR, scan::kAltT}) {
    SCOPED_TRACE(key);
    Sending s(patterned(1000));
    ReceiverPeer receiver(s.tp);
    // The receiver stops answering after block 2; the key comes during the wait.
    receiver.answer = [](size_t index, std::string_view, const std::string& usual) {
      return index >= 1 ? std::string() : usual;
    };
    receiver.startAt(0);
    s.tp.keyboard.at(2000).press("x").press(key);
    EXPECT_EQ(s.send(), XmodemEnd::CancelledByTransmitter);
    EXPECT_EQ(receiver.writes().back(), kCancelRun);
    // At once, but for the gap given to the answer to the block in flight.
    EXPECT_LT(receiver.writeTimes().back(), 2000 + 4100);
  }
}

TEST(XmodemSendTest, AltTIsSeenWhileEveryAnswerIsAlreadyThere) {
  // A receiver as quick as a pty's: each answer waits before the sender looks for it,
  // so no wait for an answer ever sleeps.
  Sending s(patterned(40000));
  ReceiverPeer receiver(s.tp);
  receiver.startAt(0);
  s.tp.keyboard.at(0).press(scan::kAltT);
  EXPECT_EQ(s.send(), XmodemEnd::CancelledByTransmitter);
  EXPECT_EQ(receiver.writes().back(), kCancelRun);
  EXPECT_LT(receiver.numbers().size(), 3u);
}

TEST(XmodemSendTest, ADeviceErrorCancelsTheSend) {
  Sending s(patterned(1000));
  ReceiverPeer receiver(s.tp);
  receiver.startAt(0);
  s.tp.faults.failAt(site::kXmodemSendBlock, fail::kDeviceIoError, 1, 2);
  EXPECT_EQ(s.send(), XmodemEnd::CancelledByTransmitter);
  EXPECT_TRUE(s.shows("<<>>"));
  EXPECT_TRUE(s.shows("***Cancelled by Transmitter"));
  EXPECT_EQ(receiver.writes().back(), kCancelRun);
}

TEST(XmodemSendTest, AnEightMebibyteFileCountsPastSixteenBits) {
  const std::string data = patterned(8 * 1024 * 1024 + 1);
  Sending s(data);
  ReceiverPeer receiver(s.tp);
  receiver.startAt(0);
  EXPECT_EQ(s.send(), XmodemEnd::Completed);
  EXPECT_EQ(receiver.data(), zeroFilled(data));
  EXPECT_TRUE(s.shows("Sending Block # 65537 - verified"));
}

}  // namespace
}  // namespace meridox::test
