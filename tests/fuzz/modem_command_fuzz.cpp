// The built-in modem's command side: bytes from the program gathered into command
// lines and run, with a call held or not as the first byte says. A line is refused
// whole or run; a dial is only ever asked for (never made here) and never while a call
// is held, unless the line hung it up first; a result code is sent unless results are off.
#include <string>

#include "fuzz_check.h"
#include "platform/modem/command_line.h"
#include "platform/modem/command_mode.h"
#include "platform/modem/result_codes.h"

using namespace meridox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CommandLine line;
  ModemProfile profile;
  bool callUp = size > 0 && (data[0] & 0x80) != 0;
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i] & 0x7F);
    const SRegisters& r = profile.registers;
    CommandLine::Event event =
        line.feed(c, static_cast<char>(r.get(3)), static_cast<char>(r.get(5)));
    if (event == CommandLine::Event::None) continue;
    FUZZ_CHECK(line.overflowed() || line.text().size() <= CommandLine::kCapacity);
    if (line.overflowed()) {
      FUZZ_CHECK(!formatResult(ResultCode::Error, 0, profile.resultStyle()).empty() ||
                 profile.style.quiet);
      continue;
    }
    LineOutcome outcome = runCommandLine(line.text(), callUp, profile);
    FUZZ_CHECK(outcome.final == LineOutcome::Final::Dial || outcome.dialString.empty());
    FUZZ_CHECK(outcome.final != LineOutcome::Final::Dial || !callUp || outcome.hangUp);
    FUZZ_CHECK(outcome.information.size() <= 64 * CommandLine::kCapacity);
    ResultCode code =
        outcome.final == LineOutcome::Final::Error ? ResultCode::Error : ResultCode::Ok;
    std::string result = formatResult(code, 2400, profile.resultStyle());
    FUZZ_CHECK(profile.style.quiet == result.empty());
    // A dial here stands for one that found no carrier; going on line needs a call.
    if (outcome.hangUp) callUp = false;
    if (outcome.final == LineOutcome::Final::GoOnline) callUp = false;
  }
  return 0;
}
