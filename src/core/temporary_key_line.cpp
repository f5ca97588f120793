#include "core/temporary_key_line.h"

#include "core/screen_helpers.h"

namespace meridox {

void drawTemporaryKeyLine(Context& ctx) {
  ScreenBuffer& screen = ctx.screen();
  const Settings& settings = ctx.settings();
  for (int n = 1; n <= KeyStrings::kTemporaryCount; ++n) {
    screen.locate(25, 1 + 8 * (n - 1));
    setNormalColours(ctx);
    screen.put(static_cast<uint8_t>('0' + n % 10));
    const std::string& text = ctx.state.keys.temporary[n];
    int cells = n == KeyStrings::kTemporaryCount ? 6 : 7;
    for (int i = 0; i < cells; ++i) {
      uint8_t code = ' ';
      int fg = settings.background;
      int bg = settings.foreground;
      if (i < static_cast<int>(text.size())) {
        code = static_cast<uint8_t>(text[i]);
        if (code == 13 && !settings.crSubstitute.empty()) {
          code = static_cast<uint8_t>(settings.crSubstitute[0]);
        } else if (code < 32) {
          code = static_cast<uint8_t>(code + 64);
          fg = settings.highlight;
        }
      }
      screen.setColours(fg, bg);
      screen.putGlyph(code);
    }
  }
  setNormalColours(ctx);
}

}  // namespace meridox
