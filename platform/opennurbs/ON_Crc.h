#pragma once
// Cyclic redundancy checks stored at the end of 3DM chunks.  Both continue
// from a current value, so that a CRC can be computed piece by piece.
#include <cstddef>
#include <cstdint>

// 32-bit CRC (the zlib polynomial), stored little-endian after a chunk's body.
uint32_t ON_CRC32(uint32_t current, size_t count, const void* bytes);

// 16-bit CRC with the CCITT polynomial x^16 + x^12 + x^5 + 1, bits taken
// most significant first, nothing reflected or inverted.  It is stored high
// byte first, so that the CRC of the bytes followed by their stored CRC is 0.
uint16_t ON_CRC16(uint16_t current, size_t count, const void* bytes);
