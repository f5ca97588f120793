// Helper threads that take no signals: every signal is blocked in them from their first
// instruction, so the kernel delivers each one to the main thread, where the handlers
// expect to run and where a resize wakes the program's poll(2).
#pragma once

#include <functional>

namespace meridox {

// Starts work on a detached thread with every signal blocked. The caller's own mask is
// unchanged afterwards. Throws std::system_error when no thread can be started.
void startQuietThread(std::function<void()> work);

}  // namespace meridox
