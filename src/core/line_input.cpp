#include "core/line_input.h"

#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/screen_helpers.h"
#include "platform/keyboard.h"

namespace meridox {

void readLine(Context& ctx) {
  ctx.ui().inputText.clear();
  if (ctx.ui().inputLimit == 0) ctx.ui().inputLimit = static_cast<int>(kMaxText);
  editLine(ctx);
}

void editLine(Context& ctx) {
  ScreenState& ui = ctx.ui();
  for (;;) {
    std::string key = waitKey(ctx);
    if (key.size() == 1 && key[0] == kCarriageReturn) return;
    if (key.size() == 1 && key[0] == kBackspace) {
      if (!ui.inputText.empty()) {
        localBackspace(ctx);
        ui.inputText.pop_back();
      }
      continue;
    }
    if (static_cast<int>(ui.inputText.size()) >= ui.inputLimit) continue;
    if (key.size() == 2) {
      if (key[0] != 0 || key[1] != scan::kCtrl2) continue;
      key = std::string(1, '\0');
    }
    auto code = static_cast<unsigned char>(key[0]);
    if (code > 31 || code == 27) {
      ctx.screen().put(code);
    } else {
      writeHighlighted(ctx, std::string(1, static_cast<char>(code + 64)));
    }
    const std::string& substitute = ctx.settings().crSubstitute;
    if (!substitute.empty() && key[0] == substitute[0]) {
      ui.inputText += kCarriageReturn;
    } else {
      ui.inputText += key[0];
    }
  }
}

std::string upperCaseLetters(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c & ~0x20);
  return text;
}

void toUpper(Context& ctx) { ctx.ui().inputText = upperCaseLetters(ctx.ui().inputText); }

}  // namespace meridox
