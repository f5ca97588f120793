/*
 * Turns the settings held into the summary text and draws it from the cursor on. The line part is
 * cut out of the port open string itself, while echo, messages, strip and pacing come from the
 * mode flags and settings. Nothing is changed but the screen.
 */
#include "config/parameter_summary.h"

#include <cstdio>

#include "config/defaults_table_view.h"
#include "core/screen_helpers.h"

namespace meridox {

namespace {

constexpr size_t kPortNameLength = 5;

std::string yesNo(bool flag) { return flag ? "Y" : "N"; }

// A code right-aligned in three places, blanks before it.
std::string blankPaddedThree(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", code);
  return text;
}

}  // namespace

std::string lineSummaryText(std::string_view portOpenString) {
  // Besides giving an empty summary for a bare port name, this keeps substr from throwing on a
  // string shorter than five characters.
  if (portOpenString.size() <= kPortNameLength) return {};
  std::string_view line = portOpenString.substr(kPortNameLength);
  size_t speedLength = line.find(',');
  if (speedLength == std::string_view::npos) speedLength = line.size();
  // For "COM1:19200,N,8,1" the speed has five digits, so 11 characters are kept and the stop bits
  // still show.
  size_t length = 10 + (speedLength > 4 ? speedLength - 4 : 0);
  return std::string(line.substr(0, length));
}

void showParameterSummary(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  const Settings& s = ctx.settings();
  const ModeFlags& modes = ctx.modes();
  screen.setColours(s.background, s.foreground);
  drawGlyphs(ctx, lineSummaryText(s.portOpenString), ScreenBuffer::kColumns);
  setNormalColours(ctx);
  screen.writeLine();
  screen.writeLine();

  screen.write("Echo-" + yesNo(modes.echoOn) + " Mesg-" + yesNo(modes.messagesOn) + " Strip-");
  screen.write(s.stripCount == 0 ? std::string("N") : std::to_string(s.stripCount));
  screen.write(" Pace-");
  if (s.pacingOption.empty()) {
    screen.write("N");
  } else {
    // A pacing prompt may hold a carriage return: it is drawn, never acted on.
    drawGlyphs(ctx, s.pacingOption, ScreenBuffer::kColumns - screen.column());
  }
  screen.writeLine();
  if (s.stripCount == 0) {
    screen.writeLine();
    return;
  }
  // At most three pairs are listed, even when the count shown above is larger.
  for (int i = 1; i <= s.stripCount && i <= 3; ++i) {
    const StripPair& pair = s.stripTable[i - 1];
    // An empty replacement shows as "000", which sets it apart from a real character 0, shown as "
    // 0". The unsigned casts keep codes above 127 positive: byte 0xE9 shows as 233.
    std::string replacement =
        pair.replacement.empty()
            ? std::string("000")
            : blankPaddedThree(static_cast<unsigned char>(pair.replacement[0]));
    screen.writeLine("Strip #" + std::to_string(i) + " - /" +
                     blankPaddedThree(static_cast<unsigned char>(pair.strip)) + "/" + replacement +
                     "/");
  }
  screen.writeLine();
}

}  // namespace meridox
