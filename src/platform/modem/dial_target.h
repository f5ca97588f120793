// What a dial string reaches: a host name or address with an optional ":port" (23, the
// telnet port, when missing), or no host at all, as with a telephone number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace meridox {

struct DialTarget {
  static constexpr uint16_t kTelnetPort = 23;
  // False for a telephone number (digits and dial modifiers only), an empty string
  // or one that names no host: the dial then reaches no one.
  bool isHost = false;
  std::string host;  // a name, an IPv4 address or an IPv6 address without brackets
  uint16_t port = kTelnetPort;
  bool operator==(const DialTarget&) const = default;
};

// Reads a dial string (blanks already removed). An IPv6 address with a port is
// written in brackets: "[::1]:2323".
DialTarget parseDialTarget(std::string_view dialString);

}  // namespace meridox
