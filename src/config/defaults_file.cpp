#include "config/defaults_file.h"

#include <string>

#include "config/apply_defaults.h"
#include "config/file_names.h"
#include "core/constants.h"
#include "core/screen_helpers.h"
#include "core/sites.h"

namespace meridox {

namespace {
// meridox.def is written here first and renamed over the old file once whole.
constexpr std::string_view kNewDefaultsFileName = "meridox.new";

// The most the 31 lines can hold: the marker twice, and 29 pairs of fields of at most
// kLongestField bytes, each between quotes, a comma between them and CR LF after:
// 15,021 bytes. Reading stops there, however long the file is.
constexpr int64_t kMarkerLineBytes = static_cast<int64_t>(kHeaderMarker.size()) + 4;
constexpr int64_t kPairLineBytes = 2 * (static_cast<int64_t>(kLongestField) + 2) + 3;
constexpr int64_t kDefaultsFileMost =
    2 * kMarkerLineBytes + ParameterTable::kCount * kPairLineBytes;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
}  // namespace

bool readDefaultsFile(Context& ctx) {
  Channels& channels = ctx.state.channels;
  ParameterTable& table = ctx.state.parameters;
  channels.defaults.reset();
  channels.defaults =
      ctx.platform.files.open(kDefaultsFileName, OpenMode::Input, site::kOpenDefaultsForRead);
  File& file = *channels.defaults;
  file.endReadingAt(kDefaultsFileMost);
  if (file.readField(site::kReadDefaultsItem) != kHeaderMarker) return false;
  for (int i = 1; i <= ParameterTable::kCount; ++i) {
    table[i].name = file.readField(site::kReadDefaultsItem);
    table[i].value = file.readField(site::kReadDefaultsItem);
  }
  if (file.readField(site::kReadDefaultsItem) != kHeaderMarker) return false;
  channels.defaults.reset();
  applyDefaults(ctx);
  return true;
}

void reinitializeDefaults(Context& ctx) {
  startOwnLine(ctx);
  ctx.cells().writeLine("*** Re-initializing Default File ***");
  ctx.state.channels.defaults.reset();
  try {
    ctx.platform.files.remove(kDefaultsFileName, site::kDeleteDefaults);
  } catch (const Failure& failure) {
    // Already gone is as good as deleted.
    if (failure.number != fail::kFileNotFound) throw;
  }
  rebuildDefaults(ctx);
}

void rebuildDefaults(Context& ctx) {
  ctx.state.parameters.setBuiltIn();
  saveDefaults(ctx);
}

void writeDefaultsFile(Context& ctx, const ParameterTable& table) {
  FileSystem& files = ctx.platform.files;
  try {
    std::unique_ptr<File> file =
        files.open(kNewDefaultsFileName, OpenMode::Output, site::kCreateDefaults);
    file->writeLine(quoted(kHeaderMarker), site::kWriteDefaults);
    for (int i = 1; i <= ParameterTable::kCount; ++i) {
      file->writeLine(quoted(table[i].name) + "," + quoted(table[i].value), site::kWriteDefaults);
    }
    file->writeLine(quoted(kHeaderMarker), site::kWriteDefaults);
    file.reset();
    files.replace(kNewDefaultsFileName, kDefaultsFileName, site::kReplaceDefaults);
  } catch (const Failure&) {
    // The old file stays; the half-written new one goes.
    try {
      files.remove(kNewDefaultsFileName, site::kRemoveNewDefaults);
    } catch (const Failure&) {
    }
    throw;
  }
}

void saveDefaults(Context& ctx) {
  writeDefaultsFile(ctx, ctx.state.parameters);
  applyDefaults(ctx);
}

}  // namespace meridox
