#include "config/key_file.h"

#include <algorithm>
#include <cstdint>

#include "config/file_names.h"
#include "core/constants.h"
#include "core/recovery.h"
#include "core/sites.h"

namespace meridox {

namespace {

constexpr size_t kTextBytes = KeyStrings::kFunctionMax;  // bytes 0-125 of a record

struct KeyFileSites {
  Site open;
  Site read;
  Site write;
};
constexpr KeyFileSites kLoadSites{site::kOpenKeyFile, site::kReadKeyFile, site::kWriteKeyFile};
constexpr KeyFileSites kReviseSites{site::kOpenKeyFileToRevise, site::kReadKeyFileToRevise,
                                    site::kWriteRevisedKeyFile};

std::string lengthField(size_t length) {
  return {static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF)};
}

bool hasHeader(std::string_view record) { return record.starts_with(kHeaderMarker); }

// Keeps the damaged file whole as meridox.key.bak, by renaming it rather than reading
// it: a file grown far past what a key file holds (a sparse one of a gigabyte, say)
// costs no time.
void keepDamagedCopy(Context& ctx) {
  ctx.platform.files.replace(kKeyFileName, kKeyBackupName, site::kCreateKeyBackup);
}

// Replaces the file on channel 2 by one written from the strings held: exactly 41
// records, whatever length the old one had.
void writeNewKeyFile(Context& ctx, const KeyFileSites& sites) {
  Channels& channels = ctx.state.channels;
  channels.channel2.reset();
  {
    std::unique_ptr<File> file =
        ctx.platform.files.open(kKeyFileName, OpenMode::Output, site::kReplaceKeyFile);
    file->write(keyFileImage(ctx.state.keys), sites.write);
  }
  channels.channel2 = ctx.platform.files.open(kKeyFileName, OpenMode::Records, sites.open);
}

// A directory that may not be written, a read-only file, or something of that name
// that is no file: the recovery sends these to KeyFileInMemory, whatever the user
// would press, and the strings stay in memory.
KeyFileFound openKeyFile(Context& ctx, const KeyFileSites& sites) {
  Channels& channels = ctx.state.channels;
  channels.channel2.reset();
  KeyFileFound found = KeyFileFound::ReadOnly;
  bool opened = resumesHere(ctx, Next::KeyFileInMemory, [&] {
    channels.channel2 = ctx.platform.files.open(kKeyFileName, OpenMode::Records, sites.open);
    File& file = *channels.channel2;
    if (hasHeader(file.readRecord(1, sites.read))) {
      found = KeyFileFound::Sound;
      return;
    }
    bool damaged = file.length(sites.read) > 0;
    if (damaged) keepDamagedCopy(ctx);
    writeNewKeyFile(ctx, sites);
    found = damaged ? KeyFileFound::Damaged : KeyFileFound::New;
  });
  if (!opened) channels.channel2.reset();
  return opened ? found : KeyFileFound::ReadOnly;
}

// A key file that can't be written may still be read: a read-only meridox.key in a
// read-only directory still gives its strings.
void loadReadOnly(Context& ctx) {
  (void)resumesHere(ctx, Next::KeyFileInMemory, [&] {
    std::unique_ptr<File> file =
        ctx.platform.files.open(kKeyFileName, OpenMode::Input, site::kOpenKeyFileReadOnly);
    if (!hasHeader(file->readRecord(1, site::kReadKeyFile))) return;
    for (int k = 1; k <= KeyStrings::kFunctionCount; ++k) {
      ctx.state.keys.function[k] = keyStringOf(file->readRecord(k + 1, site::kReadKeyFile));
    }
  });
}

// A start-up message on a line of its own.
void writeOwnLine(Context& ctx, std::string_view text) {
  ScreenBuffer& screen = ctx.cells();
  if (screen.column() != 1) screen.writeLine();
  screen.writeLine(text);
}

}  // namespace

std::string keyRecord(std::string_view text) {
  text = text.substr(0, kTextBytes);
  std::string bytes(text);
  bytes.resize(kTextBytes, ' ');
  bytes += lengthField(text.size());
  return bytes;
}

std::string keyHeaderRecord() {
  std::string bytes(kHeaderMarker);
  bytes.resize(kTextBytes, ' ');
  bytes += "  ";
  return bytes;
}

std::string keyFileImage(const KeyStrings& keys) {
  std::string image = keyHeaderRecord();
  for (int k = 1; k <= KeyStrings::kFunctionCount; ++k) image += keyRecord(keys.function[k]);
  return image;
}

std::string keyStringOf(std::string_view record) {
  if (record.size() < File::kRecordSize) return {};
  auto low = static_cast<uint8_t>(record[126]);
  auto high = static_cast<uint8_t>(record[127]);
  auto length = static_cast<int16_t>(low | (high << 8));
  int kept = std::clamp<int>(length, 0, static_cast<int>(kTextBytes));
  return std::string(record.substr(0, static_cast<size_t>(kept)));
}

void loadKeyStrings(Context& ctx) {
  KeyFileFound found = openKeyFile(ctx, kLoadSites);
  if (found == KeyFileFound::ReadOnly) {
    loadReadOnly(ctx);
  } else {
    File& file = *ctx.state.channels.channel2;
    for (int k = 1; k <= KeyStrings::kFunctionCount; ++k) {
      ctx.state.keys.function[k] = keyStringOf(file.readRecord(k + 1, site::kReadKeyFile));
    }
  }
  ctx.state.channels.channel2.reset();
  if (found == KeyFileFound::Damaged) {
    writeOwnLine(ctx, "*** meridox.key was damaged: kept as meridox.key.bak, a new one made.");
  } else if (found == KeyFileFound::ReadOnly) {
    writeOwnLine(ctx, "*** Can't write meridox.key: function keys kept in memory only.");
  }
}

KeyFileFound openKeyFileToRevise(Context& ctx) { return openKeyFile(ctx, kReviseSites); }

bool storeFunctionKeyString(Context& ctx, int k, std::string_view text, bool fileOpen) {
  KeyStrings& keys = ctx.state.keys;
  std::string stored(text.substr(0, kTextBytes));
  bool written = false;
  if (fileOpen && ctx.state.channels.channel2) {
    KeyStrings revised = keys;
    revised.function[k] = stored;
    File& file = *ctx.state.channels.channel2;
    written = resumesHere(ctx, Next::KeyFileInMemory, [&] {
      file.writeRecord(1, keyHeaderRecord(), site::kWriteRevisedKeyFile);
      for (int n = 1; n <= KeyStrings::kFunctionCount; ++n) {
        file.writeRecord(n + 1, keyRecord(revised.function[n]), site::kWriteRevisedKeyFile);
      }
    });
  }
  keys.function[k] = std::move(stored);
  return written;
}

}  // namespace meridox
