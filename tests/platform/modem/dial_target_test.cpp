// Which dial strings reach a host, and which port.
#include "platform/modem/dial_target.h"

#include <gtest/gtest.h>

namespace meridox {
namespace {

// Feeds dial strings to parseDialTarget and compares each result with the expected DialTarget,
// where {} stands for no host. Without a port the target gets 23, and a semicolon at the end is
// dropped. Brackets come off an IPv6 address, and a bare ::1 is taken whole instead of being split
// at a colon. Port 65535 passes while 0 and 65536 are refused.
TEST(DialTargetTest, ReadsHostsAndPorts) {
  struct Case {
    const char* dialString;
    DialTarget expected;
  };
  const Case cases[] = {
      {"127.0.0.1:2323", {true, "127.0.0.1", 2323}},
      {"127.0.0.1", {true, "127.0.0.1", 23}},
      {"bbs.example.org:23;", {true, "bbs.example.org", 23}},
      {"localhost:65535", {true, "localhost", 65535}},
      {"[::1]:2323", {true, "::1", 2323}},
      {"[::1]", {true, "::1", 23}},
      {"::1", {true, "::1", 23}},
      // No host: telephone numbers, nothing, or nonsense.
      {"5551234", {}},
      {"9,W1(555)123-4567", {}},
      {"", {}},
      {"host:0", {}},
      {"host:65536", {}},
      {"host:", {}},
      {":23", {}},
      {"host:2x", {}},
      {"ho/st", {}},
      {"[::1", {}},
      {"[::1]x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialString);
    EXPECT_EQ(parseDialTarget(c.dialString), c.expected);
  }
}

}  // namespace
}  // namespace meridox
