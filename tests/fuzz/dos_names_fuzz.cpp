// DOS names and patterns: a name is refused with 64 or split into a drive letter and
// segments that hold no separator and no control character;
// matching never fails, ignores case, and "*.*" matches every valid file part.
#include <string>

#include "fuzz_check.h"
#include "platform/dos_names.h"
#include "platform/failure.h"
#include "platform/letters.h"

using namespace meridox;

namespace {

void checkParsed(const DosName& name, bool pattern) {
  FUZZ_CHECK(name.drive == 0 || (name.drive >= 'A' && name.drive <= 'Z'));
  FUZZ_CHECK(!name.segments.empty());
  for (size_t i = 0; i < name.segments.size(); ++i) {
    const std::string& segment = name.segments[i];
    FUZZ_CHECK(!segment.empty());
    for (char c : segment) {
      FUZZ_CHECK(c != '/' && c != '\\');
      FUZZ_CHECK(static_cast<uint8_t>(c) >= 32);
      bool wild = c == '*' || c == '?';
      FUZZ_CHECK(!wild || (pattern && i + 1 == name.segments.size()));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  std::string first = input.bytes(64);
  std::string second = input.rest();
  for (const std::string& text : {first, second}) {
    try {
      checkParsed(parseDosName(text, Site{1}), false);
    } catch (const Failure& failure) {
      FUZZ_CHECK(failure.number == fail::kBadFileName);
    }
    try {
      checkParsed(parseDosPattern(text, Site{1}), true);
    } catch (const Failure& failure) {
      FUZZ_CHECK(failure.number == fail::kBadFileName);
    }
  }
  bool matched = matchesDosPattern(first, second);
  FUZZ_CHECK(matched == matchesDosPattern(upperCaseLetters(first), upperCaseLetters(second)));
  if (second.find_first_of("*?") == std::string::npos) FUZZ_CHECK(matchesDosPattern("*.*", second));
  FUZZ_CHECK(equalsIgnoringCase(first, upperCaseLetters(first)));
  return 0;
}
