#include "dial/directory_file.h"

#include <algorithm>

#include "config/file_names.h"
#include "core/channel_restore.h"
#include "core/constants.h"
#include "core/sites.h"

namespace meridox {

namespace {

File& directory(Context& ctx) { return *ctx.state.channels.channel2; }

// Keeps the damaged file whole as meridox.dir.bak (replacing an older copy), so that
// one bad header never silently costs the entries behind it. It is renamed, not read:
// a file grown far past what a directory holds (a sparse one of a gigabyte, say) costs
// no time.
void keepDamagedCopy(Context& ctx) {
  ctx.state.channels.channel2.reset();
  ctx.platform.files.replace(kDirectoryFileName, kDirectoryBackupName, site::kBackupDirectory);
}

DirectoryRecord numberRecord(std::string_view number) {
  DirectoryRecord r;
  r.setNumber(number);
  return r;
}

}  // namespace

bool openDirectoryFile(Context& ctx) {
  Channels& channels = ctx.state.channels;
  channels.channel2.reset();
  channels.channel2 =
      ctx.platform.files.open(kDirectoryFileName, OpenMode::Records, site::kOpenDirectory);
  if (ctx.state.dial.directoryPage == 0) ctx.state.dial.directoryPage = 1;
  if (hasHeader(directory(ctx).readRecord(1, site::kReadDirectory))) return false;
  int64_t length = directory(ctx).length(site::kReadDirectory);
  if (length > 0) {
    keepDamagedCopy(ctx);
    // A new file, so that nothing of the damaged one stays behind the new records.
    channels.channel2 =
        ctx.platform.files.open(kDirectoryFileName, OpenMode::Records, site::kOpenDirectory);
  }
  initialiseDirectory(ctx, 1, 60);
  return length > 0;
}

void initialiseDirectory(Context& ctx, int first, int last) {
  DialState& dial = ctx.state.dial;
  writeDirectoryRecord(ctx, 1, headerRecord());
  if (dial.dialCommand.empty()) dial.dialCommand = "ATDT";
  writeDirectoryRecord(ctx, 2, numberRecord(dial.dialCommand));
  writeDirectoryRecord(ctx, 3, numberRecord(dial.plusNumber));
  writeDirectoryRecord(ctx, 4, numberRecord(dial.minusNumber));
  DirectoryRecord blank = blankEntry();
  first = std::max(first, 1);
  last = std::min(last, 60);
  for (int entry = first; entry <= last; ++entry) writeDirectoryRecord(ctx, entry + 4, blank);
}

DirectoryRecord readDirectoryRecord(Context& ctx, int record) {
  return decodeRecord(directory(ctx).readRecord(record, site::kReadDirectory));
}

void writeDirectoryRecord(Context& ctx, int record, const DirectoryRecord& data) {
  directory(ctx).writeRecord(record, encodeRecord(data), site::kWriteDirectory);
}

void loadDialingNumbers(Context& ctx) {
  DialState& dial = ctx.state.dial;
  dial.dialCommand = readDirectoryRecord(ctx, 2).number();
  dial.plusNumber = readDirectoryRecord(ctx, 3).number();
  dial.minusNumber = readDirectoryRecord(ctx, 4).number();
}

void leaveDirectory(Context& ctx) { reopenCapture(ctx); }

}  // namespace meridox
