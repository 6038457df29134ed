#include "platform/opennurbs/ON_KeptFields.h"

#include <string_view>
#include <vector>

#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_Crc.h"
#include "platform/opennurbs/ON_Tcodes.h"

void ON_KeptFingerprint::Take(const ON_BinaryArchive& reader, const std::function<uint64_t()>& hash) {
  left_as_read = reader.ObjectsLeftAsRead();
  value = left_as_read ? 0 : hash();
}

bool ON_KeptFingerprint::Holds(const std::function<uint64_t()>& hash) const {
  // Fields that cannot be written (a hash of 0) never count as unchanged.
  return left_as_read ? hash() != 0 : value != 0 && hash() == value;
}

uint64_t ON_WrittenFingerprint(int archive_3dm_version, const std::function<bool(ON_BinaryArchive&)>& write) {
  ON_WriteMemoryArchive out;
  out.SetArchive3dmVersion(archive_3dm_version);
  if (!out.BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_DATA, 0) || !write(out) || !out.EndWrite3dmChunk()) return 0;
  const std::vector<unsigned char>& bytes = out.Bytes();
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Two independent hashes: a changed object mistaken for an unchanged one
  // would be saved as it was read.
  return std::hash<std::string_view>{}(view) ^ (uint64_t{ON_CRC32(0, bytes.size(), bytes.data())} << 17);
}
