#include "platform/opennurbs/ON_BinaryArchive.h"

#include <algorithm>
#include <cstring>

#include "platform/opennurbs/ON_Tcodes.h"

ON_BinaryArchive::ON_BinaryArchive(ON::archive_mode mode) : m_mode(mode) {}
ON_BinaryArchive::~ON_BinaryArchive() = default;

uint64_t ON_BinaryArchive::ReadLimit() const {
  if (!m_chunks.empty()) return m_chunks.back().body_end;
  if (m_device_size == UINT64_MAX) m_device_size = DeviceSize();
  return m_device_size;
}

uint64_t ON_BinaryArchive::BytesLeftInChunk() const {
  uint64_t pos = CurrentPosition(), limit = ReadLimit();
  return pos < limit ? limit - pos : 0;
}

bool ON_BinaryArchive::CanRead(uint64_t count, uint64_t size) const {
  if (size == 0) return true;
  return count <= BytesLeftInChunk() / size;
}

uint64_t ON_BinaryArchive::ArchivePosition() const {
  return ReadMode() ? CurrentPosition() : m_flushed + m_out.size();
}

bool ON_BinaryArchive::ReadByte(size_t count, void* p) {
  if (!ReadMode()) return false;
  if (count == 0) return true;
  if (!CanRead(count, 1)) return false;
  return Read(count, p) == count;
}

bool ON_BinaryArchive::WriteByte(size_t count, const void* p) {
  if (!WriteMode()) return false;
  if (count == 0) return true;
  if (!m_chunks.empty()) {
    const auto* b = static_cast<const unsigned char*>(p);
    m_out.insert(m_out.end(), b, b + count);
    Chunk& c = m_chunks.back();
    if (c.crc_size == 4) c.running_crc = ON_CRC32(c.running_crc, count, b);
    if (c.crc_size == 2) c.running_crc = ON_CRC16(static_cast<uint16_t>(c.running_crc), count, b);
    return true;
  }
  if (Write(count, p) != count) return false;
  m_flushed += count;
  return true;
}

bool ON_BinaryArchive::Flush3dmBuffer() {
  if (!m_chunks.empty() || m_out.empty()) return true;
  bool ok = Write(m_out.size(), m_out.data()) == m_out.size();
  m_flushed += m_out.size();
  m_out.clear();
  return ok;
}

bool ON_BinaryArchive::ReadBool(bool* b) {
  unsigned char c = 0;
  if (!ReadByte(1, &c)) return false;
  *b = c != 0;
  return true;
}

bool ON_BinaryArchive::WriteBool(bool b) {
  unsigned char c = b ? 1 : 0;
  return WriteByte(1, &c);
}

bool ON_BinaryArchive::ReadBigSize(size_t* v) {
  if (SizeofChunkLength() == 8) {
    uint64_t u = 0;
    if (!ReadByte(8, &u)) return false;
    *v = static_cast<size_t>(u);
    return true;
  }
  uint32_t u = 0;
  if (!ReadByte(4, &u)) return false;
  *v = u;
  return true;
}

bool ON_BinaryArchive::WriteBigSize(size_t v) {
  if (SizeofChunkLength() == 8) {
    uint64_t u = v;
    return WriteByte(8, &u);
  }
  if (v > UINT32_MAX) return false;
  uint32_t u = static_cast<uint32_t>(v);
  return WriteByte(4, &u);
}

bool ON_BinaryArchive::ReadUuid(ON_UUID& id) {
  return ReadByte(4, &id.Data1) && ReadByte(2, &id.Data2) && ReadByte(2, &id.Data3) && ReadByte(8, id.Data4);
}

bool ON_BinaryArchive::WriteUuid(const ON_UUID& id) {
  return WriteByte(4, &id.Data1) && WriteByte(2, &id.Data2) && WriteByte(2, &id.Data3) && WriteByte(8, id.Data4);
}

bool ON_BinaryArchive::ReadPlane(ON_Plane& plane) {
  return ReadPoint(plane.origin) && ReadVector(plane.xaxis) && ReadVector(plane.yaxis) && ReadVector(plane.zaxis) &&
         ReadDouble(4, plane.plane_equation);
}

bool ON_BinaryArchive::WritePlane(const ON_Plane& plane) {
  return WritePoint(plane.origin) && WriteVector(plane.xaxis) && WriteVector(plane.yaxis) &&
         WriteVector(plane.zaxis) && WriteDouble(4, plane.plane_equation);
}

bool ON_BinaryArchive::ReadBoundingBox(ON_BoundingBox& box) { return ReadPoint(box.m_min) && ReadPoint(box.m_max); }
bool ON_BinaryArchive::WriteBoundingBox(const ON_BoundingBox& box) {
  return WritePoint(box.m_min) && WritePoint(box.m_max);
}

bool ON_BinaryArchive::ReadString(ON_wString& s) {
  s.clear();
  int count = 0;
  if (!ReadInt(&count)) return false;
  if (count < 0 || !CanRead(static_cast<uint64_t>(count), 2)) return false;
  std::vector<uint16_t> units(static_cast<size_t>(count));
  if (count > 0 && !ReadByte(2 * units.size(), units.data())) return false;
  while (!units.empty() && units.back() == 0) units.pop_back();
  // UTF-16 to wide characters (UTF-32 on this platform).
  s.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    s.push_back(static_cast<wchar_t>(u));
  }
  return true;
}

bool ON_BinaryArchive::WriteString(const wchar_t* s) { return WriteString(ON_wString(s ? s : L"")); }

bool ON_BinaryArchive::WriteString(const ON_wString& s) {
  std::vector<uint16_t> units;
  units.reserve(s.size() + 1);
  for (wchar_t wc : s) {
    uint32_t c = static_cast<uint32_t>(wc);
    if (c > 0x10FFFF) continue;
    if (c >= 0x10000) {
      c -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(c));
    }
  }
  if (units.empty()) return WriteInt(0);
  units.push_back(0);
  return WriteInt(static_cast<int>(units.size())) && WriteByte(2 * units.size(), units.data());
}

bool ON_BinaryArchive::ReadString(std::string& s) {
  s.clear();
  int count = 0;
  if (!ReadInt(&count)) return false;
  if (count < 0 || !CanRead(static_cast<uint64_t>(count), 1)) return false;
  s.resize(static_cast<size_t>(count));
  if (count > 0 && !ReadByte(s.size(), s.data())) return false;
  while (!s.empty() && s.back() == 0) s.pop_back();
  return true;
}

bool ON_BinaryArchive::WriteString(const std::string& s) {
  if (s.empty()) return WriteInt(0);
  return WriteInt(static_cast<int>(s.size() + 1)) && WriteByte(s.size() + 1, s.c_str());
}

template <typename T>
static bool readCountedArray(ON_BinaryArchive& a, std::vector<T>& v, size_t elementSize) {
  v.clear();
  int count = 0;
  if (!a.ReadInt(&count)) return false;
  if (count < 0 || !a.CanRead(static_cast<uint64_t>(count), elementSize)) return false;
  v.resize(static_cast<size_t>(count));
  return count == 0 || a.ReadByte(v.size() * elementSize, v.data());
}

bool ON_BinaryArchive::ReadArray(std::vector<double>& a) { return readCountedArray(*this, a, 8); }
bool ON_BinaryArchive::ReadArray(std::vector<int>& a) { return readCountedArray(*this, a, 4); }
bool ON_BinaryArchive::ReadArray(std::vector<ON_3dPoint>& a) { return readCountedArray(*this, a, 24); }
bool ON_BinaryArchive::WriteArray(const std::vector<double>& a) {
  return WriteInt(static_cast<int>(a.size())) && WriteByte(8 * a.size(), a.data());
}
bool ON_BinaryArchive::WriteArray(const std::vector<int>& a) {
  return WriteInt(static_cast<int>(a.size())) && WriteByte(4 * a.size(), a.data());
}
bool ON_BinaryArchive::WriteArray(const std::vector<ON_3dPoint>& a) {
  return WriteInt(static_cast<int>(a.size())) && WriteByte(24 * a.size(), a.data());
}

// ---------------------------------------------------------------- chunks

bool ON_BinaryArchive::ReadChunkHeader(uint32_t* typecode, int64_t* value) {
  if (!ReadByte(4, typecode)) return false;
  if (SizeofChunkLength() == 8) return ReadByte(8, value);
  int32_t v = 0;
  if (!ReadByte(4, &v)) return false;
  *value = v;
  return true;
}

bool ON_BinaryArchive::PeekAt3dmChunkType(unsigned* typecode, int64_t* value) {
  if (!ReadMode()) return false;
  uint64_t pos = CurrentPosition();
  uint32_t t = 0;
  int64_t v = 0;
  bool ok = ReadChunkHeader(&t, &v);
  SeekFromStart(pos);
  if (!ok) return false;
  if (typecode) *typecode = t;
  if (value) *value = v;
  return true;
}

bool ON_BinaryArchive::BeginRead3dmChunk(unsigned* typecode, int64_t* value) {
  uint32_t t = 0;
  int64_t v = 0;
  if (!ReadChunkHeader(&t, &v)) return false;
  Chunk c;
  c.typecode = t;
  c.value = v;
  c.body_start = CurrentPosition();
  const uint64_t header_start = c.body_start - 4 - SizeofChunkLength();
  if (t & ON_Tcode::SHORT) {
    c.body_end = c.body_start;
  } else {
    // A length must fit in what is left of the enclosing chunk or file.
    if (v < 0 || static_cast<uint64_t>(v) > BytesLeftInChunk()) {
      SeekFromStart(c.body_start - 4 - SizeofChunkLength());
      return false;
    }
    c.body_end = c.body_start + static_cast<uint64_t>(v);
    c.crc_size = CrcSize(t);
    if (v < c.crc_size) {
      SeekFromStart(c.body_start - 4 - SizeofChunkLength());
      return false;
    }
  }
  if (!m_chunks.empty()) m_chunks.back().children.emplace_back(header_start, c.body_end);
  m_chunks.push_back(c);
  if (typecode) *typecode = t;
  if (value) *value = v;
  return true;
}

bool ON_BinaryArchive::BeginRead3dmChunk(unsigned expected_typecode, int* major_version, int* minor_version) {
  unsigned t = 0;
  int64_t v = 0;
  if (!PeekAt3dmChunkType(&t, &v) || t != expected_typecode) return false;
  if (!BeginRead3dmChunk(&t, &v)) return false;
  int major = 0, minor = 0;
  if (!ReadInt(&major) || !ReadInt(&minor)) {
    EndRead3dmChunk(true);
    return false;
  }
  if (major_version) *major_version = major;
  if (minor_version) *minor_version = minor;
  return true;
}

unsigned ON_BinaryArchive::CrcSize(uint32_t typecode) const {
  if ((typecode & ON_Tcode::SHORT) || !(typecode & ON_Tcode::CRC)) return 0;
  // The first archives end such chunks with a 16-bit CRC, later ones with
  // a 32-bit CRC.
  return m_3dm_version == 1 ? 2 : 4;
}

bool ON_BinaryArchive::CheckChunkCrc(const Chunk& c) {
  // The CRC covers the body before its last bytes, which hold it, without
  // the nested chunks.
  const uint64_t end = c.body_end - c.crc_size;
  uint32_t crc = 0;
  unsigned char buffer[16384];
  uint64_t pos = c.body_start;
  size_t child = 0;
  while (pos < end) {
    while (child < c.children.size() && c.children[child].second <= pos) ++child;
    uint64_t stop = end;
    if (child < c.children.size()) {
      if (c.children[child].first <= pos) {
        pos = c.children[child].second;
        continue;
      }
      stop = std::min(stop, c.children[child].first);
    }
    if (!SeekFromStart(pos)) return false;
    while (pos < stop) {
      size_t k = static_cast<size_t>(std::min<uint64_t>(stop - pos, sizeof buffer));
      if (Read(k, buffer) != k) return false;
      crc = c.crc_size == 4 ? ON_CRC32(crc, k, buffer) : ON_CRC16(static_cast<uint16_t>(crc), k, buffer);
      pos += k;
    }
  }
  unsigned char stored[4];
  if (!SeekFromStart(end) || Read(c.crc_size, stored) != c.crc_size) return false;
  if (c.crc_size == 2) return ((stored[0] << 8) | stored[1]) == static_cast<int>(crc);
  uint32_t stored32 = 0;
  std::memcpy(&stored32, stored, 4);
  return stored32 == crc;
}

bool ON_BinaryArchive::EndRead3dmChunk(bool) {
  if (m_chunks.empty()) return false;
  Chunk c = m_chunks.back();
  m_chunks.pop_back();
  if (c.crc_size && !c.opaque && !CheckChunkCrc(c)) ++m_bad_crc_count;
  return SeekFromStart(c.body_end);
}

bool ON_BinaryArchive::WriteChunkHeader(uint32_t typecode, int64_t value) {
  unsigned char header[12];
  std::memcpy(header, &typecode, 4);
  if (SizeofChunkLength() == 8) {
    std::memcpy(header + 4, &value, 8);
  } else {
    if (value < INT32_MIN || value > INT32_MAX) return false;
    int32_t v = static_cast<int32_t>(value);
    std::memcpy(header + 4, &v, 4);
  }
  const size_t n = 4 + SizeofChunkLength();
  // A short chunk at the top level goes straight out; any other header is
  // buffered (its length is filled in later) and, belonging to its own
  // chunk, stays out of the parent's CRC.
  if (m_chunks.empty() && (typecode & ON_Tcode::SHORT)) return WriteByte(n, header);
  m_out.insert(m_out.end(), header, header + n);
  return true;
}

bool ON_BinaryArchive::BeginWrite3dmChunk(unsigned typecode, int64_t value) {
  if (!WriteMode()) return false;
  // Short chunks carry their value and have no body: nothing stays open.
  if (typecode & ON_Tcode::SHORT) return WriteChunkHeader(typecode, value);
  // Make sure top-level bytes already written are out before buffering.
  if (m_chunks.empty() && !Flush3dmBuffer()) return false;
  Chunk c;
  c.typecode = typecode;
  c.crc_size = CrcSize(typecode);
  // The header goes into the buffer; its length is filled in at the end.
  // The length is filled in when the chunk ends.
  if (!WriteChunkHeader(typecode, 0)) return false;
  c.body_start = m_out.size();
  m_chunks.push_back(c);
  return true;
}

bool ON_BinaryArchive::BeginWrite3dmChunk(unsigned typecode, int major_version, int minor_version) {
  return BeginWrite3dmChunk(typecode, int64_t(0)) && WriteInt(major_version) && WriteInt(minor_version);
}

bool ON_BinaryArchive::EndWrite3dmChunk() {
  if (m_chunks.empty()) return false;
  Chunk c = m_chunks.back();
  if (c.crc_size == 4 && !c.verbatim) {
    uint32_t crc = c.running_crc;
    m_out.insert(m_out.end(), reinterpret_cast<unsigned char*>(&crc), reinterpret_cast<unsigned char*>(&crc) + 4);
  }
  if (c.crc_size == 2 && !c.verbatim) {
    const unsigned char crc[2] = {static_cast<unsigned char>(c.running_crc >> 8),
                                  static_cast<unsigned char>(c.running_crc & 0xFF)};
    m_out.insert(m_out.end(), crc, crc + 2);
  }
  uint64_t length = m_out.size() - c.body_start;
  unsigned char* header = m_out.data() + c.body_start - SizeofChunkLength();
  if (SizeofChunkLength() == 8) {
    std::memcpy(header, &length, 8);
  } else {
    if (length > INT32_MAX) return false;
    uint32_t l = static_cast<uint32_t>(length);
    std::memcpy(header, &l, 4);
  }
  m_chunks.pop_back();
  return m_chunks.empty() ? Flush3dmBuffer() : true;
}

bool ON_BinaryArchive::RollBack(const WriteMark& mark) {
  if (mark.depth == 0 || m_chunks.size() < mark.depth) return false;
  m_chunks.resize(mark.depth);
  m_out.resize(mark.buffered);
  return false;
}

bool ON_BinaryArchive::ReadRawChunk(unsigned* typecode, std::vector<unsigned char>& body) {
  unsigned t = 0;
  int64_t v = 0;
  if (!BeginRead3dmChunk(&t, &v)) return false;
  body.clear();
  bool ok = true;
  if (!(t & ON_Tcode::SHORT)) {
    ok = ReadChunkRemainderVerbatim(body);
  } else {
    body.resize(8);
    std::memcpy(body.data(), &v, 8);
  }
  if (typecode) *typecode = t;
  return EndRead3dmChunk() && ok;
}

bool ON_BinaryArchive::WriteRawChunk(unsigned typecode, const std::vector<unsigned char>& body) {
  if (typecode & ON_Tcode::SHORT) {
    int64_t v = 0;
    if (body.size() == 8) std::memcpy(&v, body.data(), 8);
    return BeginWrite3dmChunk(typecode, v);
  }
  return BeginWrite3dmChunk(typecode, int64_t(0)) && WriteChunkRemainderVerbatim(body) && EndWrite3dmChunk();
}

bool ON_BinaryArchive::ReadChunkRemainderVerbatim(std::vector<unsigned char>& bytes) {
  bytes.clear();
  if (m_chunks.empty()) return false;
  m_chunks.back().opaque = true;
  bytes.resize(static_cast<size_t>(BytesLeftInChunk()));
  return ReadByte(bytes.size(), bytes.data());
}

bool ON_BinaryArchive::WriteChunkRemainderVerbatim(const std::vector<unsigned char>& bytes) {
  if (m_chunks.empty()) return false;
  Chunk& c = m_chunks.back();
  if (bytes.size() < c.crc_size) return false;
  c.verbatim = true;
  m_out.insert(m_out.end(), bytes.begin(), bytes.end());
  return true;
}

bool ON_BinaryArchive::Read3dmChunkVersion(int* major, int* minor) {
  unsigned char c = 0;
  if (!ReadByte(1, &c)) return false;
  if (major) *major = c >> 4;
  if (minor) *minor = c & 0x0F;
  return true;
}

bool ON_BinaryArchive::Write3dmChunkVersion(int major, int minor) {
  unsigned char c = static_cast<unsigned char>(((major & 0x0F) << 4) | (minor & 0x0F));
  return WriteByte(1, &c);
}

bool ON_BinaryArchive::BeginRead3dmAnonymousChunk(int* version) {
  unsigned t = 0;
  int64_t v = 0;
  if (!PeekAt3dmChunkType(&t, &v) || t != ON_Tcode::ANONYMOUS_CHUNK) return false;
  if (!BeginRead3dmChunk(&t, &v)) return false;
  int major = 0, minor = 0;
  if (!Read3dmChunkVersion(&major, &minor)) {
    EndRead3dmChunk(true);
    return false;
  }
  if (version) *version = major * 10 + minor;
  return true;
}

bool ON_BinaryArchive::BeginWrite3dmAnonymousChunk(int version) {
  return BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, int64_t(0)) && Write3dmChunkVersion(version / 10, version % 10);
}
