#include "core/temporary_key_line.h"

#include "core/key_display.h"
#include "core/screen_helpers.h"

namespace meridox {

void drawTemporaryKeyLine(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  const Settings& settings = ctx.settings();
  // Reverse video; control bytes in the highlight colour on the foreground colour.
  const KeyCellColours reverse{settings.background, settings.foreground, settings.foreground};
  for (int n = 1; n <= KeyStrings::kTemporaryCount; ++n) {
    screen.locate(25, 1 + 8 * (n - 1));
    setNormalColours(ctx);
    screen.putGlyph(static_cast<uint8_t>('0' + n % 10));
    // Column 80 stays unwritten, so the tenth key shows six cells.
    int cells = n == KeyStrings::kTemporaryCount ? 6 : 7;
    drawKeyCells(ctx, ctx.state.keys.temporary[n], cells, reverse);
  }
  setNormalColours(ctx);
}

}  // namespace meridox
