// The one failure handler: applies the row of the recovery table that fits a failure,
// and carries the decision to where the program goes on.
#pragma once

#include "core/context.h"
#include "core/recovery_table.h"
#include "platform/failure.h"

namespace meridox {

// Thrown once a failure has been handled, so that it travels outward to the place that
// goes on (a dialog's guard or the driver) without being shown twice.
struct Resumption {
  Resume where;
};

// Shows what the fitting row shows, makes its changes to the state, and returns where
// the program goes on, resolved by place and state. A failure raised while the row is
// being applied (an XOFF that cannot be written, say) is dropped: the first failure's
// row completes, so recovery can never loop on itself.
Resume handleFailure(Context& ctx, const Failure& failure);

// Runs body. When a failure (or a handled one) inside it resumes at `here`, returns
// false; any other decision travels on outward. Returns true when body completed.
template <class Body>
bool resumesHere(Context& ctx, Resume here, Body&& body) {
  try {
    body();
    return true;
  } catch (const Failure& failure) {
    Resume where = handleFailure(ctx, failure);
    if (where == here) return false;
    throw Resumption{where};
  } catch (const Resumption& handled) {
    if (handled.where == here) return false;
    throw;
  }
}

}  // namespace meridox
