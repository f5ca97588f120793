#include "transfer/zmodem_start_watch.h"

#include <algorithm>
#include <string_view>

#include "transfer/zmodem_crc.h"

namespace meridox {

namespace {

constexpr char kPad = '*';
constexpr char kZdle = 0x18;
constexpr std::string_view kLead =
    "**\x18"
    "B00";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class Match { No, Partial, Whole };

// How far the bytes from a "**" are a ZRQINIT header: not one, a beginning of one that
// the bytes end in, or one whole (its CRC right).
Match matchStart(std::string_view s) {
  const size_t lead = std::min(s.size(), kLead.size());
  if (s.substr(0, lead) != kLead.substr(0, lead)) return Match::No;
  const size_t end = std::min(s.size(), ZmodemStartWatch::kStartBytes);
  for (size_t i = kLead.size(); i < end; ++i)
    if (hexValue(s[i]) < 0) return Match::No;
  if (s.size() < ZmodemStartWatch::kStartBytes) return Match::Partial;
  std::string raw;
  for (size_t i = kLead.size() - 2; i < ZmodemStartWatch::kStartBytes; i += 2)
    raw += static_cast<char>(hexValue(s[i]) << 4 | hexValue(s[i + 1]));
  const uint16_t crc =
      static_cast<uint16_t>(static_cast<uint8_t>(raw[5]) << 8 | static_cast<uint8_t>(raw[6]));
  return zmodemCrc16(std::string_view(raw).substr(0, 5)) == crc ? Match::Whole : Match::No;
}

}  // namespace

std::optional<std::string> ZmodemStartWatch::take(std::string& bytes, Clock& clock) {
  if (!held_.empty()) {
    bytes.insert(0, held_);
    held_.clear();
  }
  const std::string_view s(bytes);
  size_t holdFrom = s.size();
  // A start has a ZDLE as its third byte: the rest of the bytes are passed over quickly.
  for (size_t zdle = s.find(kZdle, 2); zdle != std::string_view::npos;
       zdle = s.find(kZdle, zdle + 1)) {
    if (s[zdle - 1] != kPad || s[zdle - 2] != kPad) continue;
    const size_t at = zdle - 2;
    const Match match = matchStart(s.substr(at));
    if (match == Match::Whole) {
      std::string start = bytes.substr(at);
      bytes.resize(at);
      return start;
    }
    if (match == Match::Partial) {
      holdFrom = at;
      break;
    }
  }
  // One or two pads at the end may be the beginning of one.
  if (holdFrom == s.size()) {
    while (holdFrom > 0 && s.size() - holdFrom < 2 && s[holdFrom - 1] == kPad) --holdFrom;
  }
  if (holdFrom < s.size()) {
    held_ = bytes.substr(holdFrom);
    bytes.resize(holdFrom);
    heldSince_ = clock.ticks();
  }
  return std::nullopt;
}

std::string ZmodemStartWatch::release() {
  std::string bytes = std::move(held_);
  held_.clear();
  return bytes;
}

}  // namespace meridox
