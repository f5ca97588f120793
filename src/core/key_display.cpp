/*
 * Draws a key string into a fixed number of cells, choosing glyph and colours afresh for each
 * cell; text beyond the cells is cut off.
 */
#include "core/key_display.h"

#include "core/constants.h"

namespace meridox {

void drawKeyCells(Context& ctx, std::string_view text, int cells, KeyCellColours colours) {
  ScreenBuffer& screen = ctx.cells();
  const Settings& settings = ctx.settings();
  for (int i = 0; i < cells; ++i) {
    uint8_t code = ' ';
    int background = colours.background;
    int foreground = colours.foreground;
    if (i < static_cast<int>(text.size())) {
      code = static_cast<uint8_t>(text[i]);
      if (code == kCarriageReturn && !settings.crSubstitute.empty()) {
        // With an empty substitute a carriage return falls to the next branch and shows as a
        // highlighted M (13 + 64 = 77).
        code = static_cast<uint8_t>(settings.crSubstitute[0]);
      } else if (code < 32) {
        code = static_cast<uint8_t>(code + 64);
        foreground = settings.highlight;
        background = colours.controlBackground;
      }
    }
    screen.setColours(foreground, background);
    screen.putGlyph(code);
  }
}

}  // namespace meridox
