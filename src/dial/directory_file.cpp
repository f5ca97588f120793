#include "dial/directory_file.h"

#include <algorithm>

#include "config/file_names.h"
#include "core/channel_restore.h"
#include "core/constants.h"
#include "core/sites.h"

namespace meridox {

namespace {

File& directory(Context& ctx) { return *ctx.state.channels.channel2; }

// A byte-for-byte copy of the damaged file, so that one bad header never silently
// costs the entries behind it.
void keepDamagedCopy(Context& ctx, int64_t length) {
  std::unique_ptr<File> copy =
      ctx.platform.files.open(kDirectoryBackupName, OpenMode::Output, site::kBackupDirectory);
  for (int64_t at = 0; at < length; at += File::kRecordSize) {
    std::string bytes = directory(ctx).readRecord(static_cast<int>(at / File::kRecordSize) + 1,
                                                  site::kReadDirectory);
    bytes.resize(static_cast<size_t>(std::min<int64_t>(File::kRecordSize, length - at)));
    copy->write(bytes, site::kBackupDirectory);
  }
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
    keepDamagedCopy(ctx, length);
    // Started afresh, so that nothing of the damaged file stays behind the new records.
    channels.channel2.reset();
    ctx.platform.files.open(kDirectoryFileName, OpenMode::Output, site::kOpenDirectory).reset();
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
