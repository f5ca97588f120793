// Any bytes as meridox.def at start-up: the program reaches the terminal (or ends as
// for a missing port when the file names a port there is none of), the file is either
// kept as it was (loaded) or replaced by the built-in defaults (damaged), every value
// loaded fits a text, and the screen stays whole.
#include "config/parameter_table.h"
#include "program_check.h"
#include "support/test_platform.h"

using namespace meridox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  test::TestPlatform p;
  p.dir.write("meridox.def", bytes);
  // Any key that start-up waits for is answered, a few times over.
  for (int i = 0; i < 4; ++i) p.keyboard.at(1000 * (i + 1)).press("x");
  int status = p.run();
  FUZZ_CHECK(status == -1 || status == 0 || status == 1);
  std::string kept = p.dir.read("meridox.def");
  FUZZ_CHECK(kept == bytes || kept == test::builtInDefaultsFile());
  for (int n = 1; n <= ParameterTable::kCount; ++n)
    FUZZ_CHECK(p.state.parameters.value(n).size() <= 255);
  fuzz::checkScreen(p.screen());
  return 0;
}
