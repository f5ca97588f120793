// Alt-B: the scrollback laid over the screen, moved through and searched, while what
// arrives meanwhile is captured and drawn on the screen beneath, unseen until the
// view is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

std::string rowOf(const ScreenBuffer& screen, int r) {
  std::string text = screen.rowText(r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// What the user saw at each present(): the 25 rows of what was drawn.
struct Seen {
  explicit Seen(TestPlatform& tp) : tp_(tp) {
    tp.console.onPresent = [this] {
      std::vector<std::string> rows;
      for (int r = 1; r <= 25; ++r) rows.push_back(rowOf(tp_.console.shown(), r));
      frames.push_back(rows);
    };
  }
  // The last frame whose row 25 begins with the text.
  const std::vector<std::string>* last(std::string_view status) const {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
      if ((*it)[24].starts_with(status)) return &*it;
    return nullptr;
  }
  std::vector<std::vector<std::string>> frames;

 private:
  TestPlatform& tp_;
};

std::string numberedLines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class ScrollbackView : public ::testing::Test {
 protected:
  void SetUp() override {
    tp.startTerminal();
    tp.line.at(10).send(numberedLines(1, 500));
    tp.keyboard.at(100);
    tp.resume();
    tp.keyboard.at(200);
  }
  TestPlatform tp;
};

TEST_F(ScrollbackView, OpensOnTheScreenAndMovesThroughTheRowsAbove) {
  Seen seen(tp);
  tp.keyboard.press(scan::kAltB);
  tp.keyboard.at(210).press(scan::kPgUp);
  tp.keyboard.at(220).press(scan::kHome);
  tp.keyboard.at(230).press(scan::kEnd).press(scan::kUp);
  tp.keyboard.at(240).press(std::string(1, 27));
  tp.resume();
  // 500 lines and the banner: the scrollback holds the rows above the screen's.
  ASSERT_GE(seen.frames.size(), 5u);
  const auto* opened = seen.last("===SCROLLBACK=== ");
  ASSERT_NE(opened, nullptr);
  // The frames in order: opened (the screen as it was), a page up, the top, End then Up.
  std::vector<std::vector<std::string>> views;
  for (const auto& frame : seen.frames)
    if (frame[24].starts_with("===SCROLLBACK===")) views.push_back(frame);
  ASSERT_GE(views.size(), 4u);
  EXPECT_EQ(views[0][22], "line 500");
  EXPECT_EQ(views[1][22], "line 476");
  EXPECT_EQ(views.back()[23], "line 500") << "End, then one row up";
  bool sawTop = false;
  for (const auto& v : views) {
    bool holdsFirstLine = false;
    for (int r = 0; r < 24; ++r) holdsFirstLine = holdsFirstLine || v[r] == "line 1";
    sawTop = sawTop || (holdsFirstLine && v[24].starts_with("===SCROLLBACK=== 1-24/502 "));
  }
  EXPECT_TRUE(sawTop) << "Home shows the oldest row";
  EXPECT_NE(views[0][24].find("PgUp PgDn"), std::string::npos) << views[0][24];
  // Left: the screen is drawn again, as it was.
  EXPECT_EQ(seen.frames.back()[22], "line 500");
  EXPECT_EQ(&tp.console.shown(), &tp.console.screen());
}

TEST_F(ScrollbackView, FindsATextIgnoringCaseAndTheNextOlderOneWithN) {
  // Two rows hold the word: the newer is found first, n finds the older.
  Seen seen(tp);
  tp.line.at(150).send("a Needle here\r\n" + numberedLines(501, 600) + "the NEEDLE again\r\n" +
                       numberedLines(601, 700));
  tp.keyboard.at(300).press(scan::kAltB).type("/needle\r");
  tp.keyboard.at(310).type("n");
  tp.keyboard.at(320).type("/no such words\r");
  tp.keyboard.at(330).press(scan::kAltB);
  tp.resume();
  std::vector<std::vector<std::string>> views;
  for (const auto& frame : seen.frames)
    if (frame[24].starts_with("===SCROLLBACK===")) views.push_back(frame);
  auto holds = [](const std::vector<std::string>& frame, std::string_view text) {
    for (int r = 0; r < 24; ++r)
      if (frame[r] == text) return r;
    return -1;
  };
  int first = -1, second = -1;
  for (const auto& v : views) {
    if (first < 0 && holds(v, "the NEEDLE again") >= 0 && holds(v, "a Needle here") < 0)
      first = holds(v, "the NEEDLE again");
    if (holds(v, "a Needle here") >= 0) second = holds(v, "a Needle here");
  }
  EXPECT_EQ(first, 12) << "the match in the middle of the view";
  EXPECT_EQ(second, 12);
  const auto* notFound = seen.last("===SCROLLBACK=== *** Not found: no such words");
  EXPECT_NE(notFound, nullptr);
}

TEST_F(ScrollbackView, WhatArrivesMeanwhileIsCapturedAndShownOnceTheViewIsLeft) {
  tp.state.modes.captureOn = true;
  tp.state.channels.channel2 = tp.files->open("cap.txt", OpenMode::Append, Site{0});
  Seen seen(tp);
  tp.keyboard.press(scan::kAltB).press(scan::kPgUp);
  tp.line.at(300).send("arrived while away\r\n");
  tp.keyboard.at(400).press(std::string(1, 27));
  tp.resume();
  EXPECT_EQ(tp.dir.read("cap.txt"), "arrived while away\r\n");
  for (const auto& frame : seen.frames) {
    if (!frame[24].starts_with("===SCROLLBACK===")) continue;
    for (int r = 0; r < 24; ++r) EXPECT_NE(frame[r], "arrived while away");
  }
  EXPECT_EQ(seen.frames.back()[22], "arrived while away");
}

}  // namespace
}  // namespace meridox::test
