// The signals of the host process: what the program does when it is killed, stopped,
// continued or resized. Handlers reach no object, so what they need (the bytes that give
// the host terminal back, its settings from before the program) lives in static storage
// here, and what they have to tell the program goes through a pipe that the program's
// poll(2) watches, so that no signal is missed between a look and the next wait.
//
//  - SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT and the faults: the serial lines' farewells
//    and settings (tty_restore.h) and the host terminal are put back, then the program
//    dies of the signal as it would have.
//  - SIGTSTP: the program is asked to stop; it gives everything back first (stopForJob).
//  - SIGCONT, SIGWINCH: the program is told, and redraws.
//  - SIGPIPE: ignored for the whole process; a write into a pipe nobody reads fails
//    with EPIPE like any other write.
#pragma once

#include <termios.h>

#include <string_view>

namespace meridox {

// Installs the handlers and opens the pipe. One at a time; removeHostSignalHandlers()
// puts back what was there before (SIGPIPE stays ignored).
void installHostSignalHandlers();
void removeHostSignalHandlers();

// What the handlers write to the host terminal to give it back, and its settings from
// before the program (nullptr: none known). Copied with the signals blocked.
void setTerminalRestore(std::string_view bytes, const termios* hostTty);

// Readable once a signal has news for the program; -1 before installHostSignalHandlers.
int signalWakeFd();

// Empties the pipe; called once the program's poll found it readable.
void drainSignalWakeFd();

// What the signals asked for since the last call. Reads only the handlers' flags, no
// system call, so that a frame can take it every time.
struct SignalNews {
  bool resized = false;
  bool stopAsked = false;
  bool continued = false;
};
SignalNews takeSignalNews();

// How many times the process has been continued (SIGCONT) since the handlers were
// first installed: a look made before a stop says nothing about the terminal after it,
// when the shell may have read it meanwhile.
unsigned continuesSoFar();

// Stops the process (as SIGSTOP does, so that it stops also where the shell has left
// its process group orphaned and would have SIGTSTP discarded) and returns once it is
// continued.
void stopUntilContinued();

}  // namespace meridox
