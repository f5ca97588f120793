#include "platform/posix/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace meridox {

namespace {

// Blocks every signal in the calling thread until destroyed. A new thread inherits the
// mask of the thread that starts it, so one started meanwhile never runs a moment with
// signals open.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~AllSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

void startQuietThread(std::function<void()> work) {
  AllSignalsBlocked blocked;
  std::thread(std::move(work)).detach();
}

}  // namespace meridox
