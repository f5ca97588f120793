// Any bytes in reads of any length through the watch for a ZMODEM start: it reports a
// start exactly where the first ZRQINIT hex header of the stream begins (checked here
// against a plain search), the text before it comes back byte for byte and in order,
// and it never holds more than a start's beginning.
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "support/virtual_clock.h"
#include "transfer/zmodem_crc.h"
#include "transfer/zmodem_start_watch.h"

using namespace meridox;

namespace {

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a ZRQINIT hex header begins at `at`: "**", ZDLE, "B", type 00, four bytes and
// their CRC-16 in hex.
bool headerAt(const std::string& s, size_t at) {
  static const std::string kLead = "**\x18" + std::string("B");
  if (s.compare(at, 4, kLead) != 0 || s.size() - at < ZmodemStartWatch::kStartBytes) return false;
  std::string raw;
  for (size_t i = at + 4; i < at + ZmodemStartWatch::kStartBytes; i += 2) {
    if (digit(s[i]) < 0 || digit(s[i + 1]) < 0) return false;
    raw += static_cast<char>(digit(s[i]) << 4 | digit(s[i + 1]));
  }
  const uint16_t crc =
      static_cast<uint16_t>(static_cast<uint8_t>(raw[5]) << 8 | static_cast<uint8_t>(raw[6]));
  return raw[0] == 0 && zmodemCrc16(std::string_view(raw).substr(0, 5)) == crc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  test::VirtualClock clock;
  ZmodemStartWatch watch;
  std::string stream;
  std::string shown;
  std::optional<std::string> start;
  while (!input.empty()) {
    std::string read = input.bytes(64);
    stream += read;
    if (start) {
      *start += read;
      continue;
    }
    start = watch.take(read, clock);
    shown += read;
    if (start) continue;
    // What is shown and held is what came, in order; never more than a start's beginning
    // is held.
    const std::string held = watch.release();
    FUZZ_CHECK(held.size() < ZmodemStartWatch::kStartBytes);
    FUZZ_CHECK(stream == shown + held);
    // Given back as it was, it is held again and nothing is shown.
    std::string back = held;
    FUZZ_CHECK(!watch.take(back, clock));
    FUZZ_CHECK(back.empty() && watch.holding() == !held.empty());
  }
  size_t first = std::string::npos;
  for (size_t at = 0; at < stream.size() && first == std::string::npos; ++at)
    if (headerAt(stream, at)) first = at;
  if (start) {
    FUZZ_CHECK(first == shown.size());
    FUZZ_CHECK(shown + *start == stream);
  } else {
    FUZZ_CHECK(first == std::string::npos);
    FUZZ_CHECK(shown + watch.release() == stream);
  }
  return 0;
}
