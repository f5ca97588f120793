// A serial line that vanishes and comes back: the terminal says so once each time,
// a capture goes on across it, and a remote stopped by XOFF gets its XON on return.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/constants.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

size_t occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(LineReturn, EachChangeIsToldOnceAndTheCaptureGoesOn) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.modes.captureOn = true;
  tp.state.channels.channel2 = tp.files->open("CAP.TXT", OpenMode::Append, Site{1});
  tp.line.send("one\r\n");
  tp.line.at(100).tell({LineNews::Kind::Lost, {}});
  tp.line.at(1000).tell({LineNews::Kind::Refused, "not a tty"});
  tp.line.at(3000).tell({LineNews::Kind::Back, {}});
  tp.line.at(3100).send("two\r\n");
  tp.resume();
  const std::string shown = tp.screenText();
  EXPECT_EQ(occurrences(shown, "<<LINE LOST>>"), 1u) << shown;
  EXPECT_EQ(occurrences(shown, "<<LINE REFUSED--not a tty>>"), 1u) << shown;
  EXPECT_EQ(occurrences(shown, "<<LINE BACK>>"), 1u) << shown;
  EXPECT_LT(shown.find("<<LINE LOST>>"), shown.find("<<LINE REFUSED"));
  EXPECT_LT(shown.find("<<LINE REFUSED"), shown.find("<<LINE BACK>>"));
  EXPECT_LT(shown.find("<<LINE BACK>>"), shown.find("two"));
  EXPECT_TRUE(tp.state.modes.captureOn);
  EXPECT_EQ(tp.dir.read("CAP.TXT"), "one\r\ntwo\r\n");
}

TEST(LineReturn, ARemoteStoppedByXoffGetsItsXonOnlyOnceTheLineIsBack) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.flow.xoffSent = true;
  tp.line.tell({LineNews::Kind::Lost, {}});
  tp.line.at(5000).tell({LineNews::Kind::Back, {}});
  std::vector<int64_t> writtenAt;
  tp.line.onWrite = [&](std::string_view) { writtenAt.push_back(tp.clock.nowMs()); };
  tp.resume();
  EXPECT_EQ(tp.line.received(), std::string(1, kXon));
  ASSERT_EQ(writtenAt.size(), 1u);
  EXPECT_GE(writtenAt[0], 5000);
  EXPECT_FALSE(tp.state.flow.xoffSent);
  // Nothing owed made the loop wake while the line was away.
  EXPECT_LE(tp.waiter.waits(), 4);
}

}  // namespace
}  // namespace meridox::test
