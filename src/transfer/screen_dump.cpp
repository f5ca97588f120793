#include "transfer/screen_dump.h"

#include "core/channel_restore.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "core/status_line.h"

namespace meridox {

namespace {
constexpr int kDumpRows = 24;
constexpr int kDumpColumns = 79;
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

std::string screenDumpText(const ScreenBuffer& screen, const std::string& date,
                           const std::string& time) {
  std::string text;
  for (int row = 1; row <= kDumpRows; ++row) {
    text += screen.rowText(row).substr(0, kDumpColumns);
    text += kLineEnd;
  }
  text += std::string(kDumpColumns, '-');
  text += kLineEnd;
  text += "===MERIDOX SCREENDUMP - " + date + " at " + time + "===";
  text += kLineEnd;
  text += std::string(kDumpColumns, '=');
  text += kLineEnd;
  return text;
}

Next screenDumpCommand(Context& ctx) {
  Channels& channels = ctx.state.channels;
  const std::string& name = ctx.settings().screenDumpFile;
  // The assignment below would open the dump file before it released the old one; closing first
  // keeps the two from being open together, even if both are the same file.
  channels.channel2.reset();
  channels.channel2 = ctx.platform.files.open(name, OpenMode::Append, site::kOpenScreenDump);
  // Read once, so that the status message and the trailer show the same time.
  std::string time = ctx.platform.clock.timeOfDay();
  showStatusMessage(ctx, " Appending to " + name + " at " + time);
  // One write, so that a dump is either in the file whole or, on a full disk, cut
  // short where the disk filled.
  channels.channel2->write(screenDumpText(ctx.cells(), ctx.platform.clock.date(), time),
                           site::kWriteScreenDump);
  channels.channel2.reset();
  reopenCapture(ctx);
  refreshLine25(ctx);
  // The position comes from the dialog state, so it must have been saved there before this command
  // runs.
  ctx.cells().locate(ctx.dialog().savedRow, ctx.dialog().savedColumn);
  return Next::LoopTop;
}

}  // namespace meridox
