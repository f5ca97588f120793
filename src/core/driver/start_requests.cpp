#include "core/driver/start_requests.h"

#include <string>

#include "core/screen_helpers.h"
#include "core/status_line.h"
#include "dial/dialing.h"
#include "dial/directory_file.h"
#include "transfer/receive_command.h"

namespace meridox {

namespace {

// The entry is dialed as if typed at the directory's dial prompt; the directory file
// is given back whichever way the dial ends.
void dialEntryAtStart(Context& ctx, int entry) {
  DialState& dial = ctx.state.dial;
  dial.plusPrefix = false;
  dial.minusPrefix = false;
  dial.entryTyped = std::to_string(entry);
  EntryDial outcome = EntryDial::Blank;
  try {
    (void)openDirectoryFile(ctx);
    loadDialingNumbers(ctx);
    outcome = dialEntry(ctx, entry);
  } catch (const Failure&) {
    ctx.state.channels.channel2.reset();
    try {
      leaveDirectory(ctx);
    } catch (const Failure&) {
    }
    throw;
  }
  leaveDirectory(ctx);
  if (outcome == EntryDial::Blank)
    ctx.cells().writeLine("*** Entry #" + dial.entryTyped + " is blank: nothing to dial");
  refreshLine25(ctx);
}

}  // namespace

Next carryOutStartRequests(Context& ctx) {
  StartOptions& start = ctx.state.start;
  if (start.requestsDone) return Next::LoopTop;
  // Once only, even when one of them fails.
  start.requestsDone = true;
  if (start.captureFile) captureFromStart(ctx, *start.captureFile);
  if (start.host) dialHost(ctx, *start.host);
  if (start.dialEntry) dialEntryAtStart(ctx, *start.dialEntry);
  return Next::LoopTop;
}

}  // namespace meridox
