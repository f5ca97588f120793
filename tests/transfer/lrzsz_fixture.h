// A test with lrzsz on the far end of a pty: the slave is the program's line, the
// master (blocking, as the peer programs expect) is where sx or rx runs.
#pragma once

#include <gtest/gtest.h>

#include "host_line.h"

namespace meridox::test {

class LrzszOnPty : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lrzszPresent()) << "lrzsz is not installed (tools/install-deps.sh)";
    ASSERT_FALSE(pty.slave().empty());
    makeBlocking(pty.master());
  }
  Pty pty;
};

}  // namespace meridox::test
