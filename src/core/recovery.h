// The one failure handler. A Failure raised anywhere travels outward to the nearest
// guard that takes its decision: a dialog's resumesHere for a continuation point
// inside that dialog, otherwise the driver. There the decision is carried out once.
#pragma once

#include <initializer_list>
#include <optional>
#include <utility>

#include "core/context.h"
#include "core/next.h"
#include "core/recovery_table.h"
#include "platform/failure.h"

namespace meridox {

// Where the recovery table sends the failure; nothing is shown or changed.
Next decisionFor(Context& ctx, const Failure& failure);

// Carries out every effect of the decision on a failure raised while the driver ran
// `running`: shows what the fitting row shows, makes its changes to the state, and
// returns where the program goes on. Before the terminal has started (running is a
// start-up step), a decision that would go on in the terminal becomes "Correct and
// hit any key to resume..", a key, and the start-up step that failed once more.
// Never raises: a failure raised while the effects are carried out ends them there
// and is dropped, and the decision stands, so recovery can never loop on itself.
Next recover(Context& ctx, const Failure& failure, Next running);

// Runs body, a region of a dialog whose continuation point after a failure is `here`.
// A failure the table sends to `here` is recovered (shown, state changed) and
// resumesHere returns false, for the dialog to go on at that point; any other failure
// travels on unchanged to the next guard outward. Returns true when body completed.
//
// A new dialog adds its continuation points to Next and the table, and guards each:
//   while (!resumesHere(ctx, Next::FilePrompt, [&] { askForName(ctx); })) {}
template <class Body>
bool resumesHere(Context& ctx, Next here, Body&& body);

// For a dialog with several continuation points: returns nothing when body
// completed, otherwise the one of `ours` that the recovered failure goes on at.
template <class Body>
std::optional<Next> resumesHere(Context& ctx, std::initializer_list<Next> ours, Body&& body) {
  try {
    body();
    return std::nullopt;
  } catch (const Failure& failure) {
    const Next where = decisionFor(ctx, failure);
    for (Next here : ours) {
      if (here != where) continue;
      (void)recover(ctx, failure, here);
      return where;
    }
    throw;
  }
}

template <class Body>
bool resumesHere(Context& ctx, Next here, Body&& body) {
  return !resumesHere(ctx, {here}, std::forward<Body>(body)).has_value();
}

}  // namespace meridox
