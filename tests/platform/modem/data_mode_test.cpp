// The modem on line with TCP servers on 127.0.0.1: data both ways through telnet or
// plain TCP, the +++ escape and ATO, hanging up, and hosts that send telnet garbage.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "modem_rig.h"
#include "platform/posix/tty_restore.h"

namespace meridox::test {
namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;

constexpr char kConnect[] = "\r\nCONNECT 1200\r\n";

// What a server session received, handed to the test.
class Received {
 public:
  void set(std::string bytes) { promise_.set_value(std::move(bytes)); }
  std::string get() {
    std::future<std::string> future = promise_.get_future();
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "(none)";
    return future.get();
  }

 private:
  std::promise<std::string> promise_;
};

std::string withoutOne(std::string bytes, char value) {
  bytes.erase(bytes.find(value), 1);
  return bytes;
}

// Dials the server and reads up to the end of the result CONNECT.
void dial(ModemRig& rig, const TcpServer& server) {
  rig.send(server.dialLine());
  ASSERT_EQ(rig.readUntil(kConnect), server.dialLine() + kConnect);
}

TEST(DataModeTest, EscapeWithGuardTimesAndBackOnline) {
  auto received = std::make_shared<Received>();
  auto escaped = std::make_shared<std::promise<void>>();
  TcpServer server([received, escaped](Peer& peer) {
    peer.send("Welcome\r\n");
    escaped->get_future().wait_for(std::chrono::seconds(10));
    peer.send("held\r\n");
    received->set(peer.receiveText("after"));
    peer.send("back\r\n");
    peer.awaitClose();
  });
  ModemRig rig;
  dial(rig, server);
  EXPECT_EQ(rig.readUntil("Welcome\r\n"), "Welcome\r\n");
  rig.advance(1000);
  rig.send("+++");
  // Command mode only after a guard time of quiet after the third +.
  EXPECT_EQ(rig.take(), "");
  EXPECT_EQ(rig.readUntil("OK\r\n"), "\r\nOK\r\n");
  // What the host sends now waits until the modem is back on line.
  escaped->set_value();
  EXPECT_EQ(rig.readUntil("held", 300), "");
  rig.send("ATS12?\r");
  EXPECT_EQ(rig.take(), "ATS12?\r\r\n050\r\n\r\nOK\r\n");
  rig.send("ATO\r");
  EXPECT_EQ(rig.readUntil("held\r\n"), "ATO\r"s + kConnect + "held\r\n");
  rig.send("after");
  EXPECT_EQ(rig.readUntil("back\r\n"), "back\r\n");
  // The escape characters went to the host too; the commands did not.
  EXPECT_EQ(received->get(), "+++after");
}

TEST(DataModeTest, NoEscapeWithoutTheGuardTimes) {
  struct Step {
    int64_t waitMs;
    const char* bytes;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool escapes;
  };
  const Case cases[] = {
      {"quiet before and after", {{1000, "+++"}, {1000, ""}}, true},
      {"data just before", {{1000, "x+++"}, {2000, ""}}, false},
      {"data just after", {{1000, "+++"}, {500, "x"}, {2000, ""}}, false},
      {"too slow between", {{1000, "+"}, {1100, "+"}, {100, "+"}, {2000, ""}}, false},
      {"only two", {{1000, "++"}, {2000, ""}}, false},
      {"four", {{1000, "++++"}, {2000, ""}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TcpServer server([](Peer& peer) { peer.awaitClose(); });
    ModemRig rig;
    dial(rig, server);
    std::string got;
    for (const Step& step : c.steps) {
      rig.advance(step.waitMs);
      got += rig.take();
      rig.send(step.bytes);
      got += rig.take();
    }
    EXPECT_EQ(got, c.escapes ? "\r\nOK\r\n" : "");
  }
}

TEST(DataModeTest, HostHangingUpGivesNoCarrier) {
  TcpServer server([](Peer& peer) { peer.send("Bye\r\n"); });
  ModemRig rig;
  dial(rig, server);
  EXPECT_EQ(rig.readUntil("NO CARRIER\r\n"), "Bye\r\n\r\nNO CARRIER\r\n");
  rig.send("ATO\r");
  EXPECT_EQ(rig.take(), "ATO\r\r\nNO CARRIER\r\n");
}

TEST(DataModeTest, HangUpInCommandModeOrLosingTheHostThere) {
  auto closed = std::make_shared<Received>();
  TcpServer server([closed](Peer& peer) {
    peer.awaitClose();
    closed->set("closed");
  });
  ModemRig rig;
  dial(rig, server);
  rig.advance(1000);
  rig.send("+++");
  EXPECT_EQ(rig.readUntil("OK\r\n"), "\r\nOK\r\n");
  rig.send("ATH0\r");
  EXPECT_EQ(rig.take(), "ATH0\r\r\nOK\r\n");
  EXPECT_EQ(closed->get(), "closed");

  // The host leaves while the modem is in command mode: NO CARRIER there too.
  auto leave = std::make_shared<std::promise<void>>();
  TcpServer leaving([leave](Peer&) { leave->get_future().wait_for(std::chrono::seconds(10)); });
  dial(rig, leaving);
  rig.advance(1000);
  rig.send("+++");
  EXPECT_EQ(rig.readUntil("OK\r\n"), "\r\nOK\r\n");
  leave->set_value();
  EXPECT_EQ(rig.readUntil("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
  rig.send("ATO\r");
  EXPECT_EQ(rig.take(), "ATO\r\r\nNO CARRIER\r\n");
}

TEST(DataModeTest, NegotiatesLikeATelnetClient) {
  auto received = std::make_shared<Received>();
  TcpServer server([received](Peer& peer) {
    // WILL ECHO, WILL SGA, DO TTYPE, DO NAWS, WILL option 200, then data.
    peer.send("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x18\xFF\xFD\x1F\xFF\xFB\xC8hi");
    received->set(peer.receiveText("\xFF\xFC\x00", 5000));
    peer.awaitClose();
  });
  ModemRig rig;
  dial(rig, server);
  EXPECT_EQ(rig.readUntil("hi"), "hi");
  std::string wire = received->get();
  for (const char* answer : {
           "\xFF\xFD\x01",  // DO ECHO
           "\xFF\xFD\x03",  // DO SGA
           "\xFF\xFC\x18",  // WONT TTYPE
           "\xFF\xFC\x1F",  // WONT NAWS
           "\xFF\xFE\xC8",  // DONT 200
           "\xFF\xFB\x03",  // WILL SGA
       }) {
    EXPECT_NE(wire.find(answer), std::string::npos) << testing::PrintToString(answer);
  }
  // Binary both ways is asked for.
  EXPECT_NE(wire.find("\xFF\xFD\x00"s), std::string::npos);
  EXPECT_NE(wire.find("\xFF\xFB\x00"s), std::string::npos);
}

TEST(DataModeTest, EveryByteValuePassesBothWaysThroughTelnet) {
  auto received = std::make_shared<Received>();
  TcpServer server([received](Peer& peer) {
    // WILL ECHO, WILL SGA, WILL BINARY, DO BINARY.
    peer.send("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00"s);
    std::string escaped;
    for (char c : everyByte()) {
      escaped += c;
      if (c == '\xFF') escaped += c;
    }
    peer.send(escaped + escaped);
    received->set(
        peer.receiveUntil([](const std::string& wire) { return telnetData(wire).size() >= 512; }));
    peer.awaitClose();
  });
  ModemRig rig;
  dial(rig, server);
  EXPECT_EQ(rig.readCount(512), everyByte() + everyByte());
  rig.send(everyByte() + everyByte());
  std::string wire = received->get();
  // Byte for byte, CR without a NUL after it (the line is binary), 0xFF doubled.
  EXPECT_EQ(telnetData(wire), everyByte() + everyByte());
  EXPECT_NE(wire.find("\xFE\xFF\xFF\x00"s), std::string::npos);
}

TEST(DataModeTest, PlainTcpHostGetsNoNegotiation) {
  auto received = std::make_shared<Received>();
  TcpServer server([received](Peer& peer) {
    peer.send(withoutOne(everyByte(), '\xFF'));
    received->set(peer.receiveUntil([](const std::string& got) { return got.size() >= 257; }));
    peer.awaitClose();
  });
  ModemRig rig;
  dial(rig, server);
  // A plain host's 0xFF would read as a telnet command; every other byte passes.
  EXPECT_EQ(rig.readCount(255), withoutOne(everyByte(), '\xFF'));
  rig.send(everyByte());
  // Nothing but the data, with 0xFF doubled; no CR NUL either.
  EXPECT_EQ(received->get(), everyByte() + "\xFF");
}

TEST(DataModeTest, BreakOnLineReachesTheHostAsTelnetBreak) {
  struct Case {
    const char* what;
    std::string greeting;  // what the host sends first
  };
  const Case cases[] = {
      {"a telnet host", "\xFF\xFB\x03hi"},  // WILL SGA
      {"a host that has said nothing telnet yet", "hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto received = std::make_shared<Received>();
    TcpServer server([received, greeting = c.greeting](Peer& peer) {
      peer.send(greeting);
      received->set(peer.receiveText("after"));
      peer.awaitClose();
    });
    ModemRig rig;
    dial(rig, server);
    EXPECT_EQ(rig.readUntil("hi"), "hi");
    rig.port().setBreak(true);
    rig.port().setBreak(false);
    rig.send("after");
    std::string wire = received->get();
    EXPECT_NE(wire.find("\xFF\xF3"
                        "after"),
              std::string::npos)
        << testing::PrintToString(wire);
  }
}

TEST(DataModeTest, SevenBitLineClearsTheEighthBitBothWays) {
  auto received = std::make_shared<Received>();
  TcpServer server([received](Peer& peer) {
    peer.send("\xC8\xE9");
    received->set(peer.receiveUntil([](const std::string& got) { return got.size() >= 2; }));
    peer.awaitClose();
  });
  LineSettings settings = eightBitLine();
  settings.dataBits = 7;
  settings.parity = 'E';
  ModemRig rig(settings);
  dial(rig, server);
  EXPECT_EQ(rig.readCount(2), "Hi");
  rig.send("\xCF\xEB");
  EXPECT_EQ(received->get(), "Ok");
}

TEST(DataModeTest, ReopeningThePortOrNewSettingsKeepTheCall) {
  struct Case {
    const char* what;
    std::function<void(ModemRig&, const LineSettings&)> change;
  };
  const Case cases[] = {
      {"port opened again", [](ModemRig& rig, const LineSettings& s) { rig.reattach(s); }},
      {"settings applied",
       [](ModemRig& rig, const LineSettings& s) { rig.port().applySettings(s, kModemSite); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TcpServer server([](Peer& peer) {
      peer.receiveText("ping");
      peer.send("pong");
      peer.awaitClose();
    });
    ModemRig rig;
    dial(rig, server);
    c.change(rig, eightBitLine(115200));
    rig.send("ping");
    EXPECT_EQ(rig.readUntil("pong"), "pong");
    rig.advance(1000);
    rig.send("+++");
    EXPECT_EQ(rig.readUntil("OK\r\n"), "\r\nOK\r\n");
    rig.send("ATO\r");
    EXPECT_EQ(rig.take(), "ATO\r\r\nCONNECT 115200\r\n");
  }
}

TEST(DataModeTest, TelnetGarbageLosesNoDataBytes) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;  // sent apart, so that reads may end inside commands
    std::string data;                 // the data bytes among them
  };
  const std::vector<Case> cases = {
      {"doubled IAC split",
       {"abc\xFF",
        "\xFF"s
        "def"},
       "abc\xFF"s
       "def"},
      {"command split",
       {"abc\xFF",
        "\xFB\x01"s
        "def"},
       "abcdef"},
      {"option split",
       {"abc\xFF\xFD",
        "\x18"s
        "def"},
       "abcdef"},
      {"start of compression", {"hello\xFF\xFA\x56\xFF\xF0world"s}, "helloworld"},
      {"compression split", {"hello\xFF\xFA", "\x56\xFF\xF0world"s}, "helloworld"},
      {"empty terminal type", {"one\xFF\xFA\x18", "\xFF\xF0two"s}, "onetwo"},
      {"empty ZMP and bad NEW-ENVIRON",
       {"a\xFF\xFA\x5D\xFF\xF0"s,
        "b\xFF\xFA\x27\x00\x03\x02\xFF\xF0"s
        "c"},
       "abc"},
      {"unknown commands",
       {"a\xFF\x01"
        "b\xFF\xF1\xFF\xF9"
        "c"},
       "abc"},
      {"subnegotiation ended by another command",
       {"x\xFF\xFA\x01\x02\xFF\xFB\x01"
        "z"},
       "xz"},
      {"IAC at the very end", {"last\xFF"}, "last"},
      {"doubled IAC inside a subnegotiation, split",
       {"a\xFF\xFA\x18\x01\xFF",
        "\xFF\x02\xFF\xF0"s
        "b"},
       "ab"},
      {"end of a subnegotiation split", {"x\xFF\xFA\x18zz\xFF", "\xF0y"s}, "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TcpServer server([&c](Peer& peer) {
      for (const std::string& chunk : c.chunks) {
        peer.send(chunk);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    ModemRig rig;
    dial(rig, server);
    EXPECT_EQ(rig.readUntil("NO CARRIER\r\n"), c.data + "\r\nNO CARRIER\r\n");
  }
}

// However long a subnegotiation runs, nothing of it is shown, and the data after its
// end is.
TEST(DataModeTest, AnEndlessSubnegotiationIsDroppedToItsEnd) {
  TcpServer server([](Peer& peer) {
    peer.send("before\xFF\xFA\x18" + std::string(40000, 'q'));
    peer.send(
        "\xFF\xF0"
        "end");
  });
  ModemRig rig;
  dial(rig, server);
  std::string got = rig.readUntil("NO CARRIER\r\n");
  EXPECT_EQ(got, "before" + std::string("end\r\nNO CARRIER\r\n")) << got.size();
}

// A signal that kills the program during a call sends the farewell (a transfer's
// cancel run) straight to the host; cleared, or once the call is over, nothing goes.
TEST(DataModeTest, TheFarewellGoesToTheHostOfTheCallUp) {
  auto received = std::make_shared<Received>();
  TcpServer server([received](Peer& peer) {
    peer.send("ready\r\n");
    received->set(peer.receiveText("\x18\x18\x18\x18"));
    peer.awaitClose();
  });
  ModemRig rig;
  dial(rig, server);
  EXPECT_EQ(rig.readUntil("ready\r\n"), "ready\r\n");
  rig.port().setSignalFarewell("\x18\x18\x18\x18");
  restoreKeptTtys();  // what the handler of SIGTERM does first
  EXPECT_EQ(received->get(), "\x18\x18\x18\x18");
}

// A write waits for a host that takes nothing for two seconds of the modem's own clock,
// not of the host's: a clock that stands still waits for a host that reads late, one
// that has run on past the two seconds gives 24 at once.
TEST(DataModeTest, AWriteWaitsForAStalledHostByTheModemsClock) {
  struct Case {
    const char* what;
    int64_t stepMs;  // how far the clock moves each time it is read while writing
    bool timesOut;
  };
  for (const Case& c : {Case{"the clock stands still", 0, false},
                        Case{"the clock runs past the wait", 2500, true}}) {
    SCOPED_TRACE(c.what);
    constexpr size_t kTotal = 16 << 20;
    std::atomic<size_t> got = 0;
    std::atomic<bool> stop = false;
    TcpServer server([&](Peer& peer) {
      // Takes nothing for two and a half seconds, then everything.
      for (int i = 0; i < 250 && !stop; ++i) std::this_thread::sleep_for(10ms);
      std::string all = peer.receiveUntil(
          [&](const std::string& bytes) { return stop || bytes.size() >= kTotal; }, 30000);
      got = all.size();
    });
    int64_t now = 0;
    int64_t step = 0;
    VirtualModem modem([&] { return now += step; });
    std::unique_ptr<SerialDevice> port = modem.attach(eightBitLine());
    port->write(server.dialLine(), kModemSite);
    std::string heard;
    for (int i = 0; i < 500 && heard.find("CONNECT") == std::string::npos; ++i) {
      now += 50;
      ::poll(nullptr, 0, 5);
      port->service();
      uint8_t buffer[256];
      size_t n = port->readSome(buffer, sizeof buffer, kModemSite);
      heard.append(reinterpret_cast<char*>(buffer), n);
    }
    ASSERT_NE(heard.find("CONNECT"), std::string::npos) << heard;
    step = c.stepMs;
    const std::string block(64 << 10, 'a');
    bool timedOut = false;
    try {
      for (size_t sent = 0; sent < kTotal; sent += block.size()) port->write(block, kModemSite);
      port->drain(kModemSite);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number, fail::kDeviceTimeout);
      timedOut = true;
    }
    EXPECT_EQ(timedOut, c.timesOut);
    if (!c.timesOut) {
      port.reset();
      auto deadline = std::chrono::steady_clock::now() + 30s;
      while (got < kTotal && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 10);
      EXPECT_GE(got, kTotal);
    }
    stop = true;
  }
}

}  // namespace
}  // namespace meridox::test
