// Serial ttys to put back as they were found when the program dies of a signal. A
// signal handler reaches no object, so the ttys wait in a few slots of static storage.
#pragma once

#include <termios.h>

namespace meridox {

// Keeps the tty's own settings for restoreKeptTtys(). False when every slot is taken
// (the tty is then restored on a normal exit only).
bool keepTtyForSignals(int fd, const termios& original);
// Forgets the tty again (before it is closed).
void forgetTtyForSignals(int fd);
// Puts every kept tty back. Async-signal-safe: only tcsetattr(3).
void restoreKeptTtys();

}  // namespace meridox
