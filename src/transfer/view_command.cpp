#include "transfer/view_command.h"

#include <string>

#include "core/keyboard_input.h"
#include "core/recovery.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "core/status_line.h"
#include "platform/keyboard.h"
#include "transfer/file_prompt.h"

namespace meridox {

namespace {

constexpr int kPageLines = 20;

// One page of the viewed file. A read that fails past the end (a file that
// shrank while it was viewed) counts as a line of the page and shows nothing.
void showPage(Context& ctx, File& file) {
  int count = 1;
  while (count <= kPageLines && !file.atEnd(site::kViewAtEnd)) {
    std::string line;
    bool read =
        resumesHere(ctx, Next::ViewNextRead, [&] { line = file.readLine(site::kReadViewedLine); });
    count += read ? writeFileLine(ctx.cells(), line) : 1;
  }
}

enum class PageWait { NextPage, Terminate };

// Only the blank and Alt-V end the wait between pages.
PageWait waitAfterPage(Context& ctx) {
  for (;;) {
    PcKey key = waitKey(ctx);
    if (key == PcKey::of(' ')) return PageWait::NextPage;
    if (key == PcKey::extended(scan::kAltV)) return PageWait::Terminate;
  }
}

}  // namespace

int writeFileLine(ScreenBuffer& screen, std::string_view line) {
  constexpr size_t kWidth = ScreenBuffer::kColumns;
  screen.write(line);
  // A line that fills its last row exactly has already wrapped to the next one.
  if (line.empty() || line.size() % kWidth != 0) screen.writeLine();
  return line.empty() ? 1 : static_cast<int>((line.size() + kWidth - 1) / kWidth);
}

Next viewCommand(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.writeLine();
  screen.writeLine("===VIEW A FILE===");
  FileSpecAnswer answer = askFileSpec(ctx, FileCommand::View);
  if (!answer.accepted) return answer.next;
  const std::string name = answer.accepted->name;
  File& file = *answer.accepted->file;
  showStatusMessage(ctx, " Viewing " + ctx.state.transfer.lastViewSpec +
                             "  Hit <space> to continue  (Alt-V to terminate)");
  for (int i = 0; i < 3; ++i) screen.writeLine();
  bool terminated = false;
  while (!terminated && !file.atEnd(site::kViewAtEnd)) {
    showPage(ctx, file);
    terminated = waitAfterPage(ctx) == PageWait::Terminate;
  }
  screen.writeLine();
  if (terminated) {
    screen.writeLine("===VIEWING OF FILE " + name + " TERMINATED===");
  } else {
    screen.writeLine("===END OF FILE " + name + " ===");
  }
  // The viewed file was never on a channel of the capture, the transmission or the
  // printer, so there is nothing to give back.
  refreshLine25(ctx);
  return Next::LoopTop;
}

}  // namespace meridox
