#include "platform/modem/dial_target.h"

#include <algorithm>
#include <cctype>

namespace meridox {

namespace {

// Digits and the modifiers of a telephone number: pauses (, W @), flash (!), tone
// and pulse (T P), the touch-tone keys (* #), a return to command mode (;) and the
// punctuation people write numbers with.
bool isPhoneNumber(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ||
           std::string_view(",W@!TP*#;-()wtp").find(c) != std::string_view::npos;
  });
}

bool isHostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool isIpv6Literal(std::string_view text) {
  return !text.empty() && text.find(':') != text.npos &&
         text.find_first_not_of("0123456789abcdefABCDEF:.") == text.npos;
}

bool readPort(std::string_view text, uint16_t& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

DialTarget parseDialTarget(std::string_view text) {
  // A trailing ";" asks a modem to return to command mode after dialing; a call
  // over TCP has no use for it.
  if (!text.empty() && text.back() == ';') text.remove_suffix(1);
  if (text.empty() || isPhoneNumber(text)) return {};

  DialTarget target;
  std::string_view host = text;
  if (text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return {};
    host = text.substr(1, close - 1);
    std::string_view after = text.substr(close + 1);
    if (!after.empty() && (after.front() != ':' || !readPort(after.substr(1), target.port))) {
      return {};
    }
    if (!isIpv6Literal(host)) return {};
  } else if (std::count(text.begin(), text.end(), ':') > 1) {
    // An IPv6 address without brackets, and so without a port.
    if (!isIpv6Literal(host)) return {};
  } else {
    if (size_t colon = text.find(':'); colon != std::string_view::npos) {
      host = text.substr(0, colon);
      if (!readPort(text.substr(colon + 1), target.port)) return {};
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), isHostCharacter)) return {};
  }
  target.isHost = true;
  target.host = std::string(host);
  return target;
}

}  // namespace meridox
