// Any bytes as meridox.key at start-up: the program reaches the terminal, every string
// loaded fits its record, and the file is either kept (loaded) or recreated whole.
#include "program_check.h"
#include "support/test_platform.h"

using namespace meridox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  test::TestPlatform p;
  p.dir.write("meridox.key", bytes);
  for (int i = 0; i < 4; ++i) p.keyboard.at(1000 * (i + 1)).press("x");
  int status = p.run();
  FUZZ_CHECK(status == -1);
  for (const std::string& text : p.state.keys.function) FUZZ_CHECK(text.size() <= 126);
  std::string kept = p.dir.read("meridox.key");
  FUZZ_CHECK(kept == bytes || kept.size() == 41 * 128);
  fuzz::checkScreen(p.screen());
  return 0;
}
