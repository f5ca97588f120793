// One contract for the serial port, run against the test line and against a real
// pty: what the tests of the program rely on in the fake holds for the real device.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/posix/host_serial_devices.h"
#include "platform/serial_port.h"
#include "support/failure_of.h"
#include "support/fake_line.h"
#include "support/pty.h"
#include "support/virtual_clock.h"

namespace meridox::test {
namespace {

constexpr Site kSite{905};
// The tests parse this string again to check that the settings are still those of the first open.
constexpr const char* kOpenString = "COM1:9600,N,8,1,CS,DS";

// A serial port and the far end of its line.
class Rig {
 public:
  // The rigs are deleted through a pointer to this base, and the pty rig has cleaning up to do.
  virtual ~Rig() = default;
  virtual SerialPort& port() = 0;
  virtual void send(const std::string& bytes) = 0;
  virtual std::string farEndGot(size_t count) = 0;

  // Waits (boundedly) until at least count bytes wait in the port.
  int waitFor(int count) {
    // After three seconds the count reached so far is returned, so callers have to compare it with
    // what they wanted.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int waiting = port().waiting(kSite);
    while (waiting < count && std::chrono::steady_clock::now() < deadline) {
      // With no descriptors in the list the poll is just a sleep of 20 ms, which also serves a
      // device that has none to offer.
      std::vector<pollfd> fds;
      if (port().device()) port().device()->addPollFds(fds);
      ::poll(fds.data(), fds.size(), 20);
      // A port that holds bytes may leave its device unread until it is told that the program
      // waited; without this the count could stand still until the deadline.
      port().waited();
      waiting = port().waiting(kSite);
    }
    return waiting;
  }
};

// Clock, line, devices and port are each built on the one before, so the order of the members
// matters.
class FakeRig : public Rig {
 public:
  FakeRig() { port_.open(kOpenString, kSite); }
  SerialPort& port() override { return port_; }
  void send(const std::string& bytes) override { line_.send(bytes); }
  std::string farEndGot(size_t) override { return line_.received(); }

 private:
  VirtualClock clock_;
  FakeLine line_{clock_};
  FakeSerialDevices devices_{line_};
  BufferedSerialPort port_{devices_};
};

class PtyRig : public Rig {
 public:
  PtyRig() {
    // Must come before the open, which finds the pty through this variable.
    setenv("MERIDOX_COM1", pty_.slave().c_str(), 1);
    port_.open(kOpenString, kSite);
  }
  // The port is closed while the pty still exists; the members would go in the reverse order of
  // their declaration.
  ~PtyRig() override {
    port_.close();
    unsetenv("MERIDOX_COM1");
  }
  SerialPort& port() override { return port_; }
  void send(const std::string& bytes) override { ASSERT_TRUE(pty_.writeMaster(bytes)); }
  std::string farEndGot(size_t count) override { return pty_.readMaster(count); }

 private:
  Pty pty_;
  HostSerialDevices devices_;
  BufferedSerialPort port_{devices_};
};

using RigMaker = std::function<std::unique_ptr<Rig>()>;

class SerialContract : public ::testing::TestWithParam<RigMaker> {
 protected:
  // The first call fetches the maker and the second runs it, so each test starts with a fresh
  // line.
  void SetUp() override { rig = GetParam()(); }
  std::unique_ptr<Rig> rig;
};

// Includes NUL, CR, LF and the flow control characters, which a terminal not set to raw mode would
// change or swallow.
std::string allByteValues() {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

TEST_P(SerialContract, ReceivedBytesArriveUnchangedInOrderAndInReadsOfTheSizeAsked) {
  std::string sent = allByteValues() + allByteValues();
  rig->send(sent);
  std::string got;
  // Ends when everything has come or when a wait brings nothing, so lost bytes fail the comparison
  // below and do not hang the test.
  while (got.size() < sent.size() && rig->waitFor(1) > 0) {
    // Taken before the read, because the free space afterwards must be the capacity less what was
    // held plus what was read. With 512 of 1000 bytes held, a read of 100 would leave 588 free.
    int before = rig->port().waiting(kSite);
    std::string chunk = rig->port().read(100, kSite);
    ASSERT_LE(chunk.size(), 100u);
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(rig->port().freeSpace(),
              rig->port().capacity() - (before - static_cast<int>(chunk.size())));
    got += chunk;
  }
  EXPECT_EQ(got, sent);
  EXPECT_EQ(rig->port().waiting(kSite), 0);
}

TEST_P(SerialContract, WrittenBytesReachTheFarEndUnchanged) {
  std::string sent = allByteValues();
  rig->port().write(sent, kSite);
  rig->port().writeLine("AT", kSite);
  // Three more than the 256 bytes: A, T and the CR.
  EXPECT_EQ(rig->farEndGot(sent.size() + 3), sent + "AT\r");
}

TEST_P(SerialContract, NoMoreThanTheCapacityWaitsAndNothingIsLost) {
  int capacity = rig->port().capacity();
  std::string sent(static_cast<size_t>(capacity) + 1000, 'q');
  // Every 97th byte gets a letter that depends on its place (a at 0, t at 97, m at 194), so a lost
  // or swapped stretch shows up in a run of equal bytes.
  for (size_t i = 0; i < sent.size(); i += 97) sent[i] = static_cast<char>('a' + i % 26);
  rig->send(sent);
  // The port fills up and stops there; the other 1000 bytes have to wait outside it until the
  // reads below make room.
  EXPECT_EQ(rig->waitFor(capacity), capacity);
  EXPECT_EQ(rig->port().freeSpace(), 0);
  std::string got;
  while (got.size() < sent.size() && rig->waitFor(1) > 0) got += rig->port().read(255, kSite);
  EXPECT_EQ(got, sent);
}

TEST_P(SerialContract, BreakDrainedOutputHangUpAndReopening) {
  EXPECT_EQ(rig->port().settings(), parsePortString(kOpenString, kSite));
  rig->port().write("x", kSite);
  // A real line needs time to send its byte, so the test polls with a limit.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!rig->port().lineTakesAByte() && std::chrono::steady_clock::now() < deadline) {
    ::poll(nullptr, 0, 5);
  }
  EXPECT_TRUE(rig->port().lineTakesAByte());
  rig->port().setBreak(true);
  EXPECT_TRUE(rig->port().inBreak());
  rig->port().setBreak(false);
  // With no call up, a hang-up leaves the line as it was.
  rig->port().hangUp();
  // Written just before the close, so closing must not throw away output on its way.
  rig->port().write("y", kSite);
  rig->port().close();
  EXPECT_FALSE(rig->port().lineTakesAByte());
  EXPECT_EQ(failureOf([&] { rig->port().write("y", kSite); }).number, fail::kBadChannel);
  rig->port().open(kOpenString, kSite);
  rig->port().write("z", kSite);
  // The y refused on the closed port is missing, and the bytes from before and after the reopening
  // arrive in order.
  EXPECT_EQ(rig->farEndGot(3), "xyz");
}

TEST_P(SerialContract, NewSettingsApplyToTheOpenLineWhichGoesOnCarryingBytes) {
  SerialPort& port = rig->port();
  // Kept to compare identities: a line closed and reopened would have a new device object.
  SerialDevice* device = port.device();
  rig->send("before");
  ASSERT_EQ(rig->waitFor(6), 6);
  port.reconfigure("COM1:115200,E,7,2,CS,DS", kSite);
  EXPECT_EQ(port.device(), device) << "the line was closed and opened again";
  EXPECT_EQ(port.settings(), (LineSettings{1, 115200, 'E', 7, 2}));
  rig->send("after");
  // Six bytes received before the change and five after it; the first six must stay in the buffer.
  EXPECT_EQ(rig->waitFor(11), 11);
  EXPECT_EQ(port.read(11, kSite), "beforeafter");
  port.write("out", kSite);
  EXPECT_EQ(rig->farEndGot(3), "out");
}

TEST_P(SerialContract, RefusedSettingsLeaveTheLineOpenAsItWas) {
  SerialPort& port = rig->port();
  // A speed of zero, an unknown parity and a speed that is not in use: each must be refused before
  // the line changes.
  for (const char* refused : {"COM1:0,N,8,1", "COM1:9600,Q,8,1", "COM1:12345,N,8,1"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(failureOf([&] { port.reconfigure(refused, kSite); }),
              (Failure{fail::kBadFileName, kSite}));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.settings(), parsePortString(kOpenString, kSite));
  }
  port.write("still", kSite);
  EXPECT_EQ(rig->farEndGot(5), "still");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SerialContract,
    ::testing::Values(RigMaker([] { return std::unique_ptr<Rig>(new FakeRig); }),
                      RigMaker([] { return std::unique_ptr<Rig>(new PtyRig); })),
    [](const ::testing::TestParamInfo<RigMaker>& rig) {
      // The names go by position, so they have to follow the order of the makers above.
      return rig.index == 0 ? std::string("FakeLine") : std::string("Pty");
    });

}  // namespace
}  // namespace meridox::test
