// The two checks of ZMODEM frames: the 16-bit CRC (polynomial 0x1021, starting at 0,
// sent high byte first) and the 32-bit CRC (reflected polynomial 0xEDB88320, starting
// and ending inverted, sent low byte first). Pure logic.
#pragma once

#include <cstdint>
#include <string_view>

namespace meridox {

// The 16-bit CRC carried on from `crc` over the bytes.
uint16_t zmodemCrc16(std::string_view bytes, uint16_t crc = 0);

// The 32-bit CRC register carried on from `crc` over the bytes; start with
// kZmodemCrc32Start and invert the register at the end.
constexpr uint32_t kZmodemCrc32Start = 0xFFFFFFFFu;
uint32_t zmodemCrc32Register(std::string_view bytes, uint32_t crc = kZmodemCrc32Start);
// The finished 32-bit CRC of the bytes.
inline uint32_t zmodemCrc32(std::string_view bytes) { return ~zmodemCrc32Register(bytes); }

}  // namespace meridox
