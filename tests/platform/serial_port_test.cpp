/*
 * Runs the buffered serial port against a line held in memory. One LineState is shared by
 * reference: the factory counts opens there, the device takes incoming bytes from it and records
 * what the port does, and the tests change and inspect it from outside. Bytes enter the port's
 * buffer when waiting() looks at the device, so tests put them in incoming and call waiting()
 * before they read. Calling waited() stands for a pause of the program and lets the next look
 * reach the device even while bytes are held.
 */
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace meridox {
namespace {

constexpr Site kSite{902};

// What the far side of the in-test line holds and has seen.
struct LineState {
  std::string incoming;  // bytes the device will hand over
  std::string written;
  std::vector<bool> breaks;
  int hangUps = 0;
  // A test clears this to hold output back on its way out.
  bool drained = true;
  int opens = 0;
  std::vector<int> openedPorts;
  std::vector<LineSettings> changes;
  bool refuseSettings = false;
  int refuseOpenOf = 0;  // a port whose device cannot be opened
  int reads = 0;         // calls of readSome
};

// Holds only a reference, so the state outlives the device and can be inspected after a close. Two
// devices open at once write into the same records.
class TestDevice final : public SerialDevice {
 public:
  explicit TestDevice(LineState& line) : line_(line) {}
  size_t readSome(uint8_t* buffer, size_t max, Site) override {
    // Counted even when nothing is there, so that needless calls show.
    ++line_.reads;
    // Fewer bytes than max means that the device has been emptied; the port uses this to decide
    // when to ask again.
    size_t n = std::min(max, line_.incoming.size());
    std::copy_n(line_.incoming.begin(), n, buffer);
    line_.incoming.erase(0, n);
    return n;
  }
  void write(std::string_view bytes, Site) override { line_.written += bytes; }
  void applySettings(const LineSettings& settings, Site site) override {
    // Raised before the change is recorded, so changes lists accepted settings only.
    if (line_.refuseSettings) raise(fail::kBadFileName, site);
    line_.changes.push_back(settings);
  }
  void setBreak(bool on) override { line_.breaks.push_back(on); }
  void hangUp() override { ++line_.hangUps; }
  bool outputDrained() override { return line_.drained; }
  void drain(Site) override { line_.drained = true; }
  void addPollFds(std::vector<pollfd>&) const override {}

 private:
  LineState& line_;
};

class TestDevices final : public SerialDevices {
 public:
  explicit TestDevices(LineState& line) : line_(line) {}
  std::unique_ptr<SerialDevice> open(const LineSettings& settings, Site site) override {
    // A refused open is not counted either. The default of 0 refuses nothing, since the ports are
    // 1 and 2.
    if (settings.port == line_.refuseOpenOf) raise(fail::kDeviceUnavailable, site);
    ++line_.opens;
    line_.openedPorts.push_back(settings.port);
    return std::make_unique<TestDevice>(line_);
  }

 private:
  LineState& line_;
};

// Counts upwards and starts again after 255: four bytes from 254 are 254, 255, 0 and 1. Bytes lost
// or out of order therefore break the sequence.
std::string bytesFrom(int first, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>((first + i) & 0xFF);
  return out;
}

class SerialPortTest : public ::testing::Test {
 protected:
  // Small enough to fill and wrap within a few reads; a quarter of it is 4 bytes.
  static constexpr size_t kCapacity = 16;
  LineState line;
  TestDevices devices{line};
  // Declared last and so destroyed first, while the line it may still use exists.
  BufferedSerialPort port{devices, kCapacity};
};

TEST_F(SerialPortTest, RingBufferKeepsOrderAcrossTheWrap) {
  port.open("COM1:9600,N,8,1", kSite);
  constexpr int kTotal = 200;
  line.incoming = bytesFrom(0, kTotal);
  int consumed = 0;
  // Uneven reads move the head round the ring many times.
  for (int round = 0; consumed < kTotal; ++round) {
    SCOPED_TRACE(round);
    // Without this the port would not refill while more than a quarter is held, and the count
    // expected below would be wrong.
    port.waited();
    int held = std::min<int>(kCapacity, kTotal - consumed);
    ASSERT_EQ(port.waiting(kSite), held);
    EXPECT_EQ(port.freeSpace(), static_cast<int>(kCapacity) - held);
    // Asks for 5 to 13 bytes in turn. The first three reads take 5, 6 and 7, together 18, so the
    // third already passes the end of the 16 bytes.
    int ask = 5 + round % 9;
    std::string got = port.read(ask, kSite);
    ASSERT_EQ(static_cast<int>(got.size()), std::min(ask, held));
    EXPECT_EQ(got, bytesFrom(consumed, static_cast<int>(got.size())));
    consumed += static_cast<int>(got.size());
  }
  EXPECT_EQ(port.waiting(kSite), 0);
}

TEST_F(SerialPortTest, BufferStopsAtCapacityAndLeavesTheRestInTheDevice) {
  port.open("COM1:", kSite);
  line.incoming = bytesFrom(0, 40);
  EXPECT_EQ(port.capacity(), static_cast<int>(kCapacity));
  EXPECT_EQ(port.waiting(kSite), static_cast<int>(kCapacity));
  EXPECT_EQ(port.freeSpace(), 0);
  // 24 of the 40 bytes stay behind; the port must not take what it cannot hold.
  EXPECT_EQ(line.incoming.size(), 40 - kCapacity);
  EXPECT_EQ(port.read(5, kSite), bytesFrom(0, 5));
  EXPECT_EQ(port.freeSpace(), 5);
  // Eleven bytes are held, more than a quarter, so only a wait gets the five free places filled.
  port.waited();
  EXPECT_EQ(port.waiting(kSite), static_cast<int>(kCapacity));
  EXPECT_EQ(port.read(static_cast<int>(kCapacity), kSite), bytesFrom(5, kCapacity));
}

TEST_F(SerialPortTest, BetweenWaitsTheDeviceIsReadOnlyOnceAQuarterIsLeft) {
  port.open("COM1:", kSite);
  line.incoming = bytesFrom(0, 100);
  struct Step {
    int take;      // bytes read from the port before looking
    bool waited;   // the program waited in between
    int expected;  // what waiting() says then
  };
  const Step steps[] = {
      {0, false, 16},  // an empty buffer is filled
      {11, false, 5},  // five left: more than a quarter, the device is not read
      {1, false, 16},  // a quarter left: filled again
      {3, true, 16},   // after a wait the device is read whatever is held
      {16, false, 16},
  };
  std::string got;
  for (const Step& step : steps) {
    SCOPED_TRACE(got.size());
    got += port.read(step.take, kSite);
    if (step.waited) port.waited();
    EXPECT_EQ(port.waiting(kSite), step.expected);
  }
  got += port.read(16, kSite);
  // The steps took 0, 11, 1, 3 and 16 bytes, and the last read 16 more: 47, with none lost at a
  // refill.
  EXPECT_EQ(got, bytesFrom(0, 47));
}

TEST_F(SerialPortTest, ADeviceThatCameBackShortIsAskedAgainOnceItsBytesAreTaken) {
  port.open("COM1:", kSite);
  line.incoming = "abc";
  struct Step {
    int take;          // bytes read from the port before looking
    bool waited;       // the program waited in between
    int expected;      // what waiting() says then
    int readsSoFar;    // calls of the device's read by then
    const char* more;  // bytes arriving at the device after the look
  };
  // The first look gets 3 bytes where 16 were asked for, so the quarter rule is suspended: one
  // byte left is under a quarter, and still the device is not asked. It is asked once the port is
  // empty or the program has waited.
  const Step steps[] = {
      {0, false, 3, 1, ""},     // three of sixteen: the device is empty now
      {0, false, 3, 1, "de"},   // nothing asked of it while its bytes are held
      {2, false, 1, 1, ""},     // nor while one of them is left
      {1, false, 2, 2, "fgh"},  // all taken: asked again
      {0, true, 5, 3, ""},      // after a wait it is asked whatever is held
  };
  std::string got;
  for (const Step& step : steps) {
    SCOPED_TRACE(got.size());
    got += port.read(step.take, kSite);
    if (step.waited) port.waited();
    EXPECT_EQ(port.waiting(kSite), step.expected);
    // The byte count alone would not show a needless call to the device.
    EXPECT_EQ(line.reads, step.readsSoFar);
    // Added after the look, so only the next row can find these bytes.
    line.incoming += step.more;
  }
  got += port.read(16, kSite);
  EXPECT_EQ(got, "abcdefgh");
}

TEST_F(SerialPortTest, ReadTakesNoMoreThanAskedOrHeld) {
  port.open("COM1:", kSite);
  line.incoming = "abcdef";
  port.waiting(kSite);
  // Zero and negative counts give an empty string, not a failure, and take nothing from the
  // buffer.
  EXPECT_EQ(port.read(0, kSite), "");
  EXPECT_EQ(port.read(-3, kSite), "");
  EXPECT_EQ(port.read(2, kSite), "ab");
  EXPECT_EQ(port.read(50, kSite), "cdef");
  EXPECT_EQ(port.read(1, kSite), "");
  EXPECT_EQ(port.freeSpace(), static_cast<int>(kCapacity));
}

TEST_F(SerialPortTest, ClosingDropsBufferedBytesAndMakesReadsAndWritesFail) {
  port.open("COM1:", kSite);
  line.incoming = "xyz";
  port.waiting(kSite);
  port.close();
  EXPECT_FALSE(port.isOpen());
  // A closed port holds nothing, so its whole capacity counts as free.
  EXPECT_EQ(port.freeSpace(), static_cast<int>(kCapacity));
  // The plus signs turn both lambdas into plain function pointers of one type, which the list
  // needs.
  for (auto action :
       {+[](SerialPort& p) { p.write("a", kSite); }, +[](SerialPort& p) { p.read(1, kSite); }}) {
    try {
      action(port);
      ADD_FAILURE() << "no failure on a closed port";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure, (Failure{fail::kBadChannel, kSite}));
    }
  }
}

TEST_F(SerialPortTest, WritesPassUnchangedAndLinesEndInOneCarriageReturn) {
  port.open("COM1:", kSite);
  std::string all = bytesFrom(0, 256);
  port.write(all, kSite);
  port.writeLine("ATDT555", kSite);
  // The CR, LF and NUL among the 256 values pass as they are, and the line gets a CR without an
  // LF.
  EXPECT_EQ(line.written, all + "ATDT555\r");
}

TEST_F(SerialPortTest, BreakStartsAndEndsOnlyOnItsEdges) {
  port.open("COM1:300,E,7,1", kSite);
  port.setBreak(true);
  port.setBreak(true);  // still in break: no second start
  EXPECT_TRUE(port.inBreak());
  port.setBreak(false);
  port.setBreak(false);
  port.setBreak(true);
  // Five calls made three changes, and only those reached the device.
  EXPECT_EQ(line.breaks, (std::vector<bool>{true, false, true}));
  port.close();  // a port closed in break ends the break
  EXPECT_EQ(line.breaks, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(port.inBreak());
}

TEST_F(SerialPortTest, TheLineTakesAByteOnceItsOutputHasDrained) {
  EXPECT_FALSE(port.lineTakesAByte());  // nothing open
  port.open("COM2:", kSite);
  EXPECT_TRUE(port.lineTakesAByte());
  line.drained = false;
  EXPECT_FALSE(port.lineTakesAByte());
}

TEST_F(SerialPortTest, APortNotOpenIgnoresBreakAndHangUp) {
  // Dropped, not remembered: the port opened afterwards must not start in break.
  port.setBreak(true);
  port.hangUp();
  EXPECT_FALSE(port.inBreak());
  port.open("COM1:", kSite);
  EXPECT_TRUE(line.breaks.empty());
  EXPECT_EQ(line.hangUps, 0);
}

TEST_F(SerialPortTest, HangingUpKeepsTheBytesReceivedAndTheLineOpen) {
  port.open("COM1:1200,N,8,1", kSite);
  line.incoming = "last words";
  EXPECT_EQ(port.waiting(kSite), 10);
  port.hangUp();
  EXPECT_EQ(line.hangUps, 1);
  EXPECT_TRUE(port.isOpen());
  // Still one open, so the hang-up did not work by closing the line and opening it again.
  EXPECT_EQ(line.opens, 1);
  EXPECT_EQ(port.read(16, kSite), "last words");
}

TEST_F(SerialPortTest, RefusedOpenStringRaises64AndOpensNothing) {
  try {
    port.open("COM1:300,X", kSite);
    ADD_FAILURE() << "accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure, (Failure{fail::kBadFileName, kSite}));
  }
  EXPECT_FALSE(port.isOpen());
  // The string is checked before a device is asked for.
  EXPECT_EQ(line.opens, 0);
}

TEST_F(SerialPortTest, ReconfiguringTheSamePortKeepsTheLineOpenAndItsBytes) {
  port.open("COM1:300,E,7,1", kSite);
  line.incoming = "held";
  port.waiting(kSite);
  // The lower case name is still the same port, so the device is kept and receives all the new
  // settings in one call.
  port.reconfigure("com1:115200,N,8,2", kSite);
  EXPECT_EQ(line.opens, 1);
  EXPECT_EQ(line.changes, (std::vector<LineSettings>{{1, 115200, 'N', 8, 2}}));
  EXPECT_EQ(port.settings(), (LineSettings{1, 115200, 'N', 8, 2}));
  EXPECT_EQ(port.read(10, kSite), "held");
}

TEST_F(SerialPortTest, RefusedReconfigurationLeavesTheLineAsItWas) {
  struct Case {
    const char* what;
    const char* openString;
    bool deviceRefuses;
    Failure failure;
  };
  const Case cases[] = {
      {"a string the port refuses", "COM1:9600,X", false, {fail::kBadFileName, kSite}},
      {"speed 0, which would hang up", "COM1:0,N,8,1", false, {fail::kBadFileName, kSite}},
      {"settings the device refuses", "COM1:9600,N,8,1", true, {fail::kBadFileName, kSite}},
      {"the other port, not there", "COM2:9600,N,8,1", false, {fail::kDeviceUnavailable, kSite}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset in place, as the port still holds a device that refers to this object from the row
    // before.
    line = LineState{};
    line.refuseSettings = c.deviceRefuses;
    // Matters only to the last row, the one that names COM2:.
    line.refuseOpenOf = 2;
    port.open("COM1:300,E,7,1", kSite);
    line.incoming = "kept";
    port.waiting(kSite);
    try {
      port.reconfigure(c.openString, kSite);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure, c.failure);
    }
    // The device accepts settings in the first two rows, so an empty list there proves that the
    // port refused before passing them on.
    EXPECT_TRUE(line.changes.empty());
    EXPECT_EQ(port.settings(), (LineSettings{1, 300, 'E', 7, 1}));
    // Neither the bytes already received nor the way out may suffer from a refusal.
    EXPECT_EQ(port.read(10, kSite), "kept");
    port.write("on", kSite);
    EXPECT_EQ(line.written, "on");
  }
}

TEST_F(SerialPortTest, ReconfiguringToTheOtherPortOpensItThenDropsTheFirst) {
  port.open("COM1:300,E,7,1", kSite);
  port.setBreak(true);
  line.incoming = "old";
  port.waiting(kSite);
  port.reconfigure("COM2:2400,N,8,1", kSite);
  // The new port comes second and the old one is given up only after that, which is why a failed
  // open can leave the old line in use.
  EXPECT_EQ(line.openedPorts, (std::vector<int>{1, 2}));
  // The new device gets its settings when it is opened, not as a change.
  EXPECT_TRUE(line.changes.empty());
  // The false comes from dropping the first port while it was in break.
  EXPECT_EQ(line.breaks, (std::vector<bool>{true, false}));
  EXPECT_FALSE(port.inBreak());
  EXPECT_EQ(port.settings().port, 2);
  // Bytes from the first port must not be taken for input of the second.
  EXPECT_EQ(port.waiting(kSite), 0);
}

TEST_F(SerialPortTest, ReconfiguringAClosedPortOpensIt) {
  // With no line to change, this has to act as a plain open.
  port.reconfigure("COM2:1200,O,8,2", kSite);
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(line.openedPorts, (std::vector<int>{2}));
  EXPECT_EQ(port.settings(), (LineSettings{2, 1200, 'O', 8, 2}));
}

}  // namespace
}  // namespace meridox
