/*
 * Builds the XMODEM blocks that go out, and sorts and takes apart the runs of bytes that come in.
 * A received run goes through shapeOf first; partsOf then needs that shape, and the same crc flag,
 * to find its offsets. partsOf compares nothing: number, complement and check value go back to the
 * caller as they came. No state is kept between calls.
 */
#include "transfer/xmodem_block.h"

#include "core/constants.h"
#include "transfer/framed_input.h"

namespace meridox {

size_t xmodemBlockSize(int64_t left, bool large) {
  // The limit is 1024 - 128 = 896: 896 bytes fill seven small blocks exactly, while 897 would need
  // eight, as many data bytes as one large block.
  return large && left > static_cast<int64_t>(kXmodemLargeData - kXmodemData) ? kXmodemLargeData
                                                                              : kXmodemData;
}

int xmodemChecksum(std::string_view data) {
  unsigned sum = 0;
  for (char c : data) sum += static_cast<uint8_t>(c);
  return static_cast<int>(sum & 0xFF);
}

uint16_t xmodemCrc(std::string_view data) {
  unsigned crc = 0;
  for (char c : data) {
    crc ^= static_cast<unsigned>(static_cast<uint8_t>(c)) << 8;
    // Bits shifted above bit 15 never come back down or touch the 0x8000 test, so masking once at
    // the end is enough.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
  }
  return static_cast<uint16_t>(crc & 0xFFFF);
}

std::string buildXmodemBlock(int64_t count, std::string_view data) {
  return buildXmodemBlock(count, data, kXmodemData, false);
}

std::string buildXmodemBlock(int64_t count, std::string_view data, size_t size, bool crc) {
  // Data longer than the block is cut here. The check value is taken over the padded copy, so the
  // filling counts in it.
  std::string padded(data.substr(0, size));
  padded.resize(size, '\0');
  const auto number = static_cast<uint8_t>(count & 0xFF);
  std::string block;
  block.reserve(size + 5);
  block += size == kXmodemLargeData ? kStx : kSoh;
  block += static_cast<char>(number);
  // The number wraps at 256: block 257 goes out as 1 with the complement 254.
  block += static_cast<char>(number ^ 0xFF);
  block += padded;
  if (crc) {
    const uint16_t value = xmodemCrc(padded);
    block += static_cast<char>(value >> 8);
    block += static_cast<char>(value & 0xFF);
  } else {
    block += static_cast<char>(xmodemChecksum(padded));
  }
  return block;
}

size_t blockLength(BlockShape shape, bool crc) {
  const size_t check = crc ? 2 : 1;
  if (shape == BlockShape::Large) return 3 + kXmodemLargeData + check;
  if (shape == BlockShape::NoSoh) return 2 + kXmodemData + check;
  return 3 + kXmodemData + check;
}

bool startsLargeBlock(std::string_view bytes) {
  return bytes.size() >= 3 && bytes[0] == kStx &&
         (static_cast<uint8_t>(bytes[1]) ^ static_cast<uint8_t>(bytes[2])) == 0xFF;
}

namespace {

// What follows a block of any length is a peer's cancel: two CANs or more, and then
// nothing but CANs and the backspaces that may come with them.
bool cancelAfterBlock(std::string_view bytes, bool crc) {
  const size_t full = blockLength(BlockShape::Full, crc);
  // With a checksum these are 132, 131 and 1028 bytes. The whole rest must be cancel bytes, so
  // CANs followed by other data do not count.
  for (size_t length : {full, full - 1, blockLength(BlockShape::Large, crc)}) {
    if (bytes.size() <= length) continue;
    std::string_view rest = bytes.substr(length);
    if (startsCancelRun(rest) && rest.find_first_not_of("\x18\b") == std::string_view::npos)
      return true;
  }
  return false;
}

}  // namespace

BlockShape shapeOf(std::string_view bytes, bool crc) {
  // A peer that gives up sends CANs in a row; no block of either shape starts so. The
  // block it was sending may come in the same read, just before them.
  if (startsCancelRun(bytes) || cancelAfterBlock(bytes, crc)) return BlockShape::Cancel;
  const size_t full = blockLength(BlockShape::Full, crc);
  // A block 2 without its SOH whose first data byte is 2 starts 02 FD 02, just like a large block;
  // only its length tells them apart.
  if (startsLargeBlock(bytes) && bytes.size() != full - 1) {
    const size_t large = blockLength(BlockShape::Large, crc);
    if (bytes.size() == large) return BlockShape::Large;
    return bytes.size() > large ? BlockShape::Long : BlockShape::Short;
  }
  if (bytes.size() == full) return BlockShape::Full;
  if (bytes.size() == full - 1) return BlockShape::NoSoh;
  if (bytes.size() > full) return BlockShape::Long;
  if (bytes == std::string_view(&kEot, 1)) return BlockShape::EndOfFile;
  if (bytes == std::string_view(&kCan, 1)) return BlockShape::Cancel;
  if (bytes.empty()) return BlockShape::Nothing;
  return BlockShape::Short;
}

// Reads at fixed offsets without a length check, so the bytes must have the full length of the
// shape given.
BlockParts partsOf(std::string_view bytes, BlockShape shape, bool crc) {
  const size_t first = shape == BlockShape::NoSoh ? 0 : 1;
  const size_t size = shape == BlockShape::Large ? kXmodemLargeData : kXmodemData;
  auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  // Index of the check value: 131 for a full block, 130 without the SOH, 1027 for a large one.
  const size_t end = first + 2 + size;
  return BlockParts{
      .header = static_cast<uint8_t>(at(0) & at(1) & at(2)),
      .number = at(first),
      .complement = at(first + 1),
      .data = bytes.substr(first + 2, size),
      .check = static_cast<uint16_t>(crc ? at(end) << 8 | at(end + 1) : at(end)),
  };
}

}  // namespace meridox
