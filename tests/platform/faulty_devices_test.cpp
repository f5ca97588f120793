// Every operation of the program's devices that names a site can be made to fail there
// from outside, before it does its work: the test platform wraps the real devices.
#include "support/faulty_devices.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/failure_of.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// Failures are planted at kFaulty, while preparation and the reading of effects use kFine. That
// keeps the helper calls from using up a planted failure or adding to the visits counted at
// kFaulty.
constexpr Site kFaulty{907};
constexpr Site kFine{908};

TEST(FaultyDevicesTest, EveryOperationFailsAtTheSiteNamedAndDoesNothing) {
  struct Case {
    const char* what;
    std::function<void(TestPlatform&, Site)> operation;
    // Returns the state as text so that two platforms can be compared. For operations that only
    // read, the file's content serves as a check that nothing was disturbed.
    std::function<std::string(TestPlatform&)> effect;  // what the operation leaves
  };
  auto fileText = [](TestPlatform& tp) { return tp.dir.read("F.TXT"); };
  auto sent = [](TestPlatform& tp) { return tp.line.received(); };
  // Opens at kFine, so in the read and write cases the planted failure strikes the operation on
  // the open file and not the open before it.
  auto file = [](TestPlatform& tp, OpenMode mode) { return tp.files->open("F.TXT", mode, kFine); };
  const Case cases[] = {
      {"open a file",
       [&](TestPlatform& tp, Site s) { tp.files->open("NEW.TXT", OpenMode::Output, s); },
       [](TestPlatform& tp) { return std::string(tp.dir.exists("NEW.TXT") ? "made" : ""); }},
      {"remove a file", [](TestPlatform& tp, Site s) { tp.files->remove("F.TXT", s); }, fileText},
      {"replace a file",
       [](TestPlatform& tp, Site s) {
         // Written straight to the directory, past the devices that can fail, so the replacement
         // exists both times the operation runs. If the failed replace did anything, F.TXT would
         // read "new" instead of its first content.
         tp.dir.write("G.TXT", "new");
         tp.files->replace("G.TXT", "F.TXT", s);
       },
       fileText},
      {"list files", [](TestPlatform& tp, Site s) { tp.files->list("*.*", s); }, fileText},
      {"write a file", [&](TestPlatform& tp, Site s) { file(tp, OpenMode::Append)->write("x", s); },
       fileText},
      {"read a field", [&](TestPlatform& tp, Site s) { file(tp, OpenMode::Input)->readField(s); },
       fileText},
      {"read a line", [&](TestPlatform& tp, Site s) { file(tp, OpenMode::Input)->readLine(s); },
       fileText},
      {"test the end", [&](TestPlatform& tp, Site s) { file(tp, OpenMode::Input)->atEnd(s); },
       fileText},
      {"read a record",
       [&](TestPlatform& tp, Site s) { file(tp, OpenMode::Records)->readRecord(1, s); }, fileText},
      {"write a record",
       [&](TestPlatform& tp, Site s) { file(tp, OpenMode::Records)->writeRecord(1, "r", s); },
       fileText},
      {"read at an offset",
       [&](TestPlatform& tp, Site s) { file(tp, OpenMode::Records)->readAt(0, 4, s); }, fileText},
      {"take the length", [&](TestPlatform& tp, Site s) { file(tp, OpenMode::Input)->length(s); },
       fileText},
      {"open the printer", [](TestPlatform& tp, Site s) { tp.printer->open("LPT1:", s); },
       [](TestPlatform& tp) { return tp.dir.read("printer.prn"); }},
      {"print", [](TestPlatform& tp, Site s) { tp.printer->open("LPT1:", kFine)->write("p\r", s); },
       [](TestPlatform& tp) { return tp.dir.read("printer.prn"); }},
      {"set the print width", [](TestPlatform& tp, Site s) { tp.printer->setWidth("LPT1:", 1, s); },
       [](TestPlatform& tp) {
         // The width cannot be read back here, so two characters are printed: a width of 1 that
         // had taken hold would show in the printed output.
         tp.printer->open("LPT1:", kFine)->write("ab", kFine);
         return tp.dir.read("printer.prn");
       }},
      {"open the port", [](TestPlatform& tp, Site s) { tp.serial.open("COM2:", s); },
       [](TestPlatform& tp) { return std::to_string(tp.serial.settings().port); }},
      {"reconfigure the port",
       [](TestPlatform& tp, Site s) { tp.serial.reconfigure("COM1:1200", s); },
       [](TestPlatform& tp) { return std::to_string(tp.serial.settings().speed); }},
      {"write to the port", [](TestPlatform& tp, Site s) { tp.serial.write("w", s); }, sent},
      {"drain the port", [](TestPlatform& tp, Site s) { tp.serial.drain(s); }, sent},
      {"see what waits", [](TestPlatform& tp, Site s) { tp.serial.waiting(s); },
       [](TestPlatform& tp) { return std::to_string(tp.port.freeSpace()); }},
      {"read the port", [](TestPlatform& tp, Site s) { tp.serial.read(1, s); },
       [](TestPlatform& tp) { return std::to_string(tp.port.waiting(kFine)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected state comes from a twin platform prepared in the same way. Taking it from tp
    // beforehand would not do, because some effects print or open the printer and so change what
    // they measure. Any change to the preparation must be made to both platforms.
    TestPlatform untouched;
    untouched.dir.write("F.TXT", "kept,1\r\n");
    untouched.serial.open("COM1:300,E,7,1", kFine);
    untouched.line.send("in");
    std::string before = c.effect(untouched);

    TestPlatform tp;
    tp.dir.write("F.TXT", "kept,1\r\n");
    tp.serial.open("COM1:300,E,7,1", kFine);
    tp.line.send("in");
    tp.faults.failAt(kFaulty, fail::kDiskMediaError);
    EXPECT_EQ(failureOf([&] { c.operation(tp, kFaulty); }),
              (Failure{fail::kDiskMediaError, kFaulty}));
    // A call that fails still counts as a visit, and the preparation at kFine does not count here.
    EXPECT_EQ(tp.faults.visits(kFaulty), 1);
    EXPECT_EQ(c.effect(tp), before) << "the failed operation did its work";
    // An exception from this second call would fail the test, which shows that failAt without
    // counts plants a single failure with no successes before it.
    c.operation(tp, kFaulty);  // planted once: the next one runs
  }
}

TEST(FaultyDevicesTest, PlannedFailuresComeAfterTheSuccessesAskedForAndAsOftenAsAsked) {
  TestPlatform tp;
  tp.serial.open("COM1:", kFine);
  // Two failures after one success: the write of "1" passes, both writes of "x" fail, and "2"
  // passes again. That makes four visits to kFaulty, and no "x" reaches the line.
  tp.faults.failAt(kFaulty, fail::kDeviceTimeout, 2, 1);
  tp.serial.write("1", kFaulty);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(failureOf([&] { tp.serial.write("x", kFaulty); }),
              (Failure{fail::kDeviceTimeout, kFaulty}));
  }
  tp.serial.write("2", kFaulty);
  tp.serial.write("3", kFine);
  EXPECT_EQ(tp.line.received(), "123");
  EXPECT_EQ(tp.faults.visits(kFaulty), 4);
  EXPECT_EQ(tp.faults.visits(kFine), 2);  // the open and the last write
}

}  // namespace
}  // namespace meridox::test
