// The real devices of the host, one of each, gathered into the Platform handle the
// program runs on: the ncurses console, the tty keyboard, the serial port on a tty or
// the built-in modem, the file printer, POSIX files, the monotonic clock and poll(2).
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/posix/file_printer.h"
#include "platform/posix/host_serial_devices.h"
#include "platform/posix/monotonic_clock.h"
#include "platform/posix/ncurses_console.h"
#include "platform/posix/poll_waiter.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/tty_keyboard.h"

namespace meridox {

class HostPlatform {
 public:
  // Takes over the terminal (the console starts here) until destroyed. A COM1 device
  // given stands behind COM1: in place of the environment's.
  explicit HostPlatform(std::optional<std::string> com1Device = std::nullopt);
  HostPlatform(const HostPlatform&) = delete;
  HostPlatform& operator=(const HostPlatform&) = delete;

  Platform& platform() { return platform_; }
  // Why the serial port could not be opened, when its last open failed for want of a
  // device (see HostSerialDevices::unavailable).
  const std::optional<std::string>& serialUnavailable() const {
    return serialDevices_.unavailable();
  }

 private:
  // Declared in the order they depend on one another; they are built in this order.
  NcursesConsole console_;
  TtyKeyboard keyboard_;
  HostSerialDevices serialDevices_;
  BufferedSerialPort serial_;
  PosixFileSystem files_;
  FilePrinter printer_;
  MonotonicClock clock_;
  PollWaiter waiter_;
  Platform platform_;
};

}  // namespace meridox
