// Dialing TCP hosts on 127.0.0.1: the outcomes of a dial as result codes, and when
// they come.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "modem_rig.h"

namespace meridox::test {
namespace {

// Sends dial commands through a ModemRig to loopback servers and compares the exact bytes that
// come back. Most tests first check the echo with take(), which leaves the virtual clock alone,
// then call readUntil(), which moves it on until the result code arrives. The greeting session
// stays open after its text, so no NO CARRIER from a closing host mixes with the expected output.
void greet(Peer& peer) {
  peer.send("Welcome\r\n");
  peer.awaitClose();
}

TEST(DialingTest, ConnectReportsTheLineSpeed) {
  struct Case {
    int speed;
    const char* connect;
  };
  // A 300 line gets the bare CONNECT; the two faster speeds are named in the result.
  for (const Case& c : {Case{300, "\r\nCONNECT\r\n"}, Case{1200, "\r\nCONNECT 1200\r\n"},
                        Case{9600, "\r\nCONNECT 9600\r\n"}}) {
    SCOPED_TRACE(c.speed);
    TcpServer server(greet);
    ModemRig rig(eightBitLine(c.speed));
    rig.send(server.dialLine());
    // The outcome never comes with the echo of the dial command, however fast the host.
    EXPECT_EQ(rig.take(), server.dialLine());
    EXPECT_EQ(rig.readUntil("Welcome\r\n"), std::string(c.connect) + "Welcome\r\n");
  }
}

TEST(DialingTest, DialsAHostByNameWithPulseOrToneOrNeither) {
  for (const char* command : {"ATDT", "ATDP", "ATD"}) {
    SCOPED_TRACE(command);
    TcpServer server(greet);
    ModemRig rig;
    // The spaces around the host and the colon must not keep the name from being found, yet the
    // echo has to return them unchanged.
    std::string line =
        std::string(command) + " localhost : " + std::to_string(server.port()) + "\r";
    rig.send(line);
    EXPECT_EQ(rig.readUntil("Welcome\r\n"), line + "\r\nCONNECT 1200\r\nWelcome\r\n");
  }
}

TEST(DialingTest, RefusedConnectionIsBusy) {
  ModemRig rig;
  std::string line = "ATDT127.0.0.1:" + std::to_string(closedPort()) + "\r";
  rig.send(line);
  EXPECT_EQ(rig.readUntil("\r\nBUSY\r\n"), line + "\r\nBUSY\r\n");
  // A plain AT shows that the modem is back in command mode after the failed dial.
  rig.send("AT\r");
  EXPECT_EQ(rig.take(), "AT\r\r\nOK\r\n");
}

TEST(DialingTest, ATelephoneNumberReachesNoOneAfterAQuarterOfASecond) {
  for (int speed : {300, 9600}) {
    // Digits, an empty dial string and a name with slashes all count as no host.
    for (const char* line : {"ATDT5551234\r", "ATD\r", "ATDTno/such/host\r"}) {
      SCOPED_TRACE(std::to_string(speed) + " " + line);
      ModemRig rig(eightBitLine(speed));
      rig.send(line);
      EXPECT_EQ(rig.take(), line);
      int64_t start = rig.nowMs();
      EXPECT_EQ(rig.readUntil("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
      // A quarter of a second, at any line speed.
      EXPECT_GE(rig.nowMs() - start, 250);
      EXPECT_LE(rig.nowMs() - start, 250 + 10);
    }
  }
}

TEST(DialingTest, NoAnswerWithinS7Seconds) {
  UnansweringServer server;
  ASSERT_TRUE(server.full());
  // The 30 second round leaves S7 untouched and so checks its default; the 3 second round sets the
  // register first.
  for (int seconds : {30, 3}) {
    SCOPED_TRACE(seconds);
    ModemRig rig;
    if (seconds != 30) {
      rig.send("ATS7=" + std::to_string(seconds) + "\r");
      // Throws away the echo and result of ATS7, which readUntil() would otherwise return ahead of
      // the dial line.
      rig.take();
    }
    rig.send(server.dialLine());
    int64_t start = rig.nowMs();
    EXPECT_EQ(rig.readUntil("NO ANSWER\r\n"), server.dialLine() + "\r\nNO ANSWER\r\n");
    EXPECT_GE(rig.nowMs() - start, seconds * 1000);
    // The rig moves its clock at most 500 ms per step, so the result may be seen a little late,
    // but by less than a second.
    EXPECT_LT(rig.nowMs() - start, seconds * 1000 + 1000);
  }
}

TEST(DialingTest, AByteFromTheProgramAbandonsTheDial) {
  UnansweringServer server;
  ASSERT_TRUE(server.full());
  ModemRig rig;
  rig.send(server.dialLine());
  EXPECT_EQ(rig.take(), server.dialLine());
  rig.send("x");
  // The x is neither echoed nor kept as the start of a command, and the result is there without
  // the clock moving.
  EXPECT_EQ(rig.take(), "\r\nNO CARRIER\r\n");
  rig.send("AT\r");
  EXPECT_EQ(rig.take(), "AT\r\r\nOK\r\n");
}

TEST(DialingTest, NoDialWhileACallIsHeld) {
  TcpServer server(greet);
  ModemRig rig;
  rig.send(server.dialLine());
  rig.readUntil("Welcome\r\n");
  // The escape needs a quiet guard time before the first +; readUntil() then lets the one after
  // the third + pass.
  rig.advance(1000);
  rig.send("+++");
  EXPECT_EQ(rig.readUntil("OK\r\n"), "\r\nOK\r\n");
  rig.send(server.dialLine());
  EXPECT_EQ(rig.take(), server.dialLine() + "\r\nERROR\r\n");
}

// DTR dropped for a moment (the port's hang-up) ends the call, or the dial in
// progress, at once and without a result code; the host sees the connection close
// with nothing of what follows, and the modem takes commands again.
TEST(DialingTest, AHangUpEndsTheCallOrTheDialSilently) {
  struct Case {
    const char* what;
    bool connected;
  };
  for (const Case& c : {Case{"a call in data mode", true}, Case{"a dial in progress", false}}) {
    SCOPED_TRACE(c.what);
    // Both are declared before the server, whose destructor joins the thread that writes them. The
    // session fills heard before it sets closed, so seeing closed true makes the text readable
    // here.
    std::string heard;
    std::atomic<bool> closed = false;
    TcpServer server([&](Peer& peer) {
      peer.send("Welcome\r\n");
      peer.receiveText("before\r");
      peer.awaitClose();
      // With a limit of 0 this reads nothing more and returns all the peer has gathered, including
      // what arrived during awaitClose().
      heard = telnetData(peer.receiveUntil([](const std::string&) { return false; }, 0));
      closed = true;
    });
    UnansweringServer silent;
    ASSERT_TRUE(silent.full());
    ModemRig rig;
    if (c.connected) {
      rig.send(server.dialLine());
      rig.readUntil("Welcome\r\n");
      rig.send("before\r");
    } else {
      rig.send(silent.dialLine());
      EXPECT_EQ(rig.take(), silent.dialLine());
    }
    rig.port().hangUp();
    rig.send("ATDT5551234\r");
    // Only the echo may show here: a result code from the hang-up would stand in front of it. The
    // NO CARRIER that follows belongs to this new dial.
    EXPECT_EQ(rig.take(), "ATDT5551234\r");
    EXPECT_EQ(rig.readUntil("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    rig.send("AT\r");
    EXPECT_EQ(rig.take(), "AT\r\r\nOK\r\n");
    if (c.connected) {
      // The server's thread runs in real time, so this wait uses the steady clock and not the
      // rig's.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!closed && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 5);
      EXPECT_TRUE(closed);
      EXPECT_EQ(heard, "before\r\0");
    }
  }
}

}  // namespace
}  // namespace meridox::test
