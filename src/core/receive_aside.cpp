/*
 * Paces the remote, then passes at most one piece of kMaxText characters to the receive path. An
 * empty port releases the remote; while flow control is owed, the wait is 50 ms.
 */
#include "core/receive_aside.h"

#include <algorithm>

#include "core/constants.h"
#include "core/flow_control.h"
#include "core/receive_text.h"
#include "core/sites.h"

namespace meridox {

bool receiveAside(Context& ctx) {
  SerialPort& serial = ctx.platform.serial;
  if (!serial.isOpen()) return false;
  paceBeforeRead(ctx);
  int count = serial.waiting(site::kCheckReceived);
  if (count <= 0) {
    releaseRemote(ctx);
    return false;
  }
  receiveText(ctx, serial.read(std::min(count, static_cast<int>(kMaxText)), site::kReadReceived));
  return true;
}

int asideWaitMs(const Context& ctx) { return flowControlOwed(ctx) ? 50 : -1; }

}  // namespace meridox
