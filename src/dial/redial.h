// Alt-Q: the last dial line sent again and again until the modem answers with the
// connect prompt or a key is pressed.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Ticks the redial listens before it looks for an answer, and again before it reads
// the rest of one: 12000 / speed, where a blank, zero or unreadable speed counts as
// 300 bps.
double listeningTicks(std::string_view lineSpeed);

// Waits of 20 ticks between a failed attempt and the next: the redial delay less one,
// where a delay below 2, beyond 16 bits or not a number counts as 2.
int pauseWaits(std::string_view redialDelay);

// Judges what the modem answers to one attempt, as it arrives. The connect prompt is
// looked for first, anywhere in the answer so far (also across reads); then complete
// lines are judged: blank lines, the echo of the dial line and "OK" (the modem took
// the command) decide nothing, any other line is a failed attempt (NO CARRIER, BUSY
// ...). A line holding the dialing command is its echo; with no dialing command, only
// the dial line itself is.
class AnswerJudge {
 public:
  enum class Verdict { Undecided, Connected, Failed };

  AnswerJudge(std::string dialCommand, std::string number, std::string connectPrompt)
      : dialCommand_(std::move(dialCommand)),
        dialLine_(dialCommand_ + number),
        connectPrompt_(std::move(connectPrompt)) {}

  // Adds received text (bit 7 already cleared). With `ended`, the answer has gone
  // quiet and a last line without its line end is judged too.
  Verdict add(std::string_view text, bool ended);
  // A new attempt: nothing heard yet.
  void reset() { pending_.clear(); }
  bool hasPending() const { return !pending_.empty(); }

 private:
  Verdict judgeLine(std::string_view line) const;

  std::string dialCommand_;
  std::string dialLine_;
  std::string connectPrompt_;
  std::string pending_;
};

// Alt-Q: the redial, after hanging up a call still up, or "(nothing to redial)" before
// anything was dialed.
Next redialCommand(Context& ctx);

}  // namespace meridox
