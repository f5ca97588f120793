// Any bytes as meridox.dir: opening the directory either keeps the file (it has its
// header) or initialises it whole, keeping a copy of a damaged one as meridox.dir.bak; every record
// then reads with its counts inside their fields, writes back as 128 bytes that read
// the same, and every page draws with the screen whole and the cursor on it.
#include "dial/dial_state.h"
#include "dial/directory_file.h"
#include "dial/directory_page.h"
#include "dial/directory_record.h"
#include "program_check.h"
#include "support/test_platform.h"

using namespace meridox;

namespace {

void checkRecord(const DirectoryRecord& record) {
  FUZZ_CHECK(record.name.size() == DirectoryRecord::kNameWidth);
  FUZZ_CHECK(record.numberText.size() == DirectoryRecord::kNumberWidth);
  FUZZ_CHECK(record.numberLength >= 0 &&
             record.numberLength <= static_cast<int>(DirectoryRecord::kNumberWidth));
  FUZZ_CHECK(record.stripCount >= 0 && record.stripCount <= DirectoryRecord::kMaxStripCount);
  FUZZ_CHECK(record.pacingLength >= 0 &&
             record.pacingLength <= static_cast<int>(DirectoryRecord::kPacingWidth));
  FUZZ_CHECK(record.number().size() == static_cast<size_t>(record.numberLength));
  std::string bytes = encodeRecord(record);
  FUZZ_CHECK(bytes.size() == DirectoryRecord::kSize);
  FUZZ_CHECK(decodeRecord(bytes) == record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  test::TestPlatform p;
  p.dir.write("meridox.dir", bytes);
  Context& ctx = p.ctx();
  bool initialised = openDirectoryFile(ctx);
  std::string now = p.dir.read("meridox.dir");
  if (now != bytes) {
    // Initialised: a new file silently, anything else with its copy kept.
    FUZZ_CHECK(initialised || bytes.empty());
    FUZZ_CHECK(now.size() == 64 * DirectoryRecord::kSize);
    FUZZ_CHECK(hasHeader(now.substr(0, DirectoryRecord::kSize)));
    if (!bytes.empty()) FUZZ_CHECK(p.dir.read("meridox.dir.bak") == bytes);
  } else {
    FUZZ_CHECK(!initialised);
  }
  for (int record = 1; record <= 64; ++record) checkRecord(readDirectoryRecord(ctx, record));
  for (int page = 1; page <= kDirectoryPages; ++page) {
    p.state.dial.directoryPage = page;
    drawDirectoryPage(ctx);
    fuzz::checkCursor(p.screen());
  }
  fuzz::checkScreen(p.screen());
  leaveDirectory(ctx);
  return 0;
}
