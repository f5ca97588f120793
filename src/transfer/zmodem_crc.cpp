/*
 * Computes both checks a byte at a time from tables built at compile time, where each entry holds
 * the effect of eight single-bit steps. Both functions take the running value, so a check can go
 * on over separate pieces without joining them.
 */
#include "transfer/zmodem_crc.h"

#include <array>

namespace meridox {

namespace {

// Entry 1 starts as 0x0100, is 0x8000 after seven shifts and ends as 0x1021.
constexpr std::array<uint16_t, 256> crc16Table() {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    table[i] = crc;
  }
  return table;
}

// Entry 0x80 is 1 after seven right shifts and ends as 0xEDB88320.
constexpr std::array<uint32_t, 256> crc32Table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    table[i] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrc16 = crc16Table();
constexpr std::array<uint32_t, 256> kCrc32 = crc32Table();

}  // namespace

uint16_t zmodemCrc16(std::string_view bytes, uint16_t crc) {
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    crc = static_cast<uint16_t>((crc << 8) ^ kCrc16[((crc >> 8) ^ byte) & 0xFF]);
  }
  return crc;
}

uint32_t zmodemCrc32Register(std::string_view bytes, uint32_t crc) {
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    crc = (crc >> 8) ^ kCrc32[(crc ^ byte) & 0xFF];
  }
  return crc;
}

}  // namespace meridox
