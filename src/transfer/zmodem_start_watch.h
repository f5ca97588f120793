// The remote's start of a ZMODEM send, looked for in the bytes the terminal receives:
// "**", ZDLE, "B" and the hex header of a ZRQINIT (type 00, four bytes and a right
// CRC-16 in hex digits), what sz sends first. Bytes that may begin one, at the end of a
// read, are held until the next read shows whether they do, or their time runs out.
// Pure logic: the caller hands it each read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace meridox {

class ZmodemStartWatch {
 public:
  // Tick periods a possible start is held without its next byte before it is given up
  // as text: between 55 and 110 ms, longer than a byte takes at 300 bit/s.
  static constexpr int kHoldTicks = 2;
  // "**", ZDLE, "B" and fourteen hex digits.
  static constexpr size_t kStartBytes = 18;

  // Looks at one read. `bytes` becomes the text to show now: what was held and what was
  // read, up to a start, or up to a tail that may begin one (held, the tick count
  // taken). A start that is whole is returned, with every byte after it.
  std::optional<std::string> take(std::string& bytes, Clock& clock);
  bool holding() const { return !held_.empty(); }
  // The held bytes have waited kHoldTicks since the last of them came.
  bool due(uint16_t now) const { return static_cast<uint16_t>(now - heldSince_) >= kHoldTicks; }
  // The held bytes, given up as text.
  std::string release();

 private:
  std::string held_;
  uint16_t heldSince_ = 0;
};

}  // namespace meridox
