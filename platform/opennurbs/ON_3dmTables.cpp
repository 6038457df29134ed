/*
 * Reads and writes fonts, dimension styles and groups, keeping bytes of each record so that it can
 * go back as it was. Keep copies from a given position to the end of the open chunk, and Usable
 * tells whether an archive shares the chunk layout of those bytes. A font keeps its whole record
 * and is written field by field after an edit, a dimension style keeps only the tail behind its
 * parsed fields, and a group is written from kept bytes alone. ON_WritesAsStored checks the round
 * trip by writing an object into memory and comparing.
 */
#include "platform/opennurbs/ON_3dmTables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Tcodes.h"

ON_OBJECT_IMPLEMENT(ON_Font, ON_Object, "4F0F51FB-35D0-4865-9998-6D2C6A99721D")
ON_OBJECT_IMPLEMENT(ON_DimStyle, ON_Object, "81BD83D5-7120-41C4-9A57-C449336FF12C")
ON_OBJECT_IMPLEMENT(ON_Group, ON_Object, "721D9F97-3645-44C4-8BE6-B2CF697D25CE")

bool ON_KeptRecord::Usable(const ON_BinaryArchive& archive) const {
  // Nested chunk lengths change size at version 50, so bytes from version 40 fit a version 4
  // archive but not a version 50 one. Empty bytes mean that nothing was kept.
  return !bytes.empty() && (archive_3dm_version >= 50) == (archive.Archive3dmVersion() >= 50);
}

bool ON_KeptRecord::Keep(ON_BinaryArchive& archive, uint64_t start) {
  // The bytes run to the end of the class-data chunk, its CRC included.
  const uint64_t end = archive.CurrentPosition() + archive.BytesLeftInChunk();
  bytes.clear();
  archive_3dm_version = archive.Archive3dmVersion();
  // Fewer than four bytes could not hold the closing CRC. ON_DimStyle::Write relies on this when
  // it subtracts 4 from the size.
  if (end < start + 4 || !archive.SeekFromStart(start)) return false;
  return archive.ReadChunkRemainderVerbatim(bytes);
}

bool ON_WritesAsStored(ON_BinaryArchive& archive, uint64_t start, const ON_Object& object) {
  ON_KeptRecord kept;
  if (!kept.Keep(archive, start)) return false;
  ON_WriteMemoryArchive out;
  out.SetArchive3dmVersion(archive.Archive3dmVersion());
  if (!out.BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_DATA, 0) || !object.Write(out) || !out.EndWrite3dmChunk())
    return false;
  // The memory archive holds the chunk's 4-byte type code and its length before the body, which
  // the kept bytes lack. With an 8-byte length the comparison starts at byte 12.
  const size_t head = 4 + archive.SizeofChunkLength();
  const std::vector<unsigned char>& bytes = out.Bytes();
  return bytes.size() == head + kept.bytes.size() &&
         std::equal(kept.bytes.begin(), kept.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
}

ON_Font::Fields ON_Font::Snapshot() const {
  return Fields{m_font_index, m_font_weight, m_font_name, m_font_face_name, m_font_italic, m_font_underlined,
                m_linefeed_ratio, m_font_id};
}

// The face name is a fixed block of UTF-16 units, padded with zeros.
static constexpr size_t kFaceBlock = 2 * ON_Font::kFaceNameCapacity;

bool ON_Font::Read(ON_BinaryArchive& a) {
  const uint64_t start = a.CurrentPosition();
  int major = 0, minor = 0;
  unsigned char face[kFaceBlock];
  unsigned char flags[4];
  bool ok = a.Read3dmChunkVersion(&major, &minor) && major == 1 && a.ReadInt(&m_font_index) &&
            a.ReadString(m_font_name) && a.ReadByte(sizeof face, face) && a.ReadInt(&m_font_weight) &&
            a.ReadByte(sizeof flags, flags);
  if (ok) {
    m_font_face_name.clear();
    // Units are stored low byte first, so 0x41 and 0x00 give 0x0041, the letter A. A zero unit
    // ends the name, but a name that fills all 64 units needs none.
    for (int i = 0; i < kFaceNameCapacity; ++i) {
      uint16_t unit = static_cast<uint16_t>(face[2 * i] | (face[2 * i + 1] << 8));
      if (unit == 0) break;
      m_font_face_name.push_back(static_cast<wchar_t>(unit));
    }
    m_font_italic = flags[0] != 0;
    m_font_underlined = flags[1] != 0;
    // The ratio is present from minor version 1 and the id from minor version 2. For lower minors
    // these members keep the values they had before the call.
    if (minor >= 1) ok = a.ReadDouble(&m_linefeed_ratio);
    if (ok && minor >= 2) ok = a.ReadUuid(m_font_id);
  }
  if (ok) {
    m_kept.Keep(a, start);
    m_kept_fields = Snapshot();
  }
  return ok;
}

bool ON_Font::Write(ON_BinaryArchive& a) const {
  if (m_kept.Usable(a) && Snapshot() == m_kept_fields) return a.WriteChunkRemainderVerbatim(m_kept.bytes);
  unsigned char face[kFaceBlock] = {};
  // Stopping after 63 characters leaves the last unit zero, so the name is always terminated. A
  // character above 0xFFFF does not fit one unit and becomes 0xFFFD, the Unicode replacement
  // character.
  for (int i = 0; i < kFaceNameCapacity - 1 && i < m_font_face_name.Length(); ++i) {
    uint32_t c = static_cast<uint32_t>(m_font_face_name[static_cast<size_t>(i)]);
    uint16_t unit = c > 0xFFFF ? 0xFFFD : static_cast<uint16_t>(c);
    face[2 * i] = static_cast<unsigned char>(unit & 0xFF);
    face[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
  }
  const unsigned char flags[4] = {static_cast<unsigned char>(m_font_italic ? 1 : 0),
                                  static_cast<unsigned char>(m_font_underlined ? 1 : 0), 0, 0};
  return a.Write3dmChunkVersion(1, 2) && a.WriteInt(m_font_index) && a.WriteString(m_font_name) &&
         a.WriteByte(sizeof face, face) && a.WriteInt(m_font_weight) && a.WriteByte(sizeof flags, flags) &&
         a.WriteDouble(m_linefeed_ratio) && a.WriteUuid(m_font_id);
}

bool ON_DimStyle::CompareFields(const ON_DimStyle& o) const {
  return m_dimstyle_index == o.m_dimstyle_index && m_dimstyle_name == o.m_dimstyle_name &&
         m_extextension == o.m_extextension && m_extoffset == o.m_extoffset && m_arrowsize == o.m_arrowsize &&
         m_centermark == o.m_centermark && m_textgap == o.m_textgap && m_textheight == o.m_textheight &&
         m_textalignment == o.m_textalignment && m_arrowtype == o.m_arrowtype && m_angularunits == o.m_angularunits &&
         m_lengthformat == o.m_lengthformat && m_angleformat == o.m_angleformat &&
         m_lengthresolution == o.m_lengthresolution && m_angleresolution == o.m_angleresolution &&
         m_fontindex == o.m_fontindex;
}

bool ON_DimStyle::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  double d[5];
  int n[8];
  bool ok = a.Read3dmChunkVersion(&major, &minor) && major == 1 && a.ReadInt(&m_dimstyle_index) &&
            a.ReadString(m_dimstyle_name) && a.ReadDouble(5, d) && a.ReadInt(8, n);
  if (ok && minor >= 1) ok = a.ReadDouble(&m_textheight);
  if (!ok) return false;
  m_extextension = d[0];
  m_extoffset = d[1];
  m_arrowsize = d[2];
  m_centermark = d[3];
  m_textgap = d[4];
  m_textalignment = n[0];
  m_arrowtype = n[1];
  m_angularunits = n[2];
  m_lengthformat = n[3];
  m_angleformat = n[4];
  m_lengthresolution = n[5];
  m_angleresolution = n[6];
  m_fontindex = n[7];
  // Keep what follows the fields; a record that cannot be kept is still read.
  m_kept_minor = minor;
  const uint64_t tail = a.CurrentPosition();
  if (m_kept.Keep(a, tail)) m_as_read = std::make_shared<const ON_DimStyle>(*this);
  return true;
}

// The caller chooses the minor version so that a kept tail still lines up: with minor 0 the text
// height is left out, because the tail follows directly and an extra double would shift it.
bool ON_DimStyle::WriteFields(ON_BinaryArchive& a, int minor) const {
  const double d[5] = {m_extextension, m_extoffset, m_arrowsize, m_centermark, m_textgap};
  const int n[8] = {m_textalignment, m_arrowtype,        m_angularunits,    m_lengthformat,
                    m_angleformat,   m_lengthresolution, m_angleresolution, m_fontindex};
  bool ok = a.Write3dmChunkVersion(1, minor) && a.WriteInt(m_dimstyle_index) && a.WriteString(m_dimstyle_name) &&
            a.WriteDouble(5, d) && a.WriteInt(8, n);
  return ok && (minor < 1 || a.WriteDouble(m_textheight));
}

bool ON_DimStyle::Write(ON_BinaryArchive& a) const {
  if (!m_kept.Usable(a)) return WriteFields(a, 1);
  const size_t tail = m_kept.bytes.size() - 4;
  uint32_t stored = 0;
  std::memcpy(&stored, m_kept.bytes.data() + tail, 4);
  // The fields are written again in front of the kept bytes.  Their CRC is
  // the running CRC of the record's own bytes, which the kept CRC can only
  // extend when the record holds no nested chunks: then the CRC of the
  // fields as read followed by the tail matches the stored one.
  if (m_as_read && CompareFields(*m_as_read)) {
    ON_WriteMemoryArchive fields;
    fields.SetArchive3dmVersion(a.Archive3dmVersion());
    m_as_read->WriteFields(fields, m_kept_minor);
    const uint32_t crc = ON_CRC32(ON_CRC32(0, fields.Bytes().size(), fields.Bytes().data()), tail, m_kept.bytes.data());
    // A mismatch means the stored CRC cannot be had by running over these bytes, so the fields as
    // read, the tail and the stored CRC go out verbatim.
    if (crc != stored) {
      std::vector<unsigned char> all = fields.Bytes();
      all.insert(all.end(), m_kept.bytes.begin(), m_kept.bytes.end());
      return a.WriteChunkRemainderVerbatim(all);
    }
  }
  // The last four kept bytes are the old CRC, which need not match edited fields, so only the
  // bytes before them are written.
  return WriteFields(a, m_kept_minor) && a.WriteByte(tail, m_kept.bytes.data());
}

bool ON_Group::Read(ON_BinaryArchive& a) {
  uint64_t start = a.CurrentPosition();
  int major = 0, minor = 0;
  bool ok = a.Read3dmChunkVersion(&major, &minor) && a.ReadInt(&m_group_index);
  // Keep stands first so that the bytes are saved even when the version or index could not be
  // read.
  return m_kept.Keep(a, start) && ok;
}
bool ON_Group::Write(ON_BinaryArchive& a) const {
  // There is no field by field form to fall back on: a group that was not read from an archive, or
  // whose bytes use the other chunk layout, makes this return false.
  return m_kept.Usable(a) && a.WriteChunkRemainderVerbatim(m_kept.bytes);
}
