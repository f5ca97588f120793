// The serial lines to put back as they were found when the program dies of a signal or
// is stopped. A signal handler reaches no object, so the lines wait in a few slots of
// static storage: a tty with the settings it had before the program took it, or the
// socket of the built-in modem's call, which has no settings to give back. Each may
// carry a farewell, bytes sent down the line before the program dies of a signal (the
// cancel of a transfer under way).
#pragma once

#include <termios.h>

#include <string_view>

namespace meridox {

// Keeps the tty's own settings for restoreKeptTtys(). False when every slot is taken
// (the tty is then restored on a normal exit only).
bool keepTtyForSignals(int fd, const termios& original);
// Keeps a socket, for its farewell only. False when every slot is taken.
bool keepSocketForSignals(int fd);
// Forgets the tty or socket again (before it is closed).
void forgetTtyForSignals(int fd);
// The bytes to send on fd when the program dies of a signal; empty for none. Longer
// farewells than kFarewellMax bytes are cut. Nothing happens for a descriptor not kept.
constexpr std::size_t kFarewellMax = 16;
void setFarewellForSignals(int fd, std::string_view bytes);

// Sends every farewell, then puts every kept tty back. Async-signal-safe: only
// write(2) and tcsetattr(3).
void restoreKeptTtys();

// Before the program stops (SIGTSTP): the settings each kept tty has now are noted and
// its own settings put back; after it is continued, retakeKeptTtys() puts the noted
// ones on again. Not for a signal handler.
void releaseKeptTtys();
void retakeKeptTtys();

// tcsetattr(3) with TCSANOW, again when a signal interrupts it. Async-signal-safe.
int setTtyNow(int fd, const termios& settings);

}  // namespace meridox
