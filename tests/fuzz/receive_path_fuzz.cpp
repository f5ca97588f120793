// Bytes from the line through the receive path, with strip pairs, capture and printout
// drawn from the input: the capture file holds exactly the stripped bytes, the screen
// stays whole with the cursor on it, and the printer gets no more than was shown.
#include <algorithm>

#include "core/receive_text.h"
#include "core/sites.h"
#include "program_check.h"
#include "support/test_platform.h"

using namespace meridox;

namespace {

// The strip table as a user expects it to act: pairs in order, each byte replaced or
// dropped.
std::string stripped(std::string text, const StripTable& table, int count) {
  for (int i = 0; i < count; ++i) {
    const StripPair& pair = table[static_cast<size_t>(i)];
    std::string out;
    for (char c : text) {
      if (c != pair.strip)
        out += c;
      else if (!pair.replacement.empty())
        out += pair.replacement[0];
    }
    text = out;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  test::TestPlatform p;
  Settings& settings = p.state.settings;
  settings.stripCount = input.byte() % 4;
  for (StripPair& pair : settings.stripTable) {
    pair.strip = static_cast<char>(input.byte());
    pair.replacement = input.flag() ? std::string(1, static_cast<char>(input.byte())) : "";
  }
  bool capture = input.flag();
  if (capture) {
    p.state.channels.channel2 = p.files->open("FUZZ.CAP", OpenMode::Append, site::kReopenCapture);
    p.state.modes.captureOn = true;
  }
  if (input.flag()) {
    p.state.channels.printer = p.printer->open("LPT1:", site::kOpenPrinter);
    p.state.modes.printoutOn = true;
  }
  p.screen().locate(1 + input.byte() % 25, 1 + input.byte() % 80);
  std::string expected;
  size_t total = 0;
  while (!input.empty()) {
    std::string chunk = input.bytes(255);
    total += chunk.size();
    expected += stripped(chunk, settings.stripTable, settings.stripCount);
    try {
      receiveText(p.ctx(), chunk);
    } catch (const Failure& failure) {
      // Only the printer may refuse, and only a line too long for its buffer.
      FUZZ_CHECK(failure.number == fail::kStringTooLong);
      p.state.modes.printoutOn = false;
      p.state.channels.printer.reset();
    }
    fuzz::checkCursor(p.screen());
  }
  fuzz::checkScreen(p.screen());
  p.state.channels.channel2.reset();
  p.state.channels.printer.reset();
  if (capture) FUZZ_CHECK(p.dir.read("FUZZ.CAP") == expected);
  FUZZ_CHECK(p.dir.read("printer.prn").size() <= 2 * total + 2);
  return 0;
}
