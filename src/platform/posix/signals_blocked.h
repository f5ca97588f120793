// Every signal blocked in the calling thread for the life of the object: no handler
// sees the data it reads half written while the program changes it, and a thread
// started meanwhile inherits the mask, so it never runs a moment with signals open.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace meridox {

class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace meridox
