/*
 * Takes a chunk through the strip table, then to the capture gather, then either to the ANSI
 * terminal or to the plain screen and printer. The order matters: the hex view gets the bytes
 * before stripping, and the capture gets the line feeds that the plain screen and printer do not.
 */
#include "core/receive_text.h"

#include <algorithm>

#include "core/constants.h"
#include "core/hex_view.h"
#include "core/print_buffer.h"
#include "core/screen_helpers.h"
#include "core/sites.h"

namespace meridox {

CaptureGather::~CaptureGather() {
  if (held_.empty()) return;
  // An exception that left a destructor would end the program, so it stops here.
  try {
    write();
  } catch (const Failure&) {
  }
}

void CaptureGather::add(std::string_view text) {
  if (ctx_.state.channels.channel2 == nullptr) raise(fail::kBadChannel, site::kWriteCapture);
  // At most 4095 characters stay held between calls, so a chunk of up to kMaxText fits without the
  // string growing again.
  if (held_.capacity() < kGatherBytes + kMaxText) held_.reserve(kGatherBytes + kMaxText);
  held_ += text;
  if (held_.size() >= kGatherBytes) write();
}

void CaptureGather::write() {
  if (held_.empty()) return;
  // Emptied however the write ends: a failed write is not tried again.
  struct Emptied {
    std::string& held;
    ~Emptied() { held.clear(); }
  } emptied{held_};
  File* capture = ctx_.state.channels.channel2.get();
  if (capture == nullptr) raise(fail::kBadChannel, site::kWriteCapture);
  capture->write(held_, site::kWriteCapture);
}

void receiveText(Context& ctx, std::string text) {
  CaptureGather capture(ctx);
  receiveText(ctx, std::move(text), capture);
  // Written here and not left to the destructor, which would swallow a failure to write.
  capture.write();
}

void receiveText(Context& ctx, std::string text, CaptureGather& capture) {
  const Settings& settings = ctx.settings();
  const bool hex = ctx.state.hexView.on;
  if (hex) showReceivedAsHex(ctx, text);
  applyStripTable(text, settings.stripTable, settings.stripCount);
  if (ctx.modes().captureOn) capture.add(text);
  if (ctx.modes().ansiOn) {
    showAnsi(ctx, text);
    return;
  }
  std::erase(text, kLineFeed);
  ScreenBuffer& screen = ctx.cells();
  // In hex mode nothing is drawn here, but the printer below still gets the text.
  for (char c : hex ? std::string_view() : std::string_view(text)) {
    if (c == kBackspace) {
      localBackspace(ctx);
    } else {
      screen.put(static_cast<uint8_t>(c));
    }
  }
  if (ctx.modes().printoutOn) appendToPrintBuffer(ctx, text);
}

void showAnsi(Context& ctx, std::string_view text) {
  std::string answers;
  std::string printed;
  const bool printing = ctx.modes().printoutOn;
  ctx.state.ansi.feed(ctx.cells(), text, answers, printing ? &printed : nullptr);
  if (!answers.empty()) ctx.platform.serial.write(answers, site::kSendAnswer);
  if (printing && !printed.empty()) appendToPrintBuffer(ctx, printed);
}

void applyStripTable(std::string& text, const StripTable& table, int count) {
  count = std::clamp(count, 0, static_cast<int>(table.size()));
  for (int i = 0; i < count; ++i) {
    const StripPair& pair = table[i];
    if (pair.replacement.size() == 1 && pair.replacement[0] == pair.strip) continue;
    if (pair.replacement.empty()) {
      std::erase(text, pair.strip);
    } else {
      // Only the first character of a replacement counts. With pairs A to B and B to C, "AB"
      // becomes "BB" and then "CC".
      std::replace(text.begin(), text.end(), pair.strip, pair.replacement[0]);
    }
  }
}

}  // namespace meridox
