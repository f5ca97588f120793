// The port open string, as in "COM1:300,E,7,1,CS,DS": port name, speed, parity
// letter, data bits, stop bits and options.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace meridox {

struct LineSettings {
  int port = 1;       // 1 for COM1:, 2 for COM2:
  int speed = 300;    // bits per second
  char parity = 'E';  // E, O, N, M or S
  int dataBits = 7;   // 5 to 8
  int stopBits = 1;   // 1 or 2
  bool operator==(const LineSettings&) const = default;
};

// Parses a port open string. Fields left empty take the values above. Raises 64 for
// a string the port refuses: a name other than COM1: or COM2:, a speed the host
// cannot set, a bad parity letter, data bits outside 5..8, stop bits not 1 or 2, an
// unknown option, or anything malformed.
LineSettings parsePortString(std::string_view text, Site site);

// Whether the host can run a line at this speed.
bool isSupportedSpeed(int speed);

}  // namespace meridox
