#include "config/key_file.h"

#include <string>

#include "config/file_names.h"
#include "core/constants.h"
#include "core/sites.h"

namespace meridox {

namespace {

std::string record(std::string_view text, std::string_view lengthField) {
  std::string bytes(text);
  bytes.resize(KeyStrings::kFunctionMax, ' ');
  bytes.append(lengthField);
  return bytes;
}

std::string lengthField(int length) {
  return {static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF)};
}

}  // namespace

void createKeyFile(Context&, File& file) {
  file.writeRecord(1, record(kHeaderMarker, "  "), site::kWriteKeyFile);
  for (int k = 1; k <= KeyStrings::kFunctionCount; ++k) {
    file.writeRecord(k + 1, record("", lengthField(0)), site::kWriteKeyFile);
  }
}

void loadKeyStrings(Context& ctx) {
  Channels& channels = ctx.state.channels;
  channels.channel2.reset();
  channels.channel2 = ctx.platform.files.open(kKeyFileName, OpenMode::Records, site::kOpenKeyFile);
  File& file = *channels.channel2;
  if (!file.readRecord(1, site::kReadKeyFile).starts_with(kHeaderMarker)) {
    createKeyFile(ctx, file);
  }
  for (int k = 1; k <= KeyStrings::kFunctionCount; ++k) {
    std::string bytes = file.readRecord(k + 1, site::kReadKeyFile);
    auto low = static_cast<uint8_t>(bytes[126]);
    auto high = static_cast<uint8_t>(bytes[127]);
    auto length = static_cast<int16_t>(low | (high << 8));
    // A damaged record with a length outside 0..126 loads as an empty string.
    if (length > 0 && length <= static_cast<int>(KeyStrings::kFunctionMax)) {
      ctx.state.keys.function[k] = bytes.substr(0, length);
    }
  }
  channels.channel2.reset();
}

}  // namespace meridox
