/*
 * Edits one line at the cursor, keeping the returned text and the screen in step: each accepted
 * key adds one character to both, and Backspace takes one from both.
 */
#include "core/line_input.h"

#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/screen_helpers.h"
#include "core/text.h"
#include "platform/keyboard.h"

namespace meridox {

std::string readLine(Context& ctx, int limit) {
  return editLine(ctx, {}, limit == 0 ? static_cast<int>(kMaxText) : limit);
}

std::string editLine(Context& ctx, std::string text, int limit) {
  for (;;) {
    PcKey key = waitKey(ctx);
    if (key == PcKey::of(kCarriageReturn)) return text;
    if (key == PcKey::of(kBackspace)) {
      if (!text.empty()) {
        localBackspace(ctx);
        text.pop_back();
      }
      continue;
    }
    // Tested after Enter and Backspace, so a full entry can still be ended or corrected.
    if (static_cast<int>(text.size()) >= limit) continue;
    if (key.isExtended() && key.scan != scan::kCtrl2) continue;
    const uint8_t code = key.character;
    if (code > 31 || code == 27) {
      ctx.cells().put(code);
    } else {
      writeHighlighted(ctx, std::string(1, static_cast<char>(code + 64)));
    }
    const std::string& substitute = ctx.settings().crSubstitute;
    // The substitute is shown as typed but stored as 13, so the character itself cannot be
    // entered.
    if (!substitute.empty() && static_cast<char>(code) == substitute[0]) {
      text += kCarriageReturn;
    } else {
      text += static_cast<char>(code);
    }
  }
}

}  // namespace meridox
