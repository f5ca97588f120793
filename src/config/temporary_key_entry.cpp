#include "config/temporary_key_entry.h"

#include <optional>
#include <string>

#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "core/status_line.h"
#include "core/temporary_key_line.h"
#include "platform/placed_text.h"

namespace meridox {

namespace {

// Row 25 while the digit is awaited (at kDigitAnswer): the prompt, then a joint.
constexpr PlacedText kPrompt{25, 1, "  set Alt-(1-0):  "};
constexpr ScreenPlace kDigitAnswer{25, 17};
// Row 25 once the digit is chosen: five triangles, " Alt-", the number, the joints;
// the text typed from kTextColumn; the notice of a text cut at kCutNotice.
constexpr PlacedText kTextHeader{25, 1, "\x10\x10\x10\x10\x10 Alt- "};
constexpr uint8_t kLeftJoint = 198;
constexpr uint8_t kRightJoint = 181;
constexpr int kTextColumn = 15;  // the first typed byte's column
constexpr ScreenPlace kCutNotice{25, 64};
// One byte past the longest string: it is still shown, and the next key cuts the text.
constexpr size_t kCutAt = KeyStrings::kTemporaryMax + 1;

void drawPrompt(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  writePlaced(screen, kPrompt);
  screen.put(kRightJoint);
}

void drawTextHeader(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  writePlaced(screen, kTextHeader);
  screen.write(std::to_string(ctx.state.keys.entryKey) + " ");
  screen.put(kLeftJoint);
  screen.write("    ");
  screen.put(kRightJoint);
}

// A typed key at the cursor: its first byte as typed, or a control byte as the
// character 64 higher in the highlight colour; then four blanks and the joint.
void echoKey(Context& ctx, uint8_t first) {
  ScreenBuffer& screen = ctx.cells();
  if (first > 31) {
    screen.putGlyph(first);
  } else {
    screen.setColours(ctx.settings().highlight, ctx.settings().background);
    screen.putGlyph(static_cast<uint8_t>(first + 64));
    setNormalColours(ctx);
  }
  screen.write("    ");
  screen.put(kRightJoint);
}

class TemporaryKeyEntry {
 public:
  explicit TemporaryKeyEntry(Context& ctx)
      : ctx_(ctx), keys_(ctx.state.keys), screen_(ctx.cells()) {}

  Next run() {
    for (;;) {
      if (keys_.entryStage == TemporaryEntry::ChoosingString) {
        locate(screen_, kDigitAnswer);
      } else {
        screen_.locate(kTextHeader.row, kTextColumn + static_cast<int>(keys_.entryText.size()));
      }
      std::optional<PcKey> pressed = pollKey(ctx_);
      if (!pressed) {
        if (ctx_.platform.serial.waiting(site::kCheckReceivedInEntry) > 0) {
          // The terminal shows what arrived and comes back once the line is drained.
          screen_.locate(ctx_.dialog().savedRow, ctx_.dialog().savedColumn);
          return Next::ReceivePass;
        }
        ctx_.platform.waiter.waitForInput(Waiter::For::KeyboardOrSerial, -1);
        continue;
      }
      const PcKey key = *pressed;
      if (keys_.entryStage == TemporaryEntry::ChoosingString) {
        chooseString(key);
        continue;
      }
      if (keys_.entryText.size() >= kCutAt) {
        keys_.entryText.resize(KeyStrings::kTemporaryMax - 1);
        locate(screen_, kCutNotice);
        screen_.put(' ');
        screen_.put(kRightJoint);
        screen_.write("(max 50 chrs.)");
        continue;
      }
      if (key == PcKey::of(kBackspace)) {
        if (!keys_.entryText.empty()) {
          localBackspace(ctx_);
          keys_.entryText.pop_back();
        }
        continue;
      }
      if (key == PcKey::of(kCarriageReturn)) return finish();
      echoKey(ctx_, key.character);
      const std::string& substitute = ctx_.settings().crSubstitute;
      if (!key.isExtended() && !substitute.empty() && key == PcKey::of(substitute[0])) {
        keys_.entryText += kCarriageReturn;
      } else {
        keys_.entryText += key.text();
      }
    }
  }

 private:
  // "1" to "9" choose strings 1 to 9, "0" string 10; no other key does anything.
  void chooseString(PcKey key) {
    if (key.isExtended() || key.character < '0' || key.character > '9') return;
    keys_.entryKey = key.character == '0' ? 10 : key.character - '0';
    keys_.entryStage = TemporaryEntry::TakingText;
    keys_.entryText.clear();
    drawTextHeader(ctx_);
  }

  Next finish() {
    std::string& text = keys_.entryText;
    std::string& chosen = keys_.temporary[keys_.entryKey];
    if (text == " ") {
      chosen.clear();
    } else if (!text.empty()) {
      chosen = text.substr(0, KeyStrings::kTemporaryMax);
    }
    text.clear();
    keys_.entryStage = TemporaryEntry::Off;
    drawTemporaryKeyLine(ctx_);
    screen_.locate(ctx_.dialog().savedRow, ctx_.dialog().savedColumn);
    if (keys_.anyTemporary()) return Next::ReceivePass;
    drawStatusLine(ctx_);
    return Next::LoopTop;
  }

  Context& ctx_;
  KeyStrings& keys_;
  ScreenBuffer& screen_;
};

}  // namespace

Next startTemporaryKeyEntry(Context& ctx) {
  drawPrompt(ctx);
  ctx.state.keys.entryStage = TemporaryEntry::ChoosingString;
  ctx.state.keys.entryText.clear();
  return resumeTemporaryKeyEntry(ctx);
}

Next resumeTemporaryKeyEntry(Context& ctx) { return TemporaryKeyEntry(ctx).run(); }

bool temporaryKeyEntryRunning(const Context& ctx) {
  return ctx.state.keys.entryStage != TemporaryEntry::Off;
}

void redrawTemporaryKeyEntry(Context& ctx) {
  int row = ctx.cells().row();
  int column = ctx.cells().column();
  setNormalColours(ctx);
  if (ctx.state.keys.entryStage == TemporaryEntry::ChoosingString) {
    drawPrompt(ctx);
  } else {
    drawTextHeader(ctx);
    ctx.cells().locate(kTextHeader.row, kTextColumn);
    // A carriage return was typed as the C/R substitute, and showed as that.
    const std::string& substitute = ctx.settings().crSubstitute;
    for (char c : ctx.state.keys.entryText) {
      if (c == kCarriageReturn && !substitute.empty()) c = substitute[0];
      echoKey(ctx, static_cast<uint8_t>(c));
    }
  }
  ctx.cells().locate(row, column);
}

}  // namespace meridox
