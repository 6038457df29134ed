/*
 * Stores, reloads, edits and scales annotation objects. Read goes through ReadRecord, which finds
 * out whether the record is wrapped in chunks, notes that layout in the object, and reads the
 * common fields and then the class's own fields. Write emits the same fields in the same order, in
 * the remembered layout or in the archive's standard one. Readers and writers have to change
 * together, because Read accepts a record only if writing it reproduces what was stored.
 */
#include "platform/opennurbs/ON_Annotation2.h"

#include "platform/opennurbs/ON_3dmTables.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Tcodes.h"

// The UUID identifies the class of an object stored in a file, so changing one would cut the class
// off from existing files.
ON_OBJECT_IMPLEMENT(ON_LinearDimension2, ON_Annotation2, "BD57F33B-A1B2-46E9-9C6E-AF09D30FFDDE")
ON_OBJECT_IMPLEMENT(ON_RadialDimension2, ON_Annotation2, "B2B683FC-7964-4E96-B1F9-9B356A76B08B")
ON_OBJECT_IMPLEMENT(ON_AngularDimension2, ON_Annotation2, "841BC40B-A971-4A8E-94E5-BBA26D67348E")
ON_OBJECT_IMPLEMENT(ON_OrdinateDimension2, ON_Annotation2, "C8288D69-5BD8-4F50-9BAF-525A0086B0C3")
ON_OBJECT_IMPLEMENT(ON_Leader2, ON_Annotation2, "14922B7A-5B65-4F11-8345-D415A9637129")
ON_OBJECT_IMPLEMENT(ON_TextEntity2, ON_Annotation2, "46F75541-F46B-48BE-AA7E-B353BBE068A7")

ON_LinearDimension2::ON_LinearDimension2() {
  m_type = ON::dtDimLinear;
  // The text "<>" is the placeholder for the measured value.
  m_usertext = L"<>";
  m_points.resize(5);
}
ON_RadialDimension2::ON_RadialDimension2() {
  m_type = ON::dtDimRadius;
  m_usertext = L"<>";
  m_points.resize(4);
}
ON_AngularDimension2::ON_AngularDimension2() {
  m_type = ON::dtDimAngular;
  m_usertext = L"<>";
  m_points.resize(4);
}
// The unset value marks a kink offset as default; Scale tests for it, and so does not treat it as
// a length.
ON_OrdinateDimension2::ON_OrdinateDimension2() : m_kink_offset_0(ON_UNSET_VALUE), m_kink_offset_1(ON_UNSET_VALUE) {
  m_type = ON::dtDimOrdinate;
  m_usertext = L"<>";
  m_points.resize(2);
}
ON_Leader2::ON_Leader2() {
  m_type = ON::dtLeader;
  m_textdisplaymode = 3;
}
ON_TextEntity2::ON_TextEntity2() {
  m_type = ON::dtTextBlock;
  m_textdisplaymode = 0;
  // Bottom left in the coding of Justification(); the other kinds start at 0.
  m_justification = 0x10001;
}

ON_2dPoint ON_Annotation2::Point(int i) const {
  return i >= 0 && i < PointCount() ? m_points[static_cast<size_t>(i)] : ON_2dPoint();
}

bool ON_Annotation2::SetPoint(int i, const ON_2dPoint& p) {
  if (i < 0) return false;
  // Grows the list to reach i and fills the gap with default points: with 2 points, setting point
  // 4 makes 5, and points 2 and 3 are at the origin.
  if (i >= PointCount()) m_points.resize(static_cast<size_t>(i) + 1);
  m_points[static_cast<size_t>(i)] = p;
  return true;
}

// An index outside the points gives the plane's origin, because Point then returns (0, 0).
ON_3dPoint ON_Annotation2::Point3d(int i) const {
  const ON_2dPoint p = Point(i);
  return m_plane.PointAt(p.x, p.y);
}

bool ON_Annotation2::Scale(double s) {
  // The axes keep their length, so the origin and the 2D coordinates both take the factor. With
  // origin x = 1, a point at 2 along a world x axis lies at 3; scaled by 2 it lies at 2 + 4 = 6.
  m_plane.origin = s * m_plane.origin;
  // The plane equation depends on the origin and would otherwise still describe the old plane.
  m_plane.UpdateEquation();
  for (ON_2dPoint& p : m_points) p = ON_2dPoint(s * p.x, s * p.y);
  m_textheight *= s;
  return true;
}

bool ON_AngularDimension2::Scale(double s) {
  // Only the radius is a length; the angle does not change with scale.
  m_radius *= s;
  return ON_Annotation2::Scale(s);
}

bool ON_OrdinateDimension2::Scale(double s) {
  for (double* k : {&m_kink_offset_0, &m_kink_offset_1})
    if (*k != ON_UNSET_VALUE) *k *= s;
  return ON_Annotation2::Scale(s);
}

// Minor 0 ends at the text height, 1 adds the justification, 2 adds the annotative flag and the
// second text. A failure partway leaves the object partly filled.
bool ON_Annotation2::ReadCommonFields(ON_BinaryArchive& a, int minor) {
  int type = 0, count = 0, upt = 0;
  // The type is checked against the class before it is stored, and the point count against the
  // archive before memory is allocated for it, at two doubles a point.
  if (!a.ReadInt(&type) || !IsKindType(type) || !a.ReadInt(&m_textdisplaymode) || !a.ReadPlane(m_plane) ||
      !a.ReadInt(&count) || count < 0 || !a.CanRead(static_cast<uint64_t>(count), 2 * sizeof(double)))
    return false;
  m_type = static_cast<ON::eAnnotationType>(type);
  m_points.assign(static_cast<size_t>(count), ON_2dPoint());
  for (ON_2dPoint& p : m_points)
    if (!a.ReadDouble(&p.x) || !a.ReadDouble(&p.y)) return false;
  if (!a.ReadString(m_usertext) || !a.ReadInt(&upt) || !a.ReadInt(&m_index) || !a.ReadDouble(&m_textheight))
    return false;
  m_userpositionedtext = upt != 0;
  // Fields a record version does not hold read as those of the older layouts.
  m_justification = 0;
  m_annotative_scale = true;
  m_unparsed_text.clear();
  if (minor >= 1 && !a.ReadInt(&m_justification)) return false;
  if (minor >= 2) {
    unsigned char annotative = 0;
    if (!a.ReadChar(&annotative) || !a.ReadString(m_unparsed_text)) return false;
    m_annotative_scale = annotative != 0;
  }
  return true;
}

// Must mirror ReadCommonFields field by field. Flags go out as 0 or 1, so a record that stored
// another non-zero value for one does not reproduce itself and is turned down by Read.
bool ON_Annotation2::WriteCommonFields(ON_BinaryArchive& a, int minor) const {
  bool ok = a.WriteInt(static_cast<int>(m_type)) && a.WriteInt(m_textdisplaymode) && a.WritePlane(m_plane) &&
            a.WriteInt(PointCount());
  for (const ON_2dPoint& p : m_points) ok = ok && a.WriteDouble(p.x) && a.WriteDouble(p.y);
  ok = ok && a.WriteString(m_usertext) && a.WriteInt(m_userpositionedtext ? 1 : 0) && a.WriteInt(m_index) &&
       a.WriteDouble(m_textheight);
  if (minor >= 1) ok = ok && a.WriteInt(m_justification);
  if (minor >= 2)
    ok = ok && a.WriteChar(static_cast<unsigned char>(m_annotative_scale ? 1 : 0)) && a.WriteString(m_unparsed_text);
  return ok;
}

// The common fields behind a version byte (major 1, minor 0).
static bool readVersionByte(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  return a.Read3dmChunkVersion(&major, &minor) && major == 1 && minor == 0;
}

// Peeks without consuming, so the caller can still read the record from its start in either
// layout. The length test comes first, as a short record may not hold a type code and a chunk
// length.
static bool nextIsChunk(ON_BinaryArchive& a) {
  unsigned type = 0;
  int64_t value = 0;
  return a.BytesLeftInChunk() >= 4 + a.SizeofChunkLength() && a.PeekAt3dmChunkType(&type, &value) &&
         type == ON_Tcode::ANONYMOUS_CHUNK;
}

bool ON_Annotation2::ReadCommon(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  if (!a.BeginRead3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, &major, &minor)) return false;
  m_read_layout.common_minor = minor;
  // A minor 0 chunk repeats a version byte inside; from minor 1 on the fields follow directly.
  bool ok = major == 1 && (minor > 0 || readVersionByte(a)) && ReadCommonFields(a, minor);
  // The chunk is closed even when its content failed, so that the archive leaves it; testing ok
  // first would skip that.
  return a.EndRead3dmChunk() && ok;
}

bool ON_Annotation2::WriteCommon(ON_BinaryArchive& a, int minor) const {
  bool ok = a.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, 1, minor) && (minor > 0 || a.Write3dmChunkVersion(1, 0)) &&
            WriteCommonFields(a, minor);
  return a.EndWrite3dmChunk() && ok;
}

bool ON_Annotation2::ReadRecord(ON_BinaryArchive& a) {
  Layout& l = m_read_layout;
  // Set before the fields are read because the check in Read writes the object again, and Write
  // picks the remembered layout only when this version is non-zero.
  m_read_3dm_version = a.Archive3dmVersion();
  l.chunked = nextIsChunk(a);
  if (!l.chunked) {
    // An unchunked record has no minor versions of its own; zeros make Write leave out the later
    // fields.
    l.kind_minor = l.common_minor = 0;
    return readVersionByte(a) && ReadCommonFields(a, 0) && ReadKindFields(a, 0);
  }
  int major = 0;
  if (!a.BeginRead3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, &major, &l.kind_minor)) return false;
  bool ok = major == 1 && ReadCommon(a) && ReadKindFields(a, l.kind_minor);
  return a.EndRead3dmChunk() && ok;
}

bool ON_Annotation2::Read(ON_BinaryArchive& a) {
  const uint64_t start = a.CurrentPosition();
  // Only a record that writes back as it was stored is taken, so that a
  // layout this class does not fully know stays raw and saving loses nothing.
  return ReadRecord(a) && ON_WritesAsStored(a, start, *this);
}

// Archives of version 5 on wrap every record in chunks; version 50 changes
// the chunk lengths, so a record's bytes fit only archives of its own era.
static int layoutEra(int version) { return version < 5 ? 0 : version < 50 ? 1 : 2; }

// A linear dimension gets chunks with common minor 2 from version 5 on, and a bare version byte
// before. An ordinate dimension before 5 gets chunks with kind minor 1 and common minor 0.
ON_Annotation2::Layout ON_Annotation2::StandardLayout(const ON_BinaryArchive& a) const {
  if (a.Archive3dmVersion() >= 5) return Layout{true, KindMinorVersion(), 2};
  return Layout{ChunkedInOlderArchives(), ChunkedInOlderArchives() ? KindMinorVersion() : 0, 0};
}

bool ON_Annotation2::Write(ON_BinaryArchive& a) const {
  // An object read from version 4 keeps its layout in a version 3 archive, but takes the standard
  // one in version 5 or 50. A new object has version 0 and matches no era.
  const bool sameKind = m_read_3dm_version != 0 && layoutEra(m_read_3dm_version) == layoutEra(a.Archive3dmVersion());
  // Refuses before any byte is written, so the archive holds no half record.
  if (!sameKind && !HasLayoutFor(a)) return false;
  const Layout l = sameKind ? m_read_layout : StandardLayout(a);
  if (!l.chunked) return a.Write3dmChunkVersion(1, 0) && WriteCommonFields(a, 0) && WriteKindFields(a, 0);
  bool ok = a.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, 1, l.kind_minor) && WriteCommon(a, l.common_minor) &&
            WriteKindFields(a, l.kind_minor);
  return a.EndWrite3dmChunk() && ok;
}

bool ON_AngularDimension2::ReadKindFields(ON_BinaryArchive& a, int) {
  return a.ReadDouble(&m_angle) && a.ReadDouble(&m_radius);
}
bool ON_AngularDimension2::WriteKindFields(ON_BinaryArchive& a, int) const {
  return a.WriteDouble(m_angle) && a.WriteDouble(m_radius);
}

bool ON_OrdinateDimension2::HasLayoutFor(const ON_BinaryArchive& archive) const {
  return archive.Archive3dmVersion() < 5;
}

// A minor 0 record has no kink offsets and leaves the members alone, which on a new object means
// unset.
bool ON_OrdinateDimension2::ReadKindFields(ON_BinaryArchive& a, int minor) {
  return a.ReadInt(&m_direction) && (minor < 1 || (a.ReadDouble(&m_kink_offset_0) && a.ReadDouble(&m_kink_offset_1)));
}
bool ON_OrdinateDimension2::WriteKindFields(ON_BinaryArchive& a, int minor) const {
  return a.WriteInt(m_direction) && (minor < 1 || (a.WriteDouble(m_kink_offset_0) && a.WriteDouble(m_kink_offset_1)));
}
