#include "platform/opennurbs/ON_3dmTables.h"

#include "platform/opennurbs/ON_BinaryArchive.h"

ON_OBJECT_IMPLEMENT(ON_Layer, ON_Object, "95809813-E985-11d3-BFE5-0010830122F0")
ON_OBJECT_IMPLEMENT(ON_Font, ON_Object, "4F0F51FB-35D0-4865-9998-6D2C6A99721D")
ON_OBJECT_IMPLEMENT(ON_DimStyle, ON_Object, "81BD83D5-7120-41C4-9A57-C449336FF12C")
ON_OBJECT_IMPLEMENT(ON_Group, ON_Object, "721D9F97-3645-44C4-8BE6-B2CF697D25CE")

bool ON_KeptRecord::Usable(const ON_BinaryArchive& archive) const {
  return !bytes.empty() && (archive_3dm_version >= 50) == (archive.Archive3dmVersion() >= 50);
}

bool ON_KeptRecord::Keep(ON_BinaryArchive& archive, uint64_t start) {
  // The bytes run to the end of the class-data chunk, its CRC included.
  const uint64_t end = archive.CurrentPosition() + archive.BytesLeftInChunk();
  bytes.clear();
  archive_3dm_version = archive.Archive3dmVersion();
  if (end < start + 4 || !archive.SeekFromStart(start)) return false;
  return archive.ReadChunkRemainderVerbatim(bytes);
}

ON_Layer::Fields ON_Layer::Snapshot() const {
  return Fields{m_layer_id, m_layer_index, m_linetype_index, m_material_index, m_iges_level, m_mode, m_name,
                m_color.m_color, m_visible};
}

bool ON_Layer::Read(ON_BinaryArchive& a) {
  uint64_t start = a.CurrentPosition();
  int major = 0, minor = 0;
  int obsolete = 0;
  unsigned char lineStyle[20];
  bool ok = a.Read3dmChunkVersion(&major, &minor) && major == 1 && a.ReadInt(&m_mode) && a.ReadInt(&m_layer_index) &&
            a.ReadInt(&m_iges_level) && a.ReadInt(&m_material_index) && a.ReadInt(&obsolete) &&
            a.ReadColor(m_color) && a.ReadByte(sizeof lineStyle, lineStyle) && a.ReadString(m_name);
  if (m_mode < 0 || m_mode > 2) m_mode = 0;
  // Later minor versions append the visibility, line type, plot colour and
  // weight, and the layer's id.
  if (ok && minor >= 1 && a.BytesLeftInChunk() > 4) {
    unsigned char visible = 1, locked = 0;
    unsigned plotColor = 0;
    double plotWeight = 0;
    ok = a.ReadChar(&visible);
    m_visible = visible != 0;
    if (ok && a.BytesLeftInChunk() >= 4 + 4 + 4 + 8 + 1 + 16 + 4) {
      ok = a.ReadInt(&m_linetype_index) && a.ReadInt(&plotColor) && a.ReadDouble(&plotWeight) &&
           a.ReadChar(&locked) && a.ReadUuid(m_layer_id);
    }
    if (ok && a.BytesLeftInChunk() >= 16 + 4) ok = a.ReadUuid(m_parent_layer_id);
  }
  if (ok) {
    m_kept.Keep(a, start);
    m_kept_fields = Snapshot();
  }
  return ok;
}

bool ON_Layer::Write(ON_BinaryArchive& a) const {
  if (m_kept.Usable(a) && Snapshot() == m_kept_fields) return a.WriteChunkRemainderVerbatim(m_kept.bytes);
  // The first layout of the record: mode, index, IGES level, material,
  // an unused integer, colour, an obsolete line style, name, and a byte
  // that readers of that layout skip.
  static const unsigned char lineStyle[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  int mode = m_visible ? m_mode : 1;
  return a.Write3dmChunkVersion(1, 0) && a.WriteInt(mode) && a.WriteInt(m_layer_index) && a.WriteInt(m_iges_level) &&
         a.WriteInt(m_material_index) && a.WriteInt(0) && a.WriteColor(m_color) &&
         a.WriteByte(sizeof lineStyle, lineStyle) && a.WriteString(m_name) && a.WriteChar(static_cast<unsigned char>(0));
}

bool ON_Font::Read(ON_BinaryArchive& a) { return m_kept.Keep(a, a.CurrentPosition()); }
bool ON_Font::Write(ON_BinaryArchive& a) const {
  return m_kept.Usable(a) && a.WriteChunkRemainderVerbatim(m_kept.bytes);
}

bool ON_DimStyle::Read(ON_BinaryArchive& a) {
  uint64_t start = a.CurrentPosition();
  int major = 0, minor = 0;
  bool ok = a.Read3dmChunkVersion(&major, &minor) && a.ReadInt(&m_dimstyle_index) && a.ReadString(m_dimstyle_name);
  return m_kept.Keep(a, start) && ok;
}
bool ON_DimStyle::Write(ON_BinaryArchive& a) const {
  return m_kept.Usable(a) && a.WriteChunkRemainderVerbatim(m_kept.bytes);
}

bool ON_Group::Read(ON_BinaryArchive& a) {
  uint64_t start = a.CurrentPosition();
  int major = 0, minor = 0;
  bool ok = a.Read3dmChunkVersion(&major, &minor) && a.ReadInt(&m_group_index);
  return m_kept.Keep(a, start) && ok;
}
bool ON_Group::Write(ON_BinaryArchive& a) const {
  return m_kept.Usable(a) && a.WriteChunkRemainderVerbatim(m_kept.bytes);
}
