// Everything a program test needs: the fake devices on one virtual timeline, real
// files in a temporary directory (the current directory while the test runs), the
// printer as a file there, a fault plan, and the program state to look at.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/context.h"
#include "core/next.h"
#include "core/program_state.h"
#include "platform/platform.h"
#include "platform/printer.h"
#include "platform/serial_port.h"
#include "support/fake_console.h"
#include "support/fake_line.h"
#include "support/fake_waiter.h"
#include "support/fault_plan.h"
#include "support/faulty_devices.h"
#include "support/scripted_keyboard.h"
#include "support/virtual_clock.h"

namespace meridox::test {

// A fresh temporary directory made the current one; removed again afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string read(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

class TestPlatform {
 public:
  explicit TestPlatform(uint16_t startTicks = 0);
  ~TestPlatform();

  // Runs the program until it ends (its exit status) or the script runs out (-1).
  int run();
  // Goes on in the terminal from the top of the loop, with what the test has set up.
  int resume() { return resumeAt(Next::LoopTop); }
  // Goes on from a step of the program.
  int resumeAt(Next next);
  // Starts the program and lets it reach the terminal, ready to be resumed.
  void startTerminal();

  ScreenBuffer& screen() { return console.screen(); }
  // A screen row as text, trailing blanks removed.
  std::string row(int r) const;
  // All 25 rows run together, for texts that may wrap.
  std::string screenText() const;
  Context& ctx() { return ctx_; }

  TempDir dir;
  VirtualClock clock;
  FaultPlan faults;
  FakeConsole console;
  ScriptedKeyboard keyboard{clock};
  FakeLine line{clock};
  FakeSerialDevices devices{line};
  BufferedSerialPort port{devices};
  // What the program is given: the devices above, wrapped to fail as `faults` says.
  FaultySerialPort serial{port, faults};
  std::unique_ptr<FileSystem> hostFiles;
  std::unique_ptr<Printer> hostPrinter;
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<Printer> printer;
  FakeWaiter waiter{clock, console, keyboard, line, serial};
  ProgramState state;

 private:
  Platform platform_;
  Context ctx_;
};

// The built-in meridox.def, byte for byte.
std::string builtInDefaultsFile();

}  // namespace meridox::test
