#include "core/line_input.h"

#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/screen_helpers.h"
#include "core/text.h"
#include "platform/keyboard.h"

namespace meridox {

void readLine(Context& ctx, int limit) {
  ctx.ui().inputText.clear();
  editLine(ctx, limit == 0 ? static_cast<int>(kMaxText) : limit);
}

void editLine(Context& ctx, int limit) {
  ScreenState& ui = ctx.ui();
  for (;;) {
    PcKey key = waitKey(ctx);
    if (key == PcKey::of(kCarriageReturn)) return;
    if (key == PcKey::of(kBackspace)) {
      if (!ui.inputText.empty()) {
        localBackspace(ctx);
        ui.inputText.pop_back();
      }
      continue;
    }
    if (static_cast<int>(ui.inputText.size()) >= limit) continue;
    if (key.isExtended() && key.scan != scan::kCtrl2) continue;
    const uint8_t code = key.character;
    if (code > 31 || code == 27) {
      ctx.screen().put(code);
    } else {
      writeHighlighted(ctx, std::string(1, static_cast<char>(code + 64)));
    }
    const std::string& substitute = ctx.settings().crSubstitute;
    if (!substitute.empty() && static_cast<char>(code) == substitute[0]) {
      ui.inputText += kCarriageReturn;
    } else {
      ui.inputText += static_cast<char>(code);
    }
  }
}

void toUpper(Context& ctx) { ctx.ui().inputText = upperCaseLetters(ctx.ui().inputText); }

}  // namespace meridox
