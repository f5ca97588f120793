#include "core/receive_text.h"

#include <algorithm>

#include "core/constants.h"
#include "core/print_buffer.h"
#include "core/screen_helpers.h"
#include "core/sites.h"

namespace meridox {

void receiveText(Context& ctx, std::string text) {
  const Settings& settings = ctx.settings();
  applyStripTable(text, settings.stripTable, settings.stripCount);
  if (ctx.modes().captureOn) {
    // A capture whose file is not open is a fault of the program, said as such.
    File* capture = ctx.state.channels.channel2.get();
    if (capture == nullptr) raise(fail::kBadChannel, site::kWriteCapture);
    capture->write(text, site::kWriteCapture);
  }
  std::erase(text, kLineFeed);
  ScreenBuffer& screen = ctx.screen();
  for (char c : text) {
    if (c == kBackspace) {
      localBackspace(ctx);
    } else {
      screen.put(static_cast<uint8_t>(c));
    }
  }
  if (ctx.modes().printoutOn) appendToPrintBuffer(ctx, text);
}

void applyStripTable(std::string& text, const StripTable& table, int count) {
  count = std::clamp(count, 0, static_cast<int>(table.size()));
  for (int i = 0; i < count; ++i) {
    const StripPair& pair = table[i];
    if (pair.replacement.size() == 1 && pair.replacement[0] == pair.strip) continue;
    if (pair.replacement.empty()) {
      std::erase(text, pair.strip);
    } else {
      std::replace(text.begin(), text.end(), pair.strip, pair.replacement[0]);
    }
  }
}

}  // namespace meridox
