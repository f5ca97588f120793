// The hex view: received bytes as hexdump -C lines on the screen, while the capture
// file gets the text as ever, and back to text.
#include "core/hex_view.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

TEST(HexView, LinesAreThoseOfHexdumpC) {
  struct Case {
    uint64_t offset;
    std::string bytes;
    std::string line;  // as hexdump -C prints it
  };
  const Case cases[] = {
      {0, std::string("Hello\0\x01\xff\n0123456", 16),
       "00000000  48 65 6c 6c 6f 00 01 ff  0a 30 31 32 33 34 35 36  |Hello....0123456|"},
      {0x10, "789abcdefXYZ",
       "00000010  37 38 39 61 62 63 64 65  66 58 59 5a              |789abcdefXYZ|"},
      {0, "abc", "00000000  61 62 63                                          |abc|"},
      {0x123456780, "\x7f~ ", "123456780  7f 7e 20                                          |.~ |"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hexdumpLine(c.offset, c.bytes), c.line);
  }
  EXPECT_EQ(hexdumpLine(0, std::string(16, 'x')).size(), 78u);
}

TEST(HexView, AltHShowsReceivedBytesInHexAndTheCaptureKeepsTheText) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.captureOn = true;
  tp.state.channels.channel2 = tp.files->open("cap.txt", OpenMode::Append, Site{0});
  tp.keyboard.press(scan::kAltH);
  // A line filled across two reads, then one and a half lines more.
  tp.line.at(100).send("Hello\r\n");
  tp.line.at(200).send("0123456789abcdefghijklmnopqrstuv\x01");
  tp.keyboard.at(300).press(scan::kAltH);
  tp.line.at(400).send("text again\r\n");
  tp.keyboard.at(500);
  tp.resume();
  EXPECT_EQ(tp.row(3), "===HEX VIEW ON===");
  EXPECT_EQ(tp.row(4),
            "00000000  48 65 6c 6c 6f 0d 0a 30  31 32 33 34 35 36 37 38  |Hello..012345678|");
  EXPECT_EQ(tp.row(5),
            "00000010  39 61 62 63 64 65 66 67  68 69 6a 6b 6c 6d 6e 6f  |9abcdefghijklmno|");
  EXPECT_EQ(tp.row(6), "00000020  70 71 72 73 74 75 76 01                           |pqrstuv.|");
  EXPECT_EQ(tp.row(8), "===HEX VIEW OFF===");
  EXPECT_EQ(tp.row(9), "text again");
  EXPECT_EQ(tp.dir.read("cap.txt"), "Hello\r\n0123456789abcdefghijklmnopqrstuv\x01text again\r\n");
}

}  // namespace
}  // namespace meridox::test
