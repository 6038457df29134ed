/*
 * Reads and writes the attribute record of an object in two layouts: a fixed sequence under major
 * version 1 and a list of coded items under major version 2. Read picks the layout from the chunk
 * version, then goes back and keeps the record's bytes beside a snapshot of the parsed fields.
 * Write sends those bytes out again when the snapshot still matches and the target archive can
 * take them; otherwise it builds the record from the fields. User data travels in a chunk of its
 * own, through a separate pair of calls.
 */
#include "platform/opennurbs/ON_3dmObjectAttributes.h"

#include "platform/opennurbs/ON_BinaryArchive.h"

ON_OBJECT_IMPLEMENT(ON_3dmObjectAttributes, ON_Object, "A828C015-09F5-477c-8665-F0482F5D6996")

bool ON_3dmObjectAttributes::SetMode(ON::object_mode mode) {
  // A negative value turns into a large unsigned one, so this single test rejects both ends and
  // keeps the mode within 0 to 3, the range that the masks in ReadV1 and ReadV2 also give.
  if (static_cast<unsigned>(mode) > 3) return false;
  m_mode = mode;
  return true;
}

// Write compares this copy with the one taken in Read to decide whether the kept bytes still
// apply. A new field must be added here too, or an edit to it alone would go unnoticed and the old
// bytes would be written.
ON_3dmObjectAttributes::Fields ON_3dmObjectAttributes::Snapshot() const {
  Fields f;
  f.uuid = m_uuid;
  f.name = m_name;
  f.url = m_url;
  f.layer = m_layer_index;
  f.linetype = m_linetype_index;
  f.material = m_material_index;
  f.wire = m_wire_density;
  f.color = m_color.m_color;
  f.source = m_color_source;
  f.mode = m_mode;
  f.visible = m_visible;
  f.group = m_group;
  return f;
}

// Item codes of the compact (2.x) record: each item is its code byte and a
// value; code 0 ends the list.
namespace item {
constexpr unsigned char end = 0, name = 1, url = 2, linetype = 3, material = 4, color = 6, plot_color = 7,
                        plot_weight = 8, decoration = 9, wire_density = 10, visible = 11, mode = 12,
                        color_source = 13, plot_color_source = 14, plot_weight_source = 15, material_source = 16,
                        linetype_source = 17, group = 18, space = 19, viewport = 20;
}

bool ON_3dmObjectAttributes::ReadV1(ON_BinaryArchive& a, int) {
  int mode = 0;
  // Between the colour and the wire density lie 20 bytes of an obsolete line style.
  unsigned char obsolete[20];
  bool ok = a.ReadUuid(m_uuid) && a.ReadInt(&m_layer_index) && a.ReadInt(&m_material_index) &&
            a.ReadColor(m_color) && a.ReadByte(sizeof obsolete, obsolete) && a.ReadInt(&m_wire_density) &&
            a.ReadInt(&mode);
  if (ok) {
    // Only the low two bits select the mode, so a stored 5 becomes 1. This layout has no
    // visibility item, hence m_visible follows from the mode.
    m_mode = static_cast<ON::object_mode>(mode & 3);
    m_visible = m_mode != ON::object_mode::hidden_object;
  }
  ok = ok && a.ReadString(m_name) && a.ReadString(m_url);
  return ok;
}

bool ON_3dmObjectAttributes::ReadV2(ON_BinaryArchive& a) {
  if (!a.ReadUuid(m_uuid) || !a.ReadInt(&m_layer_index)) return false;
  for (;;) {
    unsigned char code = 0;
    if (!a.ReadChar(&code)) return false;
    // These scratch values also take items that have no member here, such as the plot colour. Such
    // items must still be read at their exact width, because the next code byte follows directly.
    unsigned char b = 0;
    double d = 0;
    int i = 0;
    ON_UUID u;
    bool ok = true;
    switch (code) {
      case item::end: return true;
      case item::name: ok = a.ReadString(m_name); break;
      case item::url: ok = a.ReadString(m_url); break;
      case item::linetype: ok = a.ReadInt(&m_linetype_index); break;
      case item::material: ok = a.ReadInt(&m_material_index); break;
      case item::color: ok = a.ReadColor(m_color); break;
      case item::plot_color: ok = a.ReadInt(&i); break;
      case item::plot_weight: ok = a.ReadDouble(&d); break;
      case item::wire_density: ok = a.ReadInt(&m_wire_density); break;
      case item::visible: ok = a.ReadChar(&b); m_visible = b != 0; break;
      case item::mode:
        ok = a.ReadChar(&b);
        m_mode = static_cast<ON::object_mode>(b & 3);
        break;
      case item::color_source:
        ok = a.ReadChar(&b);
        m_color_source = static_cast<ColorSource>(b & 3);
        break;
      case item::decoration:
      case item::plot_color_source:
      case item::plot_weight_source:
      case item::material_source:
      case item::linetype_source:
      case item::space: ok = a.ReadChar(&b); break;
      case item::group: ok = a.ReadArray(m_group); break;
      case item::viewport: ok = a.ReadUuid(u); break;
      default:
        // An item this version does not know: the rest stays in the kept bytes.
        return true;
    }
    if (!ok) return false;
  }
}

bool ON_3dmObjectAttributes::Read(ON_BinaryArchive& a) {
  *this = ON_3dmObjectAttributes();
  // The position is taken before the version is read, so the kept bytes start with the version and
  // can stand for the whole record in Write.
  uint64_t start = a.CurrentPosition();
  uint64_t left = a.BytesLeftInChunk();
  int major = 0, minor = 0;
  bool ok = a.Read3dmChunkVersion(&major, &minor);
  if (ok && major == 1) ok = ReadV1(a, minor);
  else if (ok && major == 2) ok = ReadV2(a);
  else ok = false;
  // Keep the record's bytes (with the chunk's CRC) to write them back.
  if (left >= 4 && a.SeekFromStart(start) && !a.ReadChunkRemainderVerbatim(m_raw)) m_raw.clear();
  m_raw_3dm_version = a.Archive3dmVersion();
  m_raw_fields = Snapshot();
  return ok;
}

bool ON_3dmObjectAttributes::Write(ON_BinaryArchive& a) const {
  // Kept bytes go back only where their layout still fits: nested chunk
  // lengths change size at version 50, and a record in the first layout
  // (archives before version 5) makes readers of a version 5 archive or later
  // skip the object.
  const int target = a.Archive3dmVersion();
  // For example, a record read at version 4 fits version 3 but not version 5, and one read at
  // version 60 fits 70 but not 40.
  const bool fits = (m_raw_3dm_version >= 50) == (target >= 50) && (m_raw_3dm_version >= 5 || target < 5);
  if (!m_raw.empty() && fits && Snapshot() == m_raw_fields) return a.WriteChunkRemainderVerbatim(m_raw);
  if (a.Archive3dmVersion() < 5) return WriteV1(a);
  bool ok = a.Write3dmChunkVersion(2, 0) && a.WriteUuid(m_uuid) && a.WriteInt(m_layer_index);
  auto code = [&](unsigned char c) { return a.WriteChar(c); };
  // Items that hold their default are left out, which works because Read resets the object first.
  // A wire density of 1 writes nothing, while 3 gives code 10 and then the integer 3.
  if (ok && !m_name.empty()) ok = code(item::name) && a.WriteString(m_name);
  if (ok && !m_url.empty()) ok = code(item::url) && a.WriteString(m_url);
  if (ok && m_linetype_index >= 0) ok = code(item::linetype) && a.WriteInt(m_linetype_index);
  if (ok && m_material_index >= 0) ok = code(item::material) && a.WriteInt(m_material_index);
  if (ok && m_color.m_color != 0) ok = code(item::color) && a.WriteColor(m_color);
  if (ok && m_wire_density != 1) ok = code(item::wire_density) && a.WriteInt(m_wire_density);
  if (ok && !m_visible) ok = code(item::visible) && a.WriteChar(static_cast<unsigned char>(0));
  if (ok && m_mode != ON::object_mode::normal_object)
    ok = code(item::mode) && a.WriteChar(static_cast<unsigned char>(m_mode));
  if (ok && m_color_source != ColorSource::color_from_layer)
    ok = code(item::color_source) && a.WriteChar(static_cast<unsigned char>(m_color_source));
  if (ok && !m_group.empty()) ok = code(item::group) && a.WriteArray(m_group);
  return ok && code(item::end);
}

bool ON_3dmObjectAttributes::WriteV1(ON_BinaryArchive& a) const {
  // The fixed layout of older archives: the obsolete line style is solid,
  // and the record ends with an empty group list.
  static const unsigned char obsolete[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  // The fixed layout stores only the mode, so an object hidden through m_visible alone would come
  // back visible without this override.
  ON::object_mode mode = m_visible ? m_mode : ON::object_mode::hidden_object;
  return a.Write3dmChunkVersion(1, 1) && a.WriteUuid(m_uuid) && a.WriteInt(m_layer_index) &&
         a.WriteInt(m_material_index) && a.WriteColor(m_color) && a.WriteByte(sizeof obsolete, obsolete) &&
         a.WriteInt(m_wire_density) && a.WriteInt(static_cast<int>(mode)) && a.WriteString(m_name) &&
         a.WriteString(m_url) && a.WriteInt(0);
}

bool ON_3dmObjectAttributes::ReadUserDataChunk(ON_BinaryArchive& a) { return a.ReadObjectUserData(*this); }

bool ON_3dmObjectAttributes::WriteUserDataChunk(ON_BinaryArchive& a) const {
  // Each user data item tells through Archive whether it is to be saved. When none is, no chunk is
  // begun and the call still succeeds.
  bool any = false;
  for (const auto& ud : UserData()) any = any || ud->Archive();
  if (!any) return true;
  return a.BeginWrite3dmChunk(0x02000073u, int64_t(0)) && a.WriteObjectUserData(*this) &&
         a.EndWrite3dmChunk();
}
