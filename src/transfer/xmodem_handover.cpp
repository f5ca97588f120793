#include "transfer/xmodem_handover.h"

namespace meridox {

// The XMODEM receiver and sender are not part of the program yet.
bool xmodemAvailable() { return false; }

}  // namespace meridox
