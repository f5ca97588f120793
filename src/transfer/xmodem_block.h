// The XMODEM block on the wire: SOH, the block number, its complement, 128 data bytes
// and their 8-bit arithmetic sum; also the 131-byte form without the SOH. XMODEM-CRC
// ends a block with the CRC-16 of its data instead (two bytes, high byte first), and
// XMODEM-1K starts a block of 1024 data bytes with STX. Pure logic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace meridox {

constexpr size_t kXmodemData = 128;
constexpr size_t kXmodemBlock = 132;
constexpr size_t kXmodemLargeData = 1024;
constexpr char kStx = 2;

// CRC-16 with the polynomial 0x1021, starting from 0, no reflection and no final XOR.
uint16_t xmodemCrc(std::string_view data);

// The data size of the next block sent with `left` file bytes still to go: 1024 (an
// STX block) for XMODEM-1K while more than 896 bytes are left, so that a large block
// carries no more filling than small ones would; 128 otherwise.
size_t xmodemBlockSize(int64_t left, bool large);

// The sum of the bytes modulo 256.
int xmodemChecksum(std::string_view data);

// A block numbered (count AND 255) holding data, filled up to 128 bytes with zero bytes.
std::string buildXmodemBlock(int64_t count, std::string_view data);
// A block of `size` data bytes (128 behind SOH, 1024 behind STX), filled up with zero
// bytes, ending in the CRC-16 when crc is set and in the checksum otherwise.
std::string buildXmodemBlock(int64_t count, std::string_view data, size_t size, bool crc);

// How a collected run of bytes sorts, by its length first.
enum class BlockShape {
  Full,       // 132 bytes (133 with a CRC)
  NoSoh,      // 131 bytes (132 with a CRC): the block without its SOH
  Large,      // STX, number, complement, 1024 data bytes and the checksum or CRC
  Long,       // more than 132 bytes
  EndOfFile,  // a lone EOT
  Cancel,     // a lone CAN, or a run of CANs at the start or after a block (a peer's cancel)
  Nothing,
  Short,
};
// With crc, the lengths are those of blocks that end in a CRC. A run that starts with
// STX, a number and its complement is taken for a large block, unless it has exactly
// the length of a block without its SOH (whose number may be 2).
BlockShape shapeOf(std::string_view bytes, bool crc = false);
// Whether the bytes begin as a large block does: STX, a number and its complement.
bool startsLargeBlock(std::string_view bytes);
// The length on the wire of a block of that shape.
size_t blockLength(BlockShape shape, bool crc);

// The parts of a block of the Full or NoSoh shape.
struct BlockParts {
  uint8_t header;  // the AND of the first three bytes
  uint8_t number;
  uint8_t complement;
  std::string_view data;
  uint16_t check;  // the checksum, or the CRC-16 of a block that ends in one
};
BlockParts partsOf(std::string_view bytes, BlockShape shape, bool crc = false);

}  // namespace meridox
