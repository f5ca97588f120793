// The built-in modem's command side: bytes from the program gathered into command
// lines and run. A line is refused whole or run; a dial is only ever asked for, never
// made here; what goes back to the program is a result code
// or an information text in the style set.
#include <string>

#include "fuzz_check.h"
#include "platform/modem/command_line.h"
#include "platform/modem/command_mode.h"
#include "platform/modem/result_codes.h"

using namespace meridox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CommandLine line;
  ModemProfile profile;
  bool callUp = false;
  std::string answered;
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i] & 0x7F);
    const SRegisters& r = profile.registers;
    CommandLine::Event event =
        line.feed(c, static_cast<char>(r.get(3)), static_cast<char>(r.get(5)));
    if (event == CommandLine::Event::None) continue;
    FUZZ_CHECK(line.overflowed() || line.text().size() <= CommandLine::kCapacity);
    if (line.overflowed()) {
      answered += formatResult(ResultCode::Error, 0, profile.resultStyle());
      continue;
    }
    LineOutcome outcome = runCommandLine(line.text(), callUp, profile);
    FUZZ_CHECK(outcome.final == LineOutcome::Final::Dial || outcome.dialString.empty());
    FUZZ_CHECK(outcome.final != LineOutcome::Final::Dial || !callUp);
    FUZZ_CHECK(outcome.information.size() <= 64 * CommandLine::kCapacity);
    ResultCode code =
        outcome.final == LineOutcome::Final::Error ? ResultCode::Error : ResultCode::Ok;
    std::string result = formatResult(code, 2400, profile.resultStyle());
    FUZZ_CHECK(profile.style.quiet == result.empty());
    answered += outcome.information + result;
    // A dial here stands for one that found no carrier; going on line needs a call.
    if (outcome.hangUp) callUp = false;
    if (outcome.final == LineOutcome::Final::GoOnline) callUp = false;
  }
  FUZZ_CHECK(answered.size() <= 128 + 96 * size);
  return 0;
}
