#include "platform/opennurbs/ON_Layer.h"

#include <algorithm>

#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Tcodes.h"

ON_OBJECT_IMPLEMENT(ON_Layer, ON_Object, "95809813-E985-11d3-BFE5-0010830122F0")

namespace {

// The rendering-attributes chunk of a layer that has none: version 0.1 and
// eleven zero bytes, as every file seen stores it.
constexpr unsigned char kEmptyRenderingAttributes[11] = {};

}  // namespace

ON_Layer::Fields ON_Layer::Snapshot() const {
  return Fields{m_layer_id,       m_parent_layer_id, m_display_material_id, m_layer_index,  m_linetype_index,
                m_material_index, m_iges_level,      m_mode,                m_name,         m_color.m_color,
                m_plot_color.m_color, m_plot_weight_mm, m_visible,          m_locked};
}

bool ON_Layer::Read(ON_BinaryArchive& a) {
  const uint64_t start = a.CurrentPosition();
  int major = 0, minor = 0;
  bool ok = a.Read3dmChunkVersion(&major, &minor) && major == 1 && a.ReadInt(&m_mode) && a.ReadInt(&m_layer_index) &&
            a.ReadInt(&m_iges_level) && a.ReadInt(&m_material_index) && a.ReadInt(&m_obsolete) &&
            a.ReadColor(m_color) && a.ReadByte(sizeof m_line_style, m_line_style) && a.ReadString(m_name);
  if (m_mode < 0 || m_mode > 2) m_mode = 0;
  m_kept_minor = minor;
  m_rendering_attributes.clear();
  m_later.clear();
  // Later minor versions append the visibility, line type, plot colour and
  // weight, lock, the layer's id and its parent's, then a flag, the
  // rendering attributes and the display material.  The CRC (4 bytes) ends
  // the record.
  if (ok && minor >= 1 && a.BytesLeftInChunk() > 4) {
    unsigned char visible = 1, locked = 0;
    ok = a.ReadChar(&visible);
    m_visible = visible != 0;
    if (ok && a.BytesLeftInChunk() >= 4 + 4 + 8 + 1 + 16 + 4) {
      ok = a.ReadInt(&m_linetype_index) && a.ReadColor(m_plot_color) && a.ReadDouble(&m_plot_weight_mm) &&
           a.ReadChar(&locked) && a.ReadUuid(m_layer_id);
      m_locked = locked != 0;
    }
    if (ok && a.BytesLeftInChunk() >= 16 + 4) ok = a.ReadUuid(m_parent_layer_id);
    if (ok && minor >= 7 && a.BytesLeftInChunk() > 4 && !ReadLaterFields(a, minor)) {
      // A tail this class does not understand: the layer keeps its record
      // as read, and a changed copy is written without that tail.
      m_rendering_attributes.clear();
      m_later.clear();
      m_display_material_id = ON_nil_uuid;
    }
  }
  if (!ok) return false;
  m_kept.Keep(a, start);
  m_kept_fields = Snapshot();
  if (!m_later.empty()) {
    // Bytes of a layout newer than this class are written back only when
    // they belong to the record itself (no nested chunk among them): then
    // writing the record gives the bytes read.
    ON_WriteMemoryArchive again;
    again.SetArchive3dmVersion(a.Archive3dmVersion());
    const size_t header = 4 + again.SizeofChunkLength();
    if (!again.BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_DATA, int64_t(0)) || !WriteFields(again, minor) ||
        !again.EndWrite3dmChunk() || again.Bytes().size() < header ||
        !std::equal(again.Bytes().begin() + static_cast<std::ptrdiff_t>(header), again.Bytes().end(),
                    m_kept.bytes.begin(), m_kept.bytes.end())) {
      m_later.clear();
      m_kept_minor = kLatestMinor;
    }
  }
  return true;
}

bool ON_Layer::ReadLaterFields(ON_BinaryArchive& a, int minor) {
  const uint64_t start = a.CurrentPosition();
  unsigned typecode = 0;
  bool ok = a.ReadChar(&m_flag) && a.ReadRawChunk(&typecode, m_rendering_attributes) &&
            typecode == ON_Tcode::ANONYMOUS_CHUNK;
  if (ok && minor >= 8 && a.BytesLeftInChunk() >= 16 + 4) ok = a.ReadUuid(m_display_material_id);
  if (ok && minor > kLatestMinor && a.BytesLeftInChunk() > 4) {
    m_later.resize(static_cast<size_t>(a.BytesLeftInChunk() - 4));
    ok = a.ReadByte(m_later.size(), m_later.data());
  }
  if (!ok) a.SeekFromStart(start);
  return ok;
}

bool ON_Layer::Write(ON_BinaryArchive& a) const {
  if (m_kept.Usable(a) && Snapshot() == m_kept_fields) return a.WriteChunkRemainderVerbatim(m_kept.bytes);
  return WriteFields(a, std::max(m_kept_minor, kLatestMinor));
}

bool ON_Layer::WriteFields(ON_BinaryArchive& a, int minor) const {
  // Readers of the first layout see a hidden layer through its mode.
  const int mode = m_visible ? m_mode : 1;
  bool ok = a.Write3dmChunkVersion(1, minor) && a.WriteInt(mode) && a.WriteInt(m_layer_index) &&
            a.WriteInt(m_iges_level) && a.WriteInt(m_material_index) && a.WriteInt(m_obsolete) &&
            a.WriteColor(m_color) && a.WriteByte(sizeof m_line_style, m_line_style) && a.WriteString(m_name);
  if (!ok || minor == 0) return ok;
  ok = a.WriteChar(static_cast<unsigned char>(m_visible ? 1 : 0));
  if (!ok || minor == 1) return ok;
  ok = a.WriteInt(m_linetype_index) && a.WriteColor(m_plot_color) && a.WriteDouble(m_plot_weight_mm) &&
       a.WriteChar(static_cast<unsigned char>(IsLocked() ? 1 : 0)) && a.WriteUuid(m_layer_id) &&
       a.WriteUuid(m_parent_layer_id);
  if (!ok || minor < 7) return ok;
  ok = a.WriteChar(m_flag);
  // Kept chunk bodies only fit an archive of the chunk layout they came from.
  if (ok && !m_rendering_attributes.empty() && (m_kept.archive_3dm_version >= 50) == (a.Archive3dmVersion() >= 50)) {
    ok = a.WriteRawChunk(ON_Tcode::ANONYMOUS_CHUNK, m_rendering_attributes);
  } else if (ok) {
    ok = a.BeginWrite3dmAnonymousChunk(1) && a.WriteByte(sizeof kEmptyRenderingAttributes, kEmptyRenderingAttributes) &&
         a.EndWrite3dmChunk();
  }
  if (!ok || minor < 8) return ok;
  return a.WriteUuid(m_display_material_id) && a.WriteByte(m_later.size(), m_later.data());
}
