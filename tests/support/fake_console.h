// The test console: the real cell screen, read back by the tests; presenting only
// counts (and calls the test's hook, which can look at what a user would see now).
#pragma once

#include <functional>

#include "platform/console.h"

namespace meridox::test {

class FakeConsole : public Console {
 public:
  void present() override {
    ++presents_;
    beeps_ += screen().takeBeeps();
    if (onPresent) onPresent();
  }
  // No frame is due unless a test says so: then every presentIfDue() draws.
  bool presentDue() const override { return frameDue; }
  // With untilDueMs set (0 or more), how long a frame that is not due takes to be.
  int msUntilDue() const override {
    if (frameDue) return 0;
    return untilDueMs >= 0 ? untilDueMs : Console::msUntilDue();
  }
  int presents() const { return presents_; }
  // Beeps sounded so far (those asked for and not yet presented included).
  int beeps() { return beeps_ += screen().takeBeeps(); }

  bool frameDue = false;
  int untilDueMs = -1;
  std::function<void()> onPresent;

 private:
  int presents_ = 0;
  int beeps_ = 0;
};

}  // namespace meridox::test
