#include "dial/redial.h"

#include <algorithm>
#include <cmath>

#include "config/parameter_table.h"
#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "core/status_line.h"
#include "core/text.h"
#include "core/ticks.h"
#include "dial/directory_page.h"
#include "platform/failure.h"

namespace meridox {

namespace {

constexpr double kPauseTicks = 20;

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view trimmed(std::string_view line) {
  size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = line.find_last_not_of(' ');
  return line.substr(first, last - first + 1);
}

class Redial {
 public:
  explicit Redial(Context& ctx)
      : ctx_(ctx),
        screen_(ctx.cells()),
        judge_(ctx.state.dial.dialCommand, ctx.state.dial.lastNumber, ctx.settings().connectPrompt),
        listenTicks_(listeningTicks(ctx.settings().lineSpeed)),
        pauseWaits_(pauseWaits(ctx.state.parameters.value(param::kRedialDelay))) {}

  Next run() {
    // A call still up ends first, so that the dial lines go to the modem.
    ctx_.platform.serial.hangUp();
    screen_.clear();
    showStatusMessage(ctx_, " Redialing...  *** HIT ANY KEY TO TERMINATE ***  (redial started at " +
                                ctx_.platform.clock.timeOfDay() + ")");
    for (;;) {
      attempt();
      AnswerJudge::Verdict verdict = listen();
      // listen gives Undecided only when a key was pressed, so here it means the user's stop and
      // not an open answer.
      if (verdict == AnswerJudge::Verdict::Undecided) return terminate();
      if (verdict == AnswerJudge::Verdict::Connected) return connected();
      if (!pause()) return terminate();
    }
  }

 private:
  void attempt() {
    DialState& dial = ctx_.state.dial;
    screen_.write("===REDIALING ");
    writeGlyphs(screen_, dial.lastDialedName);
    screen_.writeLine(" at " + ctx_.platform.clock.timeOfDay());
    ctx_.platform.serial.writeLine(dial.dialCommand + dial.lastNumber, site::kWriteRedial);
    judge_.reset();
  }

  // Listens until the answer decides; Undecided when a key ends the redial.
  AnswerJudge::Verdict listen() {
    SerialPort& serial = ctx_.platform.serial;
    for (;;) {
      if (keyDuring(listenTicks_, Waiter::For::KeyboardOrSerial))
        return AnswerJudge::Verdict::Undecided;
      if (serial.waiting(site::kCheckRedialAnswer) == 0) {
        // A last line without its line end is judged once the answer stays quiet.
        if (!judge_.hasPending()) continue;
        AnswerJudge::Verdict verdict = judge_.add("", true);
        if (verdict != AnswerJudge::Verdict::Undecided) return verdict;
        continue;
      }
      std::string answer = readAll();
      if (keyDuring(listenTicks_, Waiter::For::Keyboard)) return AnswerJudge::Verdict::Undecided;
      std::string rest = readAll();
      answer += rest;
      // Bit 7 may carry parity; with it set, neither the connect prompt nor "OK" would compare
      // equal.
      for (char& c : answer) c = static_cast<char>(c & 0x7F);
      show(answer);
      AnswerJudge::Verdict verdict = judge_.add(answer, rest.empty());
      if (verdict != AnswerJudge::Verdict::Undecided) return verdict;
    }
  }

  std::string readAll() {
    SerialPort& serial = ctx_.platform.serial;
    int count = serial.waiting(site::kCheckRedialAnswer);
    if (count == 0) return {};
    // Asks for no more than is already waiting, so the read has nothing to wait for.
    return serial.read(count, site::kReadRedialAnswer);
  }

  // The answer goes to the screen only, as the terminal would show it.
  void show(std::string text) {
    // Works on its own copy, since the judge still needs the line feeds as line ends.
    std::erase(text, kLineFeed);
    for (char c : text) {
      if (c == kBackspace) {
        localBackspace(ctx_);
      } else {
        screen_.put(static_cast<uint8_t>(c));
      }
    }
  }

  // Waits the ticks; true when a key came meanwhile (it is taken and dropped).
  bool keyDuring(double ticks, Waiter::For what) {
    // The key is polled before the time is checked, so even a wait of no ticks notices one. When
    // serial data ends the wait early, a key that came with it is found by the next call.
    Clock& clock = ctx_.platform.clock;
    const int start = clock.ticks();
    for (;;) {
      if (pollKey(ctx_)) return true;
      if (ticks <= ticksSince(start, clock.ticks())) return false;
      ctx_.platform.waiter.waitForInput(what, clock.msUntilNextTick());
      if (what == Waiter::For::KeyboardOrSerial &&
          ctx_.platform.serial.waiting(site::kCheckRedialAnswer) > 0)
        return false;
    }
  }

  // The pause between attempts; false when a key ends the redial.
  bool pause() {
    // A redial delay of 5 gives 4 waits of 20 ticks, 80 in all.
    for (int i = 0; i < pauseWaits_; ++i) {
      if (keyDuring(kPauseTicks, Waiter::For::Keyboard)) return false;
    }
    return true;
  }

  Next connected() {
    // Taken before the wait for a key, so that the time until the user reacts counts as part of
    // the call.
    ctx_.state.dial.callStartTime = ctx_.platform.clock.timeOfDay();
    showStatusMessage(ctx_, " REMOTE COMPUTER ON LINE  *** HIT ANY KEY TO PROCEED ***");
    (void)waitKey(ctx_);
    screen_.writeLine();
    screen_.write("===CONNECTED WITH ");
    writeGlyphs(screen_, ctx_.state.dial.lastDialedName);
    screen_.writeLine();
    refreshLine25(ctx_);
    return Next::LoopTop;
  }

  Next terminate() {
    // A carriage return abandons a dial the modem is still making.
    ctx_.platform.serial.writeLine("\r", site::kWriteRedialEnd);
    screen_.clear();
    screen_.writeLine("===REDIAL TERMINATED...back in terminal mode");
    screen_.writeLine(kProceedBanner);
    refreshLine25(ctx_);
    return Next::LoopTop;
  }

  Context& ctx_;
  ScreenBuffer& screen_;
  AnswerJudge judge_;
  double listenTicks_;
  int pauseWaits_;
};

}  // namespace

double listeningTicks(std::string_view lineSpeed) {
  double speed = numericValue(lineSpeed);
  // Written as a negation so that a NaN also falls back to 300, which gives 40 ticks; 1200 gives
  // 10.
  if (!(speed > 0)) speed = 300;
  return 12000 / speed;
}

int pauseWaits(std::string_view redialDelay) {
  double delay = std::round(numericValue(redialDelay));
  // The range is checked before the cast, as converting a NaN or an oversized double to int is
  // undefined. "7" gives 6 waits, "1" counts as 2 and gives 1.
  if (!(delay >= 2 && delay <= 32767)) delay = 2;
  return static_cast<int>(delay) - 1;
}

AnswerJudge::Verdict AnswerJudge::add(std::string_view text, bool ended) {
  pending_.append(text);
  // Searched before lines are taken out of pending_, so that "CON" from one read and "NECT" from
  // the next still match, and a prompt behind the echo wins over the judging of lines.
  if (!connectPrompt_.empty() && pending_.find(connectPrompt_) != std::string::npos)
    return Verdict::Connected;
  for (;;) {
    size_t end = pending_.find_first_of("\r\n");
    if (end == std::string::npos) break;
    std::string line = pending_.substr(0, end);
    // Only the one end character goes. The line feed of a CR LF pair then leaves an empty line,
    // which decides nothing.
    pending_.erase(0, end + 1);
    Verdict verdict = judgeLine(line);
    if (verdict != Verdict::Undecided) return verdict;
  }
  if (ended && !pending_.empty()) {
    std::string line = std::move(pending_);
    // A moved-from string has no specified content, so it is emptied explicitly.
    pending_.clear();
    return judgeLine(line);
  }
  return Verdict::Undecided;
}

AnswerJudge::Verdict AnswerJudge::judgeLine(std::string_view line) const {
  if (isBlank(line)) return Verdict::Undecided;
  // An empty dialing command would be found in every line, hence the check before the search.
  if (!dialCommand_.empty() && line.find(dialCommand_) != std::string_view::npos)
    return Verdict::Undecided;
  if (trimmed(line) == trimmed(dialLine_)) return Verdict::Undecided;
  if (trimmed(line) == "OK") return Verdict::Undecided;
  // An empty connect prompt is met by any answer the modem gives.
  if (connectPrompt_.empty()) return Verdict::Connected;
  return Verdict::Failed;
}

Next redialCommand(Context& ctx) {
  if (ctx.state.dial.lastNumber.empty()) {
    startOwnLine(ctx);
    ctx.cells().writeLine("(nothing to redial)");
    ctx.cells().writeLine(kProceedBanner);
    return Next::LoopTop;
  }
  try {
    return Redial(ctx).run();
  } catch (const Failure&) {
    // Row 25 no longer says a redial runs once a failure has ended it.
    refreshLine25(ctx);
    throw;
  }
}

}  // namespace meridox
