#pragma once

#include "platform/opennurbs/ON_Crc.h"
#include "platform/opennurbs/opennurbs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The class-data chunk (type, length, body and CRC) of an object written alone in an archive of the given
// version, so that tests can look for it among a file's bytes; empty when the written bytes are too short.
inline std::vector<unsigned char> writtenDataChunk(const ON_Object& object, int version) {
  ON_WriteMemoryArchive out;
  out.SetArchive3dmVersion(version);
  EXPECT_TRUE(out.WriteObject(object));
  const std::vector<unsigned char>& bytes = out.Bytes();
  const size_t L = version >= 50 ? 8 : 4;
  const size_t start = (4 + L) + (4 + L + 16 + 4);
  if (bytes.size() < start + 4 + L) return {};
  uint64_t length = 0;
  std::memcpy(&length, bytes.data() + start + 4, L);
  if (bytes.size() < start + 4 + L + length) return {};
  return {bytes.begin() + static_cast<std::ptrdiff_t>(start),
          bytes.begin() + static_cast<std::ptrdiff_t>(start + 4 + L + length)};
}

// The written bytes with every class id `from` replaced by `to`, each class-id chunk's CRC (stored after the
// id) made again, so that the records read as if stored under the other id.
inline std::vector<unsigned char> withClassId(std::vector<unsigned char> bytes, const ON_UUID& from, const ON_UUID& to) {
  const auto* f = reinterpret_cast<const unsigned char*>(&from);
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), f, f + sizeof from)) != bytes.end();) {
    std::memcpy(&*at, &to, sizeof to);
    const uint32_t crc = ON_CRC32(0, sizeof to, &*at);
    at += sizeof to;
    if (bytes.end() - at < 4) break;
    std::memcpy(&*at, &crc, 4);
  }
  return bytes;
}
