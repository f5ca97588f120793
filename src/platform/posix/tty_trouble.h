// Why a tty cannot be had as the serial line, told in a few words after an open
// failed; the holder of a busy tty is looked for in /proc.
#pragma once

#include <string>

namespace meridox {

// "no such file", "not a tty", "permission denied", "in use by process N (name)" (the
// holder of its lock or of the device and its command name, found in /proc), "in use by
// another program" when /proc does not tell, or the host's own words for any other
// error.
std::string ttyTrouble(const std::string& path);

}  // namespace meridox
