// Sleeping without spinning: one poll(2) over the keyboard and the serial line.
#pragma once

namespace meridox {

class Waiter {
 public:
  // StreamGap: as KeyboardOrSerial, but nothing is drawn first. A stream that pauses
  // before its frame is due waits so, and its frame comes when due.
  enum class For { Keyboard, KeyboardOrSerial, StreamGap };
  virtual ~Waiter() = default;

  // Draws the screen (not for StreamGap), then sleeps until a key (or, with
  // KeyboardOrSerial and StreamGap, a received byte) may be waiting, or until maxMs
  // pass (-1: no limit). May return early; the caller polls again.
  virtual void waitForInput(For what, int maxMs) = 0;
  // Draws the screen, then sleeps for ms milliseconds whatever arrives meanwhile.
  virtual void sleep(int ms) = 0;
  // Lets us microseconds pass from the call, whatever arrives meanwhile, sleeping at
  // least once (the processor goes to whoever waits for it); the screen is drawn within
  // them. Waiters without a finer clock sleep whole milliseconds.
  virtual void pause(int us) { sleep((us + 999) / 1000); }
};

}  // namespace meridox
