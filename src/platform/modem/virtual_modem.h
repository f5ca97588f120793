// The built-in Hayes-style modem: AT commands in command mode, and telnet hosts
// dialed over TCP in data mode. It stands behind COM1: or COM2: like a tty. It never
// blocks: names are looked up on a helper thread, connects are non-blocking, and its
// timers (S7, the +++ guard time) run on nowMs through pollTimeoutMs() and service().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/serial_device.h"

namespace meridox {

class VirtualModem {
 public:
  // nowMs: a monotonic millisecond clock (tests pass a virtual one).
  explicit VirtualModem(std::function<int64_t()> nowMs = {});
  ~VirtualModem();
  VirtualModem(const VirtualModem&) = delete;
  VirtualModem& operator=(const VirtualModem&) = delete;

  // A port handle onto the modem. The modem (and a call in progress) outlives the
  // handle, so reopening the port with new settings keeps the call, as with a modem
  // that ignores DTR; new settings applied to the handle keep it as well. The handle's
  // hangUp() is DTR dropped for a moment: the call ends. Only one handle is attached
  // at a time.
  std::unique_ptr<SerialDevice> attach(const LineSettings& settings);

 private:
  struct State;
  class Port;
  std::unique_ptr<State> state_;
};

}  // namespace meridox
