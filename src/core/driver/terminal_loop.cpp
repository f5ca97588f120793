#include "core/driver/terminal_loop.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "config/temporary_key_entry.h"
#include "core/constants.h"
#include "core/driver/dispatch.h"
#include "core/flow_control.h"
#include "core/line_news.h"
#include "core/print_buffer.h"
#include "core/receive_text.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "transfer/zmodem_auto_start.h"

namespace meridox {

namespace {

// How soon an idle loop looks again whether the line takes an owed XON or XOFF.
constexpr int kOwedRetryMs = 50;
// A run of no more than this many bytes is what comes on a quiet line (an echo, a prompt):
// it is drawn as soon as it is taken. A flood is drawn frame by frame.
constexpr size_t kQuietLineBytes = 256;
// How long a stream that has run dry is waited for before what came is drawn: longer
// than the writer's pauses in the middle of a flood, far shorter than a frame, so the
// end of a burst shows at once rather than at the next frame.
constexpr int kStreamPauseMs = 2;

class TerminalLoop {
 public:
  explicit TerminalLoop(Context& ctx) : ctx_(ctx) {}

  Next run(Next entry) {
    for (;;) {
      Next next = pass(entry);
      if (kindOf(next) != NextKind::TerminalPass) return next;
      entry = next;
    }
  }

  Next runTyping(const std::string& text) {
    typedKeyPath(text);
    return run(portEmpty() ? Next::LoopTop : Next::ReceivePass);
  }

 private:
  // One pass from its entry; returns where the next one starts, or a step outside.
  Next pass(Next entry) {
    bool keyHandled = false;
    const bool lineKnownEmpty = std::exchange(lineFoundEmpty_, false);
    // A line-25 entry interrupted by a failure or a restart goes on where it was, with
    // the keyboard still its own.
    if (entry == Next::LoopTop && temporaryKeyEntryRunning(ctx_)) {
      ctx_.dialog().savedRow = ctx_.cells().row();
      ctx_.dialog().savedColumn = ctx_.cells().column();
      redrawTemporaryKeyEntry(ctx_);
      return Next::LineEntry;
    }
    // A transmission in progress takes the pass and runs until its file ends, it is
    // stopped, or a command key comes.
    if (entry == Next::LoopTop && ctx_.modes().transmitting) return Next::Transmission;
    if (entry == Next::LoopTop) {
      tellLineNews(ctx_);
      // Bytes held as a possible ZMODEM start, and none came after them in time.
      if (showHeldZmodemStart(ctx_, true)) ctx_.platform.console.present();
      if (std::optional<PcKey> key = keyBeforeFrame()) {
        keyHandled = true;
        if (std::optional<Next> next = handleKey(*key)) return *next;
      }
    }
    // The line left to the wait's poll by the last pass is not asked again unless a key
    // was sent since: between keys (a paste) the line is read, so that a stream going
    // on meanwhile is taken in.
    if (entry != Next::ReceivePass && ((lineKnownEmpty && !keyHandled) || portEmpty())) {
      if (!keyHandled) {
        int timeoutMs = zmodemStartWaitMs(ctx_, flowControlOwed(ctx_) ? kOwedRetryMs : -1);
        ctx_.platform.waiter.waitForInput(Waiter::For::KeyboardOrSerial, timeoutMs);
      } else {
        lineFoundEmpty_ = true;
      }
      return Next::LoopTop;
    }
    return receivePass();
  }

  int waiting() { return ctx_.platform.serial.waiting(site::kCheckReceived); }

  // The receive buffer holds nothing (what the device has is for the wait's poll to
  // tell); then a remote stopped by XOFF gets its XON.
  bool nothingHeld() {
    SerialPort& serial = ctx_.platform.serial;
    if (serial.freeSpace() != serial.capacity()) return false;
    releaseRemote(ctx_);
    return true;
  }

  // No received bytes wait; then a remote stopped by XOFF gets its XON, whichever way
  // the pass ends.
  bool portEmpty() {
    if (waiting() > 0) return false;
    releaseRemote(ctx_);
    return true;
  }

  // A key from the keyboard: commands go to the dispatcher, the rest is sent. Returns
  // a step when the pass does not go on at the receive check.
  std::optional<Next> handleKey(PcKey key) {
    ModeFlags& modes = ctx_.modes();
    // What came before the key is shown before it.
    showHeldZmodemStart(ctx_, false);
    if (key.isExtended()) {
      CommandResult result = dispatchCommand(ctx_, key);
      if (const TypedText* typed = std::get_if<TypedText>(&result)) {
        typedKeyPath(typed->text);
        return std::nullopt;
      }
      return std::get<Next>(result);
    }
    const std::string text = key.text();
    if (key.character == kBackspace) {
      modes.typedColumn = std::max(modes.typedColumn - 1, 0);
      if (modes.echoOn) {
        localBackspace(ctx_);
        if (modes.printoutOn) appendToPrintBuffer(ctx_, text);
      }
      send(text);
      return std::nullopt;
    }
    typedKeyPath(hostCharacters(key.character));
    return std::nullopt;
  }

  // A typed character as the host takes it: a UTF-8 host gets the character of its
  // code page 437 glyph; otherwise, and for ASCII and the control codes, the byte.
  std::string hostCharacters(uint8_t character) {
    if (character < 0x80 || !ctx_.modes().ansiOn || !ctx_.state.ansi.utf8())
      return std::string(1, static_cast<char>(character));
    return utf8::encode(cp437::toUnicode(character));
  }

  // Count, echo and send the text.
  void typedKeyPath(const std::string& text) {
    ModeFlags& modes = ctx_.modes();
    int margin = ctx_.settings().marginWidth;
    if (margin > 0) {
      if (text.find(kCarriageReturn) != std::string::npos) {
        modes.typedColumn = 0;
      } else {
        int before = modes.typedColumn;
        modes.typedColumn += static_cast<int>(text.size());
        // The width alarm: one beep as the count reaches the margin.
        if (before < margin && modes.typedColumn >= margin) ctx_.cells().put(kBel);
      }
    }
    if (modes.echoOn) {
      if (ctx_.modes().ansiOn) {
        std::string ignored;
        ctx_.state.ansi.feed(ctx_.cells(), text, ignored);
      } else {
        ctx_.cells().write(text);
      }
      if (modes.printoutOn) appendToPrintBuffer(ctx_, text);
    }
    send(text);
  }

  void send(std::string_view text) { ctx_.platform.serial.write(text, site::kSendTypedKey); }

  // The reads of one run follow each other while data keep arriving; their capture
  // text is gathered into few writes, and the file holds every byte before a frame
  // shows it, a key is handled or the run ends (a failure ending it included).
  Next receivePass() {
    SerialPort& serial = ctx_.platform.serial;
    CaptureGather capture(ctx_);
    size_t taken = 0;     // bytes of this run
    bool drawn = false;   // a frame showed them before the run ended
    bool paused = false;  // the run has waited for more since its last bytes
    for (;;) {
      paceBeforeRead(ctx_);
      int count = waiting();
      if (count > 0) {
        paused = false;
        std::string text =
            serial.read(std::min(count, static_cast<int>(kMaxText)), site::kReadReceived);
        taken += text.size();
        if (std::optional<Next> receipt = receiveWatchingForZmodem(ctx_, std::move(text), capture))
          return *receipt;
      }
      // The keyboard belongs to a line-25 entry while one runs.
      if (!temporaryKeyEntryRunning(ctx_)) {
        if (std::optional<PcKey> key = pollKeyAfterCapture(capture)) {
          capture.write();
          if (std::optional<Next> next = handleKey(*key)) return *next;
          if (portEmpty()) {
            lineFoundEmpty_ = true;
            return Next::LoopTop;
          }
          continue;
        }
      }
      // A few bytes on a quiet line, all taken: shown at once, and the device's read
      // came back short, so what comes next is left to the wait's poll.
      if (!drawn && taken <= kQuietLineBytes && serial.freeSpace() == serial.capacity()) {
        capture.write();
        ctx_.platform.console.present();
        drawn = true;
        if (!temporaryKeyEntryRunning(ctx_) && nothingHeld()) {
          lineFoundEmpty_ = true;
          return Next::LoopTop;
        }
      }
      if (!portEmpty()) continue;
      capture.write();
      // A stream that pauses before its frame is due waits a moment for more without
      // drawing: it is drawn frame by frame, not at every short pause (how many pauses a
      // run meets is the machine's timing, and each drawing would cost a frame); a pause
      // longer than that is the end of the burst, drawn now.
      Console& console = ctx_.platform.console;
      if (!paused && taken > kQuietLineBytes && !temporaryKeyEntryRunning(ctx_)) {
        if (int ms = console.msUntilDue(); ms > 0) {
          paused = true;
          ctx_.platform.waiter.waitForInput(Waiter::For::StreamGap, std::min(ms, kStreamPauseMs));
          continue;
        }
      }
      // The line has run dry: what came is shown now, before anything else is looked at.
      console.present();
      if (temporaryKeyEntryRunning(ctx_)) {
        ctx_.dialog().savedRow = ctx_.cells().row();
        ctx_.dialog().savedColumn = ctx_.cells().column();
        return Next::LineEntry;
      }
      lineFoundEmpty_ = true;
      return Next::LoopTop;
    }
  }

  // The keyboard first, so that a key that woke the program goes out before any
  // drawing; a frame that is due is drawn when no key waits.
  std::optional<PcKey> keyBeforeFrame() {
    std::optional<PcKey> key = ctx_.platform.keyboard.poll();
    if (!key) ctx_.platform.console.presentIfDue();
    return key;
  }

  // The keyboard poll between reads: a frame that is due is drawn first, once the
  // capture file holds what it shows.
  std::optional<PcKey> pollKeyAfterCapture(CaptureGather& capture) {
    Console& console = ctx_.platform.console;
    if (console.presentDue()) {
      capture.write();
      console.present();
    }
    return ctx_.platform.keyboard.poll();
  }

  Context& ctx_;
  // The last pass ended on finding the line empty and nothing has read it since.
  bool lineFoundEmpty_ = false;
};

}  // namespace

Next runTerminalLoop(Context& ctx, Next entry) { return TerminalLoop(ctx).run(entry); }

Next runTerminalLoopTyping(Context& ctx, const std::string& text) {
  return TerminalLoop(ctx).runTyping(text);
}

}  // namespace meridox
