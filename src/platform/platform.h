// The one handle to every device, passed to everything that touches one.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/serial_port.h"
#include "platform/waiter.h"

namespace meridox {

struct Platform {
  Console& console;
  Keyboard& keyboard;
  SerialPort& serial;
  Printer& printer;
  FileSystem& files;
  Clock& clock;
  Waiter& waiter;
};

}  // namespace meridox
