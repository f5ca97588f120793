// Port open strings: either refused with 64 or parsed into settings the line can run
// with, and a parsed string written back out parses to the same settings.
#include <string>

#include "fuzz_check.h"
#include "platform/failure.h"
#include "platform/port_string.h"

using namespace meridox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  LineSettings settings;
  try {
    settings = parsePortString(text, Site{1});
  } catch (const Failure& failure) {
    FUZZ_CHECK(failure.number == fail::kBadFileName);
    return 0;
  }
  FUZZ_CHECK(settings.port == 1 || settings.port == 2);
  FUZZ_CHECK(settings.speed > 0 && isSupportedSpeed(settings.speed));
  FUZZ_CHECK(std::string("EONMS").find(settings.parity) != std::string::npos);
  FUZZ_CHECK(settings.dataBits >= 5 && settings.dataBits <= 8);
  FUZZ_CHECK(settings.stopBits == 1 || settings.stopBits == 2);
  std::string again = "COM" + std::to_string(settings.port) + ":" + std::to_string(settings.speed) +
                      "," + settings.parity + "," + std::to_string(settings.dataBits) + "," +
                      std::to_string(settings.stopBits);
  FUZZ_CHECK(parsePortString(again, Site{1}) == settings);
  return 0;
}
