// Waiting on the virtual timeline: a wait moves the clock straight to the next
// scripted key or arrival. With nothing left to happen the script has ended, and the
// wait throws EndOfScript, which ends the program run of a test.
#pragma once

#include <vector>

#include "platform/serial_port.h"
#include "platform/waiter.h"
#include "support/fake_console.h"
#include "support/fake_line.h"
#include "support/scripted_keyboard.h"
#include "support/virtual_clock.h"

namespace meridox::test {

struct EndOfScript {};

class FakeWaiter : public Waiter {
 public:
  FakeWaiter(VirtualClock& clock, FakeConsole& console, ScriptedKeyboard& keyboard, FakeLine& line,
             SerialPort& serial)
      : clock_(clock), console_(console), keyboard_(keyboard), line_(line), serial_(serial) {}

  void waitForInput(For what, int maxMs) override;
  void sleep(int ms) override;
  void pause(int us) override;

  int waits() const { return waits_; }
  // The line's takes() as each wait began.
  const std::vector<int>& takesAtWaits() const { return takesAtWaits_; }

 private:
  VirtualClock& clock_;
  FakeConsole& console_;
  ScriptedKeyboard& keyboard_;
  FakeLine& line_;
  SerialPort& serial_;
  int waits_ = 0;
  std::vector<int> takesAtWaits_;
};

}  // namespace meridox::test
