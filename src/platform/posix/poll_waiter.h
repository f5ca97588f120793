// Waiting on the host: one poll(2) over the keyboard's descriptor and the open
// serial device's, with the screen drawn first.
#pragma once

#include <poll.h>

#include <functional>
#include <vector>

#include "platform/console.h"
#include "platform/serial_port.h"
#include "platform/waiter.h"

namespace meridox {

class PollWaiter final : public Waiter {
 public:
  // keyboardTimeoutMs: how long the keyboard may wait before it must be polled again
  // (a half-read escape sequence), -1 when it can wait for ever. keyboardLooked is
  // told after each poll whether it found the keyboard's descriptor readable. wakeFd,
  // when not -1, is readable while a signal has news for the console (host_signals.h);
  // the wait empties it when the poll finds it readable.
  PollWaiter(Console& console, int keyboardFd, std::function<int()> keyboardTimeoutMs,
             SerialPort& serial, std::function<void(bool)> keyboardLooked = {}, int wakeFd = -1);

  // The wait ends at the first of: the keyboard readable, the serial device readable
  // (KeyboardOrSerial only), the device's own timeout, the keyboard's timeout, maxMs,
  // news of a signal. The open device is serviced after every wait.
  void waitForInput(For what, int maxMs) override;
  void sleep(int ms) override;
  void pause(int us) override;

 private:
  Console& console_;
  int keyboardFd_;
  std::function<int()> keyboardTimeoutMs_;
  SerialPort& serial_;
  std::function<void(bool)> keyboardLooked_;
  int wakeFd_;
  std::vector<pollfd> fds_;  // the descriptors of the last wait, kept for the next
};

}  // namespace meridox
