#include "dial/directory_dialog.h"

#include <optional>
#include <string>

#include "core/constants.h"
#include "core/recovery.h"
#include "core/status_line.h"
#include "core/text.h"
#include "dial/dial_input.h"
#include "dial/dialing.h"
#include "dial/directory_file.h"
#include "dial/directory_page.h"
#include "dial/entry_editing.h"

namespace meridox {

namespace {

class DirectoryDialog {
 public:
  explicit DirectoryDialog(Context& ctx) : ctx_(ctx), dial_(ctx.state.dial) {}

  Next run() {
    bool kept = openDirectoryFile(ctx_);
    drawDirectoryPage(ctx_);
    if (kept) {
      showNotice("*** meridox.dir was damaged: kept as " + std::string(kDirectoryBackupName) +
                 ", directory re-initialized");
    }
    for (;;) {
      ScreenBuffer& screen = ctx_.cells();
      screen.locate(21, 14);
      screen.showCursor(true);
      // Room for both prefixes and two digits: "+-12".
      std::string typed = askUpper(ctx_, 4);
      clearNotice();
      std::string rest = typed;
      dial_.plusPrefix = rest.starts_with('+');
      if (dial_.plusPrefix) rest.erase(0, 1);
      dial_.minusPrefix = rest.starts_with('-');
      if (dial_.minusPrefix) rest.erase(0, 1);

      if (rest == "R") {
        revisePrompt(ctx_);
        drawDirectoryPage(ctx_);
      } else if (rest == "F" || rest == "B") {
        dial_.directoryPage += rest == "F" ? 1 : -1;
        if (dial_.directoryPage > kDirectoryPages) dial_.directoryPage = 1;
        if (dial_.directoryPage < 1) dial_.directoryPage = kDirectoryPages;
        drawDirectoryPage(ctx_);
      } else if (rest == "X") {
        leaveDirectory(ctx_);
        screen.clear();
        screen.showCursor(true);
        screen.writeLine(kProceedBanner);
        refreshLine25(ctx_);
        return Next::LoopTop;
      } else if (rest == "M") {
        leaveDirectory(ctx_);
        screen.clear();
        screen.locate(1, 1);
        screen.showCursor(true);
        manualDial(ctx_);
        refreshLine25(ctx_);
        return Next::LoopTop;
      } else if (std::optional<Next> next = dialTyped(typed, rest)) {
        return *next;
      }
    }
  }

 private:
  // An entry number: dialed, or refused with the prompt asked again.
  std::optional<Next> dialTyped(const std::string& typed, const std::string& rest) {
    double value = numericValue(rest);
    if (value >= 1 && value <= kDirectoryEntries) {
      int entry = integerValue(rest);
      dial_.entryTyped = rest;
      EntryDial outcome = EntryDial::Blank;
      bool completed =
          resumesHere(ctx_, Next::RevisePrompt, [&] { outcome = dialEntry(ctx_, entry); });
      if (!completed) {
        // The line kept its settings; the entry can be put right at once.
        revisePrompt(ctx_);
        drawDirectoryPage(ctx_);
        return std::nullopt;
      }
      if (outcome == EntryDial::Dialed) {
        leaveDirectory(ctx_);
        refreshLine25(ctx_);
        return Next::LoopTop;
      }
      showNotice("*** Entry #" + rest + " is blank: nothing to dial");
    }
    ctx_.cells().locate(21, 14);
    ctx_.cells().write(std::string(typed.size(), ' '));
    return std::nullopt;
  }

  // A notice on row 20 lasts until the next answer is typed.
  void showNotice(const std::string& text) {
    ctx_.cells().locate(20, 1);
    writeGlyphs(ctx_.cells(), leftJustified(text, 79));
    noticeShown_ = true;
  }
  void clearNotice() {
    if (!noticeShown_) return;
    ScreenBuffer& screen = ctx_.cells();
    int row = screen.row(), column = screen.column();
    screen.locate(20, 1);
    screen.write(std::string(79, ' '));
    screen.locate(row, column);
    noticeShown_ = false;
  }

  Context& ctx_;
  DialState& dial_;
  bool noticeShown_ = false;
};

// Channel 2 goes back to the capture file on the way out, whatever ends the
// directory; a failure to reopen the capture file is not the one to report here.
// Row 25 goes back to the terminal's line.
void giveChannelBack(Context& ctx) {
  ctx.state.channels.channel2.reset();
  try {
    leaveDirectory(ctx);
  } catch (const Failure&) {
  }
  refreshLine25(ctx);
}

}  // namespace

Next openDirectory(Context& ctx) {
  try {
    return DirectoryDialog(ctx).run();
  } catch (const Failure&) {
    giveChannelBack(ctx);
    throw;
  }
}

}  // namespace meridox
