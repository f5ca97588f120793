// The numbered channels of the program. Channel 1 is the serial port (held by the
// platform); channel 2 holds the capture file or a file borrowed by other work;
// channel 3 holds the printer and the transmitted file. The printer and the
// transmitted file are kept in two slots, so that turning printout on during a
// transmission does not close the file being sent.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace meridox {

struct Channels {
  std::unique_ptr<File> defaults;  // channel 1 while the defaults file is read
  std::unique_ptr<File> channel2;
  std::unique_ptr<File> printer;   // channel 3, printer
  std::unique_ptr<File> transmit;  // channel 3, the file being transmitted (read only)
  std::string printBuffer;         // characters waiting for the printer

  void closeAll() {
    defaults.reset();
    channel2.reset();
    printer.reset();
    transmit.reset();
  }
};

}  // namespace meridox
