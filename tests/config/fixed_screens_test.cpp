// The screens whose texts stand at fixed places, whole: the dialing directory's page,
// revise prompt and entry form, the function-key directory browsing and revising, and
// the Alt-= prompts on row 25. Each is compared with a golden picture of its glyphs and
// one of its colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "config/key_directory.h"
#include "dial/dial_fixture.h"
#include "dial/directory_dialog.h"
#include "golden/golden_screen.h"
#include "platform/keyboard.h"

namespace meridox::test {
namespace {

// The colours of every cell, one line a row: runs of "foreground/background*count".
std::string colourPicture(const ScreenBuffer& screen) {
  // Runs end with the row, so the counts of each line add up to the screen's width: a row in one
  // colour pair is the single run "7/0*80", and a change after ten cells gives "7/0*10 0/7*70".
  std::string picture;
  for (int r = 1; r <= ScreenBuffer::kRows; ++r) {
    std::string row;
    int c = 1;
    while (c <= ScreenBuffer::kColumns) {
      const Cell& first = screen.cell(r, c);
      int run = 1;
      // The column is tested first, so no cell past the end of the row is read.
      while (c + run <= ScreenBuffer::kColumns &&
             screen.cell(r, c + run).foreground == first.foreground &&
             screen.cell(r, c + run).background == first.background) {
        ++run;
      }
      char part[32];
      std::snprintf(part, sizeof part, "%s%d/%d*%d", row.empty() ? "" : " ", first.foreground,
                    first.background, run);
      row += part;
      // A run is at least one cell long, so the loop moves on every time.
      c += run;
    }
    picture += row + "\n";
  }
  return picture;
}

// The colours have a golden file of their own beside the glyphs: "directory_page" is checked
// against "directory_page_colours.txt".
testing::AssertionResult matchesGoldenColours(const ScreenBuffer& screen, const std::string& name) {
  return matchesGoldenFile(colourPicture(screen), name + "_colours.txt", "the colours");
}

// Both checks are EXPECTs, so a difference in the glyphs does not hide one in the colours.
void expectScreen(TestPlatform& tp, const std::string& name) {
  EXPECT_TRUE(matchesGolden(tp.screen(), name));
  EXPECT_TRUE(matchesGoldenColours(tp.screen(), name));
}

// An entry with its optional fields filled: one strip pair, 065 to 097 ('A' to 'a'), with slashes
// alone for the unused rest, and a pacing text padded to three characters of which pacingLength
// counts two.
DirectoryRecord board() {
  DirectoryRecord r = entry("Test board", "555-1212", "1200", 'N', '8', '1');
  r.stripString = "065/097/" + std::string(18, '/');
  r.stripCount = 1;
  r.pacing = "ab ";
  r.pacingLength = 2;
  return r;
}

// The directory open with its keys typed, until they run out.
void directoryWith(TestPlatform& tp, const std::string& keys) {
  tp.startTerminal();
  // The board is entry 2, the one the revise cases below open, so a field answered with Return
  // alone has an old value to show.
  tp.dir.write("meridox.dir", directoryBytes({{2, board()}}, "ATDT", "9,", "1"));
  tp.keyboard.type(keys);
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
}

TEST(FixedScreens, DirectoryPageAndItsPrompts) {
  struct Case {
    const char* golden;
    std::string keys;
  };
  // Each string takes the dialog to one prompt and stops there, so the picture shows that prompt
  // still waiting. A step added to the dialog shifts the keys that follow it.
  const Case cases[] = {
      {"directory_page", ""},
      {"directory_revise_prompt", "R\r"},
      {"directory_entry_form", "R\r2\rNew name\r\rn\r2400\re\r7\r1\ry\rn\r"},
      {"directory_strip_string", "R\r2\r\r\r\r\r\rY\rY\r065/097/\r"},
      {"directory_confirm_entry", "R\r2\r\r\r\r\r\r\rx\r"},
      {"directory_dialing_command", "R\rM\r"},
      {"directory_clear", "R\rC\r3\r4\r"},
  };
  // A new platform for each case keeps one case's revisions out of the next one's picture.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    TestPlatform tp;
    directoryWith(tp, c.keys);
    expectScreen(tp, c.golden);
  }
}

TEST(FixedScreens, FunctionKeyDirectoryBrowsingAndRevising) {
  struct Case {
    const char* golden;
    std::function<void(ScriptedKeyboard&)> keys;
  };
  // The keys are functions rather than strings because the last case presses a function key, which
  // goes in by scan code through press(): kF1 + 1 is F2.
  const Case cases[] = {
      {"key_directory_browse", [](ScriptedKeyboard&) {}},
      {"key_directory_revise", [](ScriptedKeyboard& k) { k.type("r"); }},
      {"key_directory_new_string", [](ScriptedKeyboard& k) { k.type("r").press(scan::kF1 + 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    TestPlatform tp;
    tp.startTerminal();
    tp.state.keys.function[1] = "ATDT5551234\r";
    // The literal is split because a hex escape takes every hex digit after it: "\x01bc" would be
    // read as one escape, not as a control character followed by "bc".
    tp.state.keys.function[2] = std::string("\x01") + "bc";
    tp.keyboard.press(scan::kAltK);
    c.keys(tp.keyboard);
    // The keys are queued before the program runs on, Alt-K first, so the case's own keys reach
    // the directory it opens.
    tp.resume();
    expectScreen(tp, c.golden);
  }
}

// Without further keys the picture shows the prompt for the digit; "3" answers it and brings the
// text prompt, where "ab" and a control character show how each is echoed. No Return follows, so
// the text is still being entered.
TEST(FixedScreens, AltEqualsPromptsOnRow25) {
  struct Case {
    const char* golden;
    std::string keys;
  };
  const Case cases[] = {
      {"alt_equals_digit", ""},
      {"alt_equals_text", "3ab\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    TestPlatform tp;
    tp.startTerminal();
    tp.keyboard.press(scan::kAltEquals).type(c.keys);
    tp.resume();
    expectScreen(tp, c.golden);
  }
}

}  // namespace
}  // namespace meridox::test
