// The test console: the real cell screen, read back by the tests; presenting only
// counts.
#pragma once

#include "platform/console.h"

namespace meridox::test {

class FakeConsole : public Console {
 public:
  void present() override {
    ++presents_;
    beeps_ += screen().takeBeeps();
  }
  void presentIfDue() override {}
  int presents() const { return presents_; }
  // Beeps sounded so far (those asked for and not yet presented included).
  int beeps() { return beeps_ += screen().takeBeeps(); }

 private:
  int presents_ = 0;
  int beeps_ = 0;
};

}  // namespace meridox::test
