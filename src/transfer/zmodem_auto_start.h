// A ZMODEM receipt begun by the remote: the terminal watches the bytes it receives for
// the start sz sends first ("**", ZDLE, "B00" and the rest of a ZRQINIT header) and,
// when it comes, receives into the logged drive as "=ZM" at the receive prompt would,
// the start and what followed it handed to the receiver. It watches while no receipt,
// transmission or line-25 entry runs, unless the command line or the environment
// turned it off (StartOptions::zmodemStart); otherwise the bytes go their way as before.
#pragma once

#include <optional>
#include <string>

#include "core/context.h"
#include "core/next.h"
#include "core/receive_text.h"

namespace meridox {

// One read of the terminal's receive path: shown, captured and printed as receiveText
// does, but for a start and what follows it, which begin a receipt; then the step the
// terminal goes on at. Bytes that may begin a start, at the end of the read, are held.
[[nodiscard]] std::optional<Next> receiveWatchingForZmodem(Context& ctx, std::string text,
                                                           CaptureGather& capture);

// What the remote sent after a transfer's end (the shell's prompt once sz or rz has
// ended) goes the terminal's way, the capture off, once the transfer has ended at
// `next`: a start of another ZMODEM send in it begins the next receipt.
Next remoteTextAfterTransfer(Context& ctx, std::string text, Next next);

// Held bytes go their way as text: at once, or (onlyWhenDue) once their time has run
// out while no byte waits at the port. True when some did.
bool showHeldZmodemStart(Context& ctx, bool onlyWhenDue);

// The terminal's wait with bytes held: it wakes at the next tick, to look whether
// their time has run out; otherwise the timeout it had.
int zmodemStartWaitMs(Context& ctx, int timeoutMs);

// The receipt a start begins: line 25 says so ("===ZMODEM RECEIVE STARTED===") and the
// files go to the logged drive; it ends as every receipt does. At fewer than 8 data
// bits the program says it must have 8 and cancels the sender instead.
Next receiveZmodemStart(Context& ctx, std::string start);

}  // namespace meridox
