// While a transfer runs, a signal that ends the program (SIGTERM, SIGHUP, ...) first
// sends the cancel run down the line, so that the peer stops at once instead of
// retrying into a line nobody reads.
#pragma once

#include "platform/serial_port.h"
#include "transfer/xmodem_line.h"

namespace meridox {

class CancelOnSignal {
 public:
  explicit CancelOnSignal(SerialPort& serial) : serial_(serial) {
    serial_.setSignalFarewell(kCancelRun);
  }
  ~CancelOnSignal() { serial_.setSignalFarewell({}); }
  CancelOnSignal(const CancelOnSignal&) = delete;
  CancelOnSignal& operator=(const CancelOnSignal&) = delete;

 private:
  SerialPort& serial_;
};

}  // namespace meridox
