#include "platform/posix/quiet_thread.h"

#include <thread>
#include <utility>

#include "platform/posix/signals_blocked.h"

namespace meridox {

void startQuietThread(std::function<void()> work) {
  SignalsBlocked blocked;  // the new thread inherits the mask
  std::thread(std::move(work)).detach();
}

}  // namespace meridox
