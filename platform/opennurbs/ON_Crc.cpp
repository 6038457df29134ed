#include "platform/opennurbs/ON_Crc.h"

#include <zlib.h>

#include <algorithm>
#include <array>

uint32_t ON_CRC32(uint32_t current, size_t count, const void* bytes) {
  const auto* p = static_cast<const Bytef*>(bytes);
  uLong crc = current;
  while (count > 0) {
    uInt n = static_cast<uInt>(std::min<size_t>(count, 1u << 30));
    crc = crc32(crc, p, n);
    p += n;
    count -= n;
  }
  return static_cast<uint32_t>(crc);
}

namespace {

// The CRC of each byte value entering an empty register.
constexpr std::array<uint16_t, 256> makeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned r = byte << 8;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000) ? ((r << 1) ^ 0x1021) : (r << 1);
    table[byte] = static_cast<uint16_t>(r);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrc16Table = makeCrc16Table();

}  // namespace

uint16_t ON_CRC16(uint16_t current, size_t count, const void* bytes) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  unsigned crc = current;
  for (size_t i = 0; i < count; ++i) crc = ((crc << 8) ^ kCrc16Table[((crc >> 8) ^ p[i]) & 0xFF]) & 0xFFFF;
  return static_cast<uint16_t>(crc);
}
