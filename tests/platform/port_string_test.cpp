#include "platform/port_string.h"

#include <gtest/gtest.h>

#include <string>

namespace meridox {
namespace {

constexpr Site kSite{901};

struct GoodString {
  std::string text;
  LineSettings settings;
};

TEST(PortStringTest, ParsesGoodStrings) {
  const GoodString cases[] = {
      {"COM1:", {1, 300, 'E', 7, 1}},
      {"COM2:", {2, 300, 'E', 7, 1}},
      {"COM1:300,E,7,1,CS,DS", {1, 300, 'E', 7, 1}},
      {"com2:9600,n,8,1", {2, 9600, 'N', 8, 1}},
      {"COM1:1200,O,8,2", {1, 1200, 'O', 8, 2}},
      {"COM1:2400,M,5,1", {1, 2400, 'M', 5, 1}},
      {"COM1:115200,S,6,2", {1, 115200, 'S', 6, 2}},
      {"COM1:,N", {1, 300, 'N', 7, 1}},
      {"COM1:,,8", {1, 300, 'E', 8, 1}},
      {"COM2:19200,,,2", {2, 19200, 'E', 7, 2}},
      {"COM1:300,E,7,1,CS1000,DS0,CD,RS,LF,PE,ASC", {1, 300, 'E', 7, 1}},
      {"COM1:4800,E,7,1,BIN", {1, 4800, 'E', 7, 1}},
      {"COM1:300,E,7,1,,", {1, 300, 'E', 7, 1}},
  };
  for (const GoodString& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parsePortString(c.text, kSite), c.settings);
  }
}

TEST(PortStringTest, RefusesBadStringsWith64) {
  const char* cases[] = {
      "COM1:9999",                // a speed no line runs at
      "COM1:300,X",               // no such parity
      "COM1:300,EE",              // parity is one letter
      "COM1:300,E,4",             // data bits below 5
      "COM1:300,E,9",             // data bits above 8
      "COM1:300,E,7,3",           // stop bits 3
      "COM1:300,E,7,0",           // stop bits 0
      "COM1:300,E,7,1,XY",        // unknown option
      "COM1:300,E,7,1,CS123456",  // a timeout too long
      "COM1:3O0",                 // malformed speed
      "COM1:-300",                // negative speed
      "COM1:300000000",           // speed of absurd length
      "COM1",                     // no colon
      "COM3:",                    // no third port
      "LPT1:",                    // not a serial port at all
      "",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    try {
      parsePortString(text, kSite);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure, (Failure{fail::kBadFileName, kSite}));
    }
  }
}

}  // namespace
}  // namespace meridox
