// The start section, properties, settings, tables, user tables and end
// mark of a model file.
#include <cstring>
#include <string>

#include "platform/opennurbs/ON_3dmSettings.h"
#include "platform/opennurbs/ON_3dmTables.h"
#include "platform/opennurbs/ON_Layer.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Tcodes.h"

namespace {
// The 24 characters, trailing space included, fill the first part of the 32-byte header and the
// remaining 8 hold the version number. The reader compares exactly 24 bytes, so the terminating
// zero stays out of the comparison.
const char kSignature[] = "3D Geometry File Format ";

// Maps every byte to the code point of the same number. The step through unsigned char matters
// where char is signed: byte 0xE9 would otherwise be negative and widen to a wrong character
// instead of U+00E9.
ON_wString latin1(const std::string& bytes) {
  ON_wString out;
  for (char c : bytes) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}


// Comments are 8-bit text: UTF-8 when they decode as such, else Latin-1.
ON_wString wideFromBytes(const std::string& bytes) {
  std::wstring decoded;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The lead byte tells how many continuation bytes follow, with -1 for a byte that cannot lead.
    // For C3 A9, C3 >> 5 is 6, so extra is 1; the mask 0x1F leaves 3, and (3 << 6) | 0x29 gives
    // 0xE9. A lone A9 gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Adding (extra == 0) keeps the length test from firing on plain ASCII; for longer sequences
    // it catches text that ends before the last continuation byte. One bad sequence sends the
    // whole text to latin1, so a comment is not decoded half one way and half the other.
    if (extra < 0 || i + extra >= bytes.size() + (extra == 0)) return latin1(bytes);
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(bytes[i + k]);
      if ((n >> 6) != 2) return latin1(bytes);
      cp = (cp << 6) | (n & 0x3F);
    }
    decoded.push_back(static_cast<wchar_t>(cp));
    i += extra + 1;
  }
  return decoded;
}

// The upper 16 bits alone mark a table; the lower half is masked off and may differ from table to
// table.
bool isTable(unsigned t) { return (t & 0xFFFF0000u) == ON_Tcode::TABLE; }
}  // namespace

// Has to run before the table readers, because it sets m_3dm_version, which they consult. The
// comment comes back empty when there is no comment block, and also from version 60 on, where the
// block is left unread.
bool ON_BinaryArchive::Read3dmStartSection(int* version, ON_wString& comment) {
  comment.clear();
  char header[33] = {};
  if (!ReadByte(32, header) || std::memcmp(header, kSignature, 24) != 0) return false;
  int v = 0;
  // Blanks are skipped, so a right-aligned 4 or 50 parses as it stands. The limit is tested before
  // the multiplication, which holds v to at most 100000 * 10 + 9 and rules out integer overflow.
  for (int i = 24; i < 32; ++i) {
    if (header[i] == ' ') continue;
    if (header[i] < '0' || header[i] > '9' || v > 100000) return false;
    v = v * 10 + (header[i] - '0');
  }
  if (v < 1) return false;
  m_3dm_version = v;
  if (version) *version = v;
  // The comment block, then (before version 2 tables existed) anything up
  // to the first table.
  unsigned t = 0;
  int64_t len = 0;
  // A bare header with no chunk after it is accepted from version 60 on and is a failure below
  // that.
  if (!PeekAt3dmChunkType(&t, &len)) return v >= 60;
  if (t == ON_Tcode::COMMENTBLOCK && v < 60) {
    std::string text;
    if (!BeginRead3dmChunk(&t, &len)) return false;
    text.resize(static_cast<size_t>(BytesLeftInChunk()));
    bool ok = ReadByte(text.size(), text.data());
    // Closed before the result is looked at, so that a failed read does not leave the comment
    // block on the chunk stack.
    EndRead3dmChunk();
    if (!ok) return false;
    while (!text.empty() && text.back() == 0) text.pop_back();
    comment = wideFromBytes(text);
  }
  // Leaves the archive in front of the first table or the end mark, as peeking does not enter a
  // chunk. Version 1 is excluded: it has no tables to stop at, so the loop would run over the
  // model itself.
  if (v >= 2 && v < 60) {
    while (PeekAt3dmChunkType(&t, &len) && !isTable(t) && t != ON_Tcode::ENDOFFILE) {
      if (!BeginRead3dmChunk(&t, &len) || !EndRead3dmChunk()) return false;
    }
  }
  return true;
}

bool ON_BinaryArchive::Write3dmStartSection(int version, const char* comment) {
  if (version != 2 && version != 3 && version != 4 && version != 5 && version != 50) return false;
  m_3dm_version = version;
  // A library version that is already set, for instance by Read3dmProperties, is kept.
  if (!m_opennurbs_version) m_opennurbs_version = ON::Version();
  char header[33];
  // The %8d pads the version to eight places, so 24 + 8 makes the 32 bytes written. The 33rd
  // element takes the zero that snprintf appends and that does not go to the file.
  std::snprintf(header, sizeof header, "%s%8d", kSignature, version);
  if (!WriteByte(32, header)) return false;
  std::string text = comment ? comment : "";
  // The text is stored with its terminating zero, so the block holds at least one byte even for a
  // null or empty comment. Read3dmStartSection strips trailing zeros again.
  text.push_back('\0');
  return BeginWrite3dmChunk(ON_Tcode::COMMENTBLOCK, int64_t(0)) && WriteByte(text.size(), text.data()) &&
         EndWrite3dmChunk();
}

bool ON_BinaryArchive::Read3dmProperties(ON_3dmProperties& p) {
  p = ON_3dmProperties();
  p.m_kept_3dm_version = m_3dm_version;
  // Version 1 archives have no tables, so there a missing one counts as success with default
  // properties; in later versions it is a failure.
  if (!BeginRead3dmTable(ON_Tcode::PROPERTIES_TABLE)) return m_3dm_version == 1;
  while (BytesLeftInChunk() > 0) {
    unsigned t = 0;
    int64_t v = 0;
    if (!PeekAt3dmChunkType(&t, &v) || t == ON_Tcode::ENDOFTABLE) break;
    // The number is the chunk's own value, delivered in v, so the chunk is entered and left
    // without reading a body. It also goes into the archive's m_opennurbs_version.
    if (t == ON_Tcode::PROPERTIES_OPENNURBS_VERSION) {
      BeginRead3dmChunk(&t, &v);
      EndRead3dmChunk();
      p.m_opennurbs_version = static_cast<unsigned>(v);
      m_opennurbs_version = p.m_opennurbs_version;
    } else if (t == ON_Tcode::PROPERTIES_NOTES) {
      if (!BeginRead3dmChunk(&t, &v)) break;
      int major = 0, minor = 0, html = 0, visible = 0;
      ON_3dmNotes& n = p.m_Notes;
      // The text and window fields are filled as they are read, but the two flags are set once the
      // whole chain has succeeded. A short notes chunk therefore leaves the flags at their
      // defaults and does not end the table.
      if (Read3dmChunkVersion(&major, &minor) && ReadInt(&html) && ReadString(n.m_notes) && ReadInt(&visible) &&
          ReadInt(&n.m_window_left) && ReadInt(&n.m_window_top) && ReadInt(&n.m_window_right) &&
          ReadInt(&n.m_window_bottom)) {
        n.m_bHTML = html != 0;
        n.m_bVisible = visible != 0;
      }
      if (!EndRead3dmChunk()) break;
    } else {
      // Records not interpreted here are kept in file order as raw bytes, for Write3dmProperties
      // to put back.
      ON_3dmRawRecord r;
      if (!ReadRawChunk(&r.typecode, r.body)) break;
      p.m_kept.push_back(std::move(r));
    }
  }
  // Breaking out of the loop is not an error in itself. The result rests on the table being the
  // innermost open chunk: one left open inside it makes the typecode test in EndRead3dmTable fail.
  return EndRead3dmTable(ON_Tcode::PROPERTIES_TABLE);
}

bool ON_BinaryArchive::Write3dmProperties(const ON_3dmProperties& p) {
  bool ok = BeginWrite3dmTable(ON_Tcode::PROPERTIES_TABLE);
  // A chunk that carries its data as its value is complete after the begin call and gets no
  // matching end.
  ok = ok && BeginWrite3dmChunk(ON_Tcode::PROPERTIES_OPENNURBS_VERSION, int64_t(ON::Version()));
  // Kept records are raw bytes in the chunk layout they came from, and that layout changes at
  // version 50. Records from version 4 go into a version 3 archive, while those from version 50
  // are left out of a version 4 one.
  if (ok && (p.m_kept_3dm_version >= 50) == (m_3dm_version >= 50))
    for (const auto& r : p.m_kept) ok = ok && WriteRawChunk(r.typecode, r.body);
  // Notes without text are not written, so their flags and window position are dropped with them.
  if (ok && !p.m_Notes.m_notes.empty()) {
    const ON_3dmNotes& n = p.m_Notes;
    ok = BeginWrite3dmChunk(ON_Tcode::PROPERTIES_NOTES, int64_t(0)) && Write3dmChunkVersion(1, 0) &&
         WriteInt(n.m_bHTML ? 1 : 0) && WriteString(n.m_notes) && WriteInt(n.m_bVisible ? 1 : 0) &&
         WriteInt(n.m_window_left) &&
         WriteInt(n.m_window_top) && WriteInt(n.m_window_right) && WriteInt(n.m_window_bottom) && EndWrite3dmChunk();
  }
  // The end call stands before ok so that it is tried after a failure too; the other way round it
  // would be skipped and the table left open.
  return EndWrite3dmTable(ON_Tcode::PROPERTIES_TABLE) && ok;
}

bool ON_BinaryArchive::Read3dmSettings(ON_3dmSettings& s) {
  s = ON_3dmSettings();
  s.m_kept_3dm_version = m_3dm_version;
  if (!BeginRead3dmTable(ON_Tcode::SETTINGS_TABLE)) return m_3dm_version == 1;
  while (BytesLeftInChunk() > 0) {
    unsigned t = 0;
    int64_t v = 0;
    if (!PeekAt3dmChunkType(&t, &v) || t == ON_Tcode::ENDOFTABLE) break;
    if (t == ON_Tcode::SETTINGS_UNITSANDTOLS) {
      if (!BeginRead3dmChunk(&t, &v)) break;
      int version = 0, units = 0;
      ON_3dmUnitsAndTolerances& u = s.m_ModelUnitsAndTolerances;
      // The && chain doubles as the version switch. A version 100 chunk stops after the three
      // tolerances, 101 adds the two display fields, and 102 adds the custom unit. Fields not
      // reached keep their defaults, and closing the chunk passes over whatever was not read.
      if (ReadInt(&version) && ReadInt(&units)) {
        u.m_unit_system = ON::LengthUnitSystemFromUnsigned(static_cast<unsigned>(units));
        if (u.m_unit_system == ON::LengthUnitSystem::Unset) u.m_unit_system = ON::LengthUnitSystem::None;
        if (ReadDouble(&u.m_absolute_tolerance) && ReadDouble(&u.m_angle_tolerance) &&
            ReadDouble(&u.m_relative_tolerance) && version >= 101 && ReadInt(&u.m_distance_display_mode) &&
            ReadInt(&u.m_distance_display_precision) && version >= 102) {
          double scale = 1.0;
          ON_wString name;
          // Read into locals first, so that the custom scale and its name change together or not
          // at all.
          if (ReadDouble(&scale) && ReadString(name)) {
            u.m_custom_unit_scale = scale;
            u.m_custom_unit_name = name;
          }
        }
      }
      if (!EndRead3dmChunk()) break;
    } else if (t == ON_Tcode::SETTINGS_VIEW_LIST) {
      if (!BeginRead3dmChunk(&t, &v)) break;
      int count = 0;
      if (ReadInt(&count)) {
        // The loop runs on the bytes left, not on the stored count; the last 4 bytes are the
        // chunk's CRC. A view that fails to read is dropped and the next one is still tried.
        while (BytesLeftInChunk() > 4) {
          if (!BeginRead3dmChunk(&t, &v)) break;
          ON_3dmView view;
          if (t == ON_Tcode::VIEW_RECORD && view.Read(*this)) s.m_views.push_back(std::move(view));
          if (!EndRead3dmChunk()) break;
        }
      }
      if (!EndRead3dmChunk()) break;
    } else if (t == ON_Tcode::SETTINGS_CURRENT_LAYER_INDEX || t == ON_Tcode::SETTINGS_CURRENT_FONT_INDEX ||
               t == ON_Tcode::SETTINGS_CURRENT_DIMSTYLE_INDEX) {
      // As with the library version above, the index is the chunk's value and there is no body to
      // read.
      BeginRead3dmChunk(&t, &v);
      EndRead3dmChunk();
      int index = static_cast<int>(v);
      if (t == ON_Tcode::SETTINGS_CURRENT_LAYER_INDEX) s.m_current_layer_index = index;
      else if (t == ON_Tcode::SETTINGS_CURRENT_FONT_INDEX) s.m_current_font_index = index;
      else s.m_current_dimstyle_index = index;
    } else {
      ON_3dmRawRecord r;
      if (!ReadRawChunk(&r.typecode, r.body)) break;
      s.m_kept.push_back(std::move(r));
    }
  }
  return EndRead3dmTable(ON_Tcode::SETTINGS_TABLE);
}

bool ON_BinaryArchive::Write3dmSettings(const ON_3dmSettings& s) {
  const ON_3dmUnitsAndTolerances& u = s.m_ModelUnitsAndTolerances;
  bool ok = BeginWrite3dmTable(ON_Tcode::SETTINGS_TABLE);
  // The 102 promises the reader all the optional fields, so the display fields and the custom unit
  // must follow in exactly the order Read3dmSettings takes them.
  ok = ok && BeginWrite3dmChunk(ON_Tcode::SETTINGS_UNITSANDTOLS, int64_t(0)) && WriteInt(102) &&
       WriteInt(static_cast<int>(u.m_unit_system)) && WriteDouble(u.m_absolute_tolerance) &&
       WriteDouble(u.m_angle_tolerance) && WriteDouble(u.m_relative_tolerance) &&
       WriteInt(u.m_distance_display_mode) && WriteInt(u.m_distance_display_precision) &&
       WriteDouble(u.m_custom_unit_scale) && WriteString(u.m_custom_unit_name) && EndWrite3dmChunk();
  if (ok && (s.m_kept_3dm_version >= 50) == (m_3dm_version >= 50))
    for (const auto& r : s.m_kept) ok = ok && WriteRawChunk(r.typecode, r.body);
  // The view list chunk stays open across the loop, so that the view records nest inside it, and
  // is closed after the last one.
  ok = ok && BeginWrite3dmChunk(ON_Tcode::SETTINGS_VIEW_LIST, int64_t(0)) &&
       WriteInt(static_cast<int>(s.m_views.size()));
  for (const auto& view : s.m_views)
    ok = ok && BeginWrite3dmChunk(ON_Tcode::VIEW_RECORD, int64_t(0)) && view.Write(*this) && EndWrite3dmChunk();
  ok = ok && EndWrite3dmChunk();
  ok = ok && BeginWrite3dmChunk(ON_Tcode::SETTINGS_CURRENT_LAYER_INDEX, int64_t(s.m_current_layer_index));
  // Version 2 archives get the current layer alone; the font and dimension style indexes are
  // written from version 3 on.
  if (ok && m_3dm_version >= 3) {
    ok = BeginWrite3dmChunk(ON_Tcode::SETTINGS_CURRENT_FONT_INDEX, int64_t(s.m_current_font_index)) &&
         BeginWrite3dmChunk(ON_Tcode::SETTINGS_CURRENT_DIMSTYLE_INDEX, int64_t(s.m_current_dimstyle_index));
  }
  return EndWrite3dmTable(ON_Tcode::SETTINGS_TABLE) && ok;
}

// ---------------------------------------------------------------- tables

bool ON_BinaryArchive::BeginRead3dmTable(unsigned typecode) {
  unsigned t = 0;
  int64_t v = 0;
  // Peeking first means that a mismatch enters nothing, and the caller can go on to try another
  // table at the same place.
  if (!PeekAt3dmChunkType(&t, &v) || t != typecode) return false;
  return BeginRead3dmChunk(&t, &v);
}

bool ON_BinaryArchive::EndRead3dmTable(unsigned typecode) {
  // The table must be on top of the chunk stack, which catches a caller that left a record open.
  if (m_chunks.empty() || m_chunks.back().typecode != typecode) return false;
  return EndRead3dmChunk();
}

bool ON_BinaryArchive::BeginWrite3dmTable(unsigned typecode) {
  // Tables do not nest: a table can begin only when no other chunk is open.
  return m_chunks.empty() && BeginWrite3dmChunk(typecode, int64_t(0));
}

bool ON_BinaryArchive::EndWrite3dmTable(unsigned typecode) {
  if (m_chunks.size() != 1 || m_chunks.back().typecode != typecode) return false;
  // The end-of-table mark is a value chunk and is not left on the stack, so the end call here
  // closes the table itself.
  return BeginWrite3dmChunk(ON_Tcode::ENDOFTABLE, int64_t(0)) && EndWrite3dmChunk();
}

// Returns 1 with an object the caller then owns, 0 at the end of the table, and -1 on failure. The
// object is null for 0 and -1.
int ON_BinaryArchive::Read3dmTableRecord(unsigned record_typecode, ON_Object** object) {
  *object = nullptr;
  for (;;) {
    unsigned t = 0;
    int64_t v = 0;
    if (BytesLeftInChunk() == 0) return 0;
    if (!PeekAt3dmChunkType(&t, &v)) return -1;
    if (t == ON_Tcode::ENDOFTABLE) return 0;
    if (!BeginRead3dmChunk(&t, &v)) return -1;
    if (t != record_typecode) {
      // Records of other types are skipped.
      if (!EndRead3dmChunk()) return -1;
      continue;
    }
    // The record chunk is closed whatever ReadObject returned, and a failed close turns into rc 0.
    // Any rc other than 1, including 3 for a class that is not read, ends as -1 with the object
    // deleted.
    int rc = ReadObject(object);
    if (!EndRead3dmChunk()) rc = 0;
    if (rc != 1) {
      delete *object;
      *object = nullptr;
      return -1;
    }
    return 1;
  }
}

bool ON_BinaryArchive::Write3dmTableRecord(unsigned record_typecode, const ON_Object& object) {
  // The mark is taken before the first byte, so that a record that fails halfway can be rolled
  // back to where it began.
  const WriteMark mark = MarkWrite();
  if (BeginWrite3dmChunk(record_typecode, int64_t(0)) && WriteObject(object) && EndWrite3dmChunk()) return true;
  return RollBack(mark);
}

// Defines the four begin and end methods of one table by pasting its name into theirs. They add
// nothing to the generic methods except the fixed typecode.
#define ON_TABLE_FUNCTIONS(Name, Code)                                                      \
  bool ON_BinaryArchive::BeginRead3dm##Name##Table() { return BeginRead3dmTable(Code); }   \
  bool ON_BinaryArchive::EndRead3dm##Name##Table() { return EndRead3dmTable(Code); }       \
  bool ON_BinaryArchive::BeginWrite3dm##Name##Table() { return BeginWrite3dmTable(Code); } \
  bool ON_BinaryArchive::EndWrite3dm##Name##Table() { return EndWrite3dmTable(Code); }

ON_TABLE_FUNCTIONS(Bitmap, ON_Tcode::BITMAP_TABLE)
ON_TABLE_FUNCTIONS(TextureMapping, ON_Tcode::TEXTURE_MAPPING_TABLE)
ON_TABLE_FUNCTIONS(Material, ON_Tcode::MATERIAL_TABLE)
ON_TABLE_FUNCTIONS(Linetype, ON_Tcode::LINETYPE_TABLE)
ON_TABLE_FUNCTIONS(Layer, ON_Tcode::LAYER_TABLE)
ON_TABLE_FUNCTIONS(Group, ON_Tcode::GROUP_TABLE)
ON_TABLE_FUNCTIONS(Font, ON_Tcode::FONT_TABLE)
ON_TABLE_FUNCTIONS(DimStyle, ON_Tcode::DIMSTYLE_TABLE)
ON_TABLE_FUNCTIONS(Light, ON_Tcode::LIGHT_TABLE)
ON_TABLE_FUNCTIONS(HatchPattern, ON_Tcode::HATCHPATTERN_TABLE)
ON_TABLE_FUNCTIONS(InstanceDefinition, ON_Tcode::INSTANCE_DEFINITION_TABLE)
ON_TABLE_FUNCTIONS(Object, ON_Tcode::OBJECT_TABLE)
ON_TABLE_FUNCTIONS(HistoryRecord, ON_Tcode::HISTORYRECORD_TABLE)
#undef ON_TABLE_FUNCTIONS

template <typename T>
static int readRecord(ON_BinaryArchive& a, unsigned record, T** out) {
  ON_Object* o = nullptr;
  int rc = a.Read3dmTableRecord(record, &o);
  *out = T::Cast(o);
  // The record was read but holds an object of another class: Cast gave null, so the object is
  // still owned here and has to be deleted.
  if (rc == 1 && !*out) {
    delete o;
    return -1;
  }
  return rc;
}

int ON_BinaryArchive::Read3dmLayer(ON_Layer** layer) { return readRecord(*this, ON_Tcode::LAYER_RECORD, layer); }
bool ON_BinaryArchive::Write3dmLayer(const ON_Layer& layer) { return Write3dmTableRecord(ON_Tcode::LAYER_RECORD, layer); }
int ON_BinaryArchive::Read3dmFont(ON_Font** font) { return readRecord(*this, ON_Tcode::FONT_RECORD, font); }
bool ON_BinaryArchive::Write3dmFont(const ON_Font& font) { return Write3dmTableRecord(ON_Tcode::FONT_RECORD, font); }
int ON_BinaryArchive::Read3dmDimStyle(ON_DimStyle** d) { return readRecord(*this, ON_Tcode::DIMSTYLE_RECORD, d); }
bool ON_BinaryArchive::Write3dmDimStyle(const ON_DimStyle& d) { return Write3dmTableRecord(ON_Tcode::DIMSTYLE_RECORD, d); }
int ON_BinaryArchive::Read3dmGroup(ON_Group** g) { return readRecord(*this, ON_Tcode::GROUP_RECORD, g); }
bool ON_BinaryArchive::Write3dmGroup(const ON_Group& g) { return Write3dmTableRecord(ON_Tcode::GROUP_RECORD, g); }

// ---------------------------------------------------------------- user tables

bool ON_BinaryArchive::BeginRead3dmUserTable(ON_UUID& plugin_id, bool* last_saved_as_goo, int* archive_3dm_version,
                                             unsigned* archive_opennurbs_version) {
  if (!BeginRead3dmTable(ON_Tcode::USER_TABLE)) return false;
  unsigned t = 0;
  int64_t v = 0;
  bool goo = false;
  int version = 0;
  unsigned onVersion = 0;
  bool ok = BeginRead3dmChunk(&t, &v);
  if (ok) {
    ok = t == ON_Tcode::USER_TABLE_UUID && ReadUuid(plugin_id);
    // Later archives add a header chunk saying where the table was written.
    unsigned h = 0;
    int64_t hv = 0;
    // Tables without the header chunk leave goo false and both versions 0. WriteUserTableHeader
    // writes the header from version 4 on.
    if (ok && BytesLeftInChunk() > 4 && PeekAt3dmChunkType(&h, &hv) && h == ON_Tcode::USER_TABLE_RECORD_HEADER) {
      int major = 0, minor = 0;
      ok = BeginRead3dmChunk(&h, &hv) && ReadInt(&major) && ReadInt(&minor) && ReadBool(&goo) &&
           ReadInt(&version) && ReadInt(&onVersion);
      ok = EndRead3dmChunk() && ok;
    }
    ok = EndRead3dmChunk() && ok;
  }
  // The table's content is one record chunk, entered here so that the
  // caller reads the content directly.
  unsigned r = 0;
  int64_t rv = 0;
  // A table without a record chunk is still accepted. The caller is then directly inside the
  // table, and EndRead3dmUserTable allows for that.
  if (ok && PeekAt3dmChunkType(&r, &rv) && r == ON_Tcode::USER_RECORD) ok = BeginRead3dmChunk(&r, &rv);
  if (!ok) {
    EndRead3dmChunk();
    return false;
  }
  // The optional outputs are set on success alone, whereas plugin_id may already hold the id that
  // was read when the call fails.
  if (last_saved_as_goo) *last_saved_as_goo = goo;
  if (archive_3dm_version) *archive_3dm_version = version;
  if (archive_opennurbs_version) *archive_opennurbs_version = onVersion;
  return true;
}

bool ON_BinaryArchive::EndRead3dmUserTable() {
  if (!m_chunks.empty() && m_chunks.back().typecode == ON_Tcode::USER_RECORD && !EndRead3dmChunk()) return false;
  return EndRead3dmTable(ON_Tcode::USER_TABLE);
}

bool ON_BinaryArchive::WriteUserTableHeader(const ON_UUID& plugin_id, bool saved_as_goo, int archive_3dm_version,
                                            unsigned archive_opennurbs_version) {
  bool ok = BeginWrite3dmChunk(ON_Tcode::USER_TABLE_UUID, int64_t(0)) && WriteUuid(plugin_id);
  if (ok && m_3dm_version >= 4) {
    ok = BeginWrite3dmChunk(ON_Tcode::USER_TABLE_RECORD_HEADER, 1, 0) && WriteBool(saved_as_goo) &&
         WriteInt(saved_as_goo ? archive_3dm_version : m_3dm_version) &&
         WriteInt(saved_as_goo ? archive_opennurbs_version : ON::Version()) && EndWrite3dmChunk();
  }
  return EndWrite3dmChunk() && ok;
}

bool ON_BinaryArchive::BeginWrite3dmUserTable(const ON_UUID& plugin_id, bool saved_as_goo, int archive_3dm_version,
                                              unsigned archive_opennurbs_version) {
  if (!BeginWrite3dmTable(ON_Tcode::USER_TABLE)) return false;
  // The table's content goes into one record chunk.
  return WriteUserTableHeader(plugin_id, saved_as_goo, archive_3dm_version, archive_opennurbs_version) &&
         BeginWrite3dmChunk(ON_Tcode::USER_RECORD, int64_t(0));
}

bool ON_BinaryArchive::EndWrite3dmUserTable() {
  // Exactly two chunks may be open, the table and its record, so content that left a chunk of its
  // own open is refused.
  return m_chunks.size() == 2 && m_chunks.back().typecode == ON_Tcode::USER_RECORD && EndWrite3dmChunk() &&
         EndWrite3dmTable(ON_Tcode::USER_TABLE);
}

bool ON_BinaryArchive::Write3dmAnonymousUserTableRecord(const ON_UUID& plugin_id, int archive_3dm_version,
                                                        unsigned archive_opennurbs_version,
                                                        const std::vector<unsigned char>& goo) {
  // The bytes are copied as they are and may hold nested chunks, so goo from the other side of
  // version 50 is refused, as is a nil plug-in id.
  if (ON_UuidIsNil(plugin_id) || (archive_3dm_version >= 50) != (m_3dm_version >= 50)) return false;
  return BeginWrite3dmTable(ON_Tcode::USER_TABLE) &&
         WriteUserTableHeader(plugin_id, true, archive_3dm_version, archive_opennurbs_version) &&
         BeginWrite3dmChunk(ON_Tcode::USER_RECORD, int64_t(0)) && WriteByte(goo.size(), goo.data()) &&
         EndWrite3dmChunk() && EndWrite3dmTable(ON_Tcode::USER_TABLE);
}

bool ON_BinaryArchive::Read3dmAnonymousUserTable(int, unsigned, std::vector<unsigned char>& goo) {
  // The content of the table's record chunk, as it is.
  goo.clear();
  // Works after BeginRead3dmUserTable has entered the record chunk, and fails for a table that has
  // none.
  if (m_chunks.empty() || m_chunks.back().typecode != ON_Tcode::USER_RECORD) return false;
  goo.resize(static_cast<size_t>(BytesLeftInChunk()));
  return ReadByte(goo.size(), goo.data());
}

bool ON_BinaryArchive::Write3dmEndMark() {
  if (!m_chunks.empty()) return false;
  // The end chunk holds the length of the whole file, itself included.
  uint64_t length = ArchivePosition() + 4 + 2 * SizeofChunkLength();
  // The 4 is the typecode; the two length fields are the chunk's own and the file length in its
  // body. With 4-byte lengths, an end mark begun at position 1000 stores 1000 + 4 + 8 = 1012.
  bool ok = BeginWrite3dmChunk(ON_Tcode::ENDOFFILE, int64_t(0)) && WriteBigSize(static_cast<size_t>(length)) &&
            EndWrite3dmChunk();
  return ok && Flush();
}

bool ON_BinaryArchive::Read3dmEndMark(size_t* file_length) {
  unsigned t = 0;
  int64_t v = 0;
  if (!BeginRead3dmChunk(&t, &v)) return false;
  size_t length = 0;
  bool ok = (t == ON_Tcode::ENDOFFILE || t == ON_Tcode::ENDOFFILE_GOO) && ReadBigSize(&length);
  EndRead3dmChunk();
  // Set on success only, so a caller's value survives a missing or damaged end mark.
  if (ok && file_length) *file_length = length;
  return ok;
}
