// The XMODEM block on the wire: SOH, the block number, its complement, 128 data bytes
// and their 8-bit arithmetic sum; also the 131-byte form without the SOH. Pure logic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace meridox {

constexpr size_t kXmodemData = 128;
constexpr size_t kXmodemBlock = 132;

// The sum of the bytes modulo 256.
int xmodemChecksum(std::string_view data);

// A block numbered (count AND 255) holding data, filled up to 128 bytes with zero bytes.
std::string buildXmodemBlock(int64_t count, std::string_view data);

// How a collected run of bytes sorts, by its length first.
enum class BlockShape {
  Full,       // 132 bytes
  NoSoh,      // 131 bytes: the block without its SOH
  Long,       // more than 132 bytes
  EndOfFile,  // a lone EOT
  Cancel,     // a lone CAN, or a run of CANs at the start or after a block (a peer's cancel)
  Nothing,
  Short,
};
BlockShape shapeOf(std::string_view bytes);

// The parts of a block of the Full or NoSoh shape.
struct BlockParts {
  uint8_t header;  // the AND of the first three bytes
  uint8_t number;
  uint8_t complement;
  std::string_view data;
  uint8_t checksum;
};
BlockParts partsOf(std::string_view bytes, BlockShape shape);

}  // namespace meridox
