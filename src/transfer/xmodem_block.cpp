#include "transfer/xmodem_block.h"

#include "core/constants.h"
#include "transfer/framed_input.h"

namespace meridox {

int xmodemChecksum(std::string_view data) {
  unsigned sum = 0;
  for (char c : data) sum += static_cast<uint8_t>(c);
  return static_cast<int>(sum & 0xFF);
}

std::string buildXmodemBlock(int64_t count, std::string_view data) {
  std::string padded(data.substr(0, kXmodemData));
  padded.resize(kXmodemData, '\0');
  const auto number = static_cast<uint8_t>(count & 0xFF);
  std::string block;
  block.reserve(kXmodemBlock);
  block += kSoh;
  block += static_cast<char>(number);
  block += static_cast<char>(number ^ 0xFF);
  block += padded;
  block += static_cast<char>(xmodemChecksum(padded));
  return block;
}

namespace {

// What follows a block of either length is a peer's cancel: two CANs or more, and then
// nothing but CANs and the backspaces that may come with them.
bool cancelAfterBlock(std::string_view bytes) {
  for (size_t length : {kXmodemBlock, kXmodemBlock - 1}) {
    if (bytes.size() <= length) continue;
    std::string_view rest = bytes.substr(length);
    if (startsCancelRun(rest) && rest.find_first_not_of("\x18\b") == std::string_view::npos)
      return true;
  }
  return false;
}

}  // namespace

BlockShape shapeOf(std::string_view bytes) {
  // A peer that gives up sends CANs in a row; no block of either shape starts so. The
  // block it was sending may come in the same read, just before them.
  if (startsCancelRun(bytes) || cancelAfterBlock(bytes)) return BlockShape::Cancel;
  if (bytes.size() == kXmodemBlock) return BlockShape::Full;
  if (bytes.size() == kXmodemBlock - 1) return BlockShape::NoSoh;
  if (bytes.size() > kXmodemBlock) return BlockShape::Long;
  if (bytes == std::string_view(&kEot, 1)) return BlockShape::EndOfFile;
  if (bytes == std::string_view(&kCan, 1)) return BlockShape::Cancel;
  if (bytes.empty()) return BlockShape::Nothing;
  return BlockShape::Short;
}

BlockParts partsOf(std::string_view bytes, BlockShape shape) {
  const size_t first = shape == BlockShape::Full ? 1 : 0;
  auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  return BlockParts{
      .header = static_cast<uint8_t>(at(0) & at(1) & at(2)),
      .number = at(first),
      .complement = at(first + 1),
      .data = bytes.substr(first + 2, kXmodemData),
      .checksum = at(first + 2 + kXmodemData),
  };
}

}  // namespace meridox
