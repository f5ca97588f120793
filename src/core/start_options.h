// What the command line asks of this run: the device or host behind COM1:, line
// settings that stand in for the defaults' until Alt-F applies new ones, a capture
// started at once, a directory entry dialed after start-up, the terminal mode, whether
// a remote's ZMODEM start begins a receipt. None of it is written to meridox.def.
#pragma once

#include <optional>
#include <string>

namespace meridox {

// Line settings given for this run; those not given come from the defaults.
struct RunLine {
  std::optional<std::string> speed;     // digits, a speed the host can set
  std::optional<std::string> parity;    // one of N E O M S
  std::optional<std::string> dataBits;  // 5 to 8
  std::optional<std::string> stopBits;  // 1 or 2
  bool given() const { return speed || parity || dataBits || stopBits; }
  bool operator==(const RunLine&) const = default;
};

struct StartOptions {
  std::optional<std::string> device;  // the tty behind COM1: for this run
  std::optional<std::string> host;    // HOST[:PORT], dialed through the built-in modem
  RunLine line;
  std::optional<std::string> captureFile;  // a name as the receive prompt takes it
  std::optional<int> dialEntry;            // 1 to 60
  bool ansi = false;                       // the ANSI terminal mode
  bool utf8 = false;                       // its host sends UTF-8
  bool zmodemStart = true;                 // a remote's ZMODEM start begins a receipt
  // The capture and the dial above are done once, at the first start of the terminal.
  bool requestsDone = false;
  bool operator==(const StartOptions&) const = default;
};

}  // namespace meridox
