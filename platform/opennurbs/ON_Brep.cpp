/*
 * Reads, checks, scales and writes boundary representations: curves and surfaces owned through
 * pointers, and topology arrays that refer to them and to one another by index. Read fills the
 * arrays, validates the indexes and then keeps the raw record with a fingerprint of its fields.
 * Write puts the raw bytes back while the fingerprint holds and otherwise builds the record anew
 * with WriteFields. ArchiveClassUuid rests on the same decision, so that class id and layout
 * agree. Elements follow the same order in reading and writing, and a change on one side needs its
 * match on the other.
 */
#include "platform/opennurbs/ON_Brep.h"

#include <algorithm>
#include <cmath>

#include "platform/opennurbs/ON_3dmTables.h"
#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_KeptFields.h"
#include "platform/opennurbs/ON_Tcodes.h"

ON_OBJECT_IMPLEMENT(ON_Brep, ON_Geometry, "60B5DBC5-E660-11d3-BFE4-0010830122F0")

namespace {
constexpr const char* kLegacyBrepUuid = "F06FC243-A32A-4608-9DD8-A7D2C4CE2A36";
// Marks the new object with the id it is stored under before Read runs. Destroy does not reset
// that id, so it outlasts the Destroy at the start of Read.
ON_Object* newLegacyBrep() {
  auto* b = new ON_Brep();
  b->m_stored_class_uuid = ON_UuidFromString(kLegacyBrepUuid);
  return b;
}
}  // namespace

// Ties the second class id to the factory above, so that records stored under it become ON_Brep
// objects too.
const ON_ClassId ON_Brep::m_legacy_brep_class_id("ON_LegacyBrep", "ON_Brep", newLegacyBrep, kLegacyBrepUuid);

// A nil stored id means that no other id was recorded for the object, and the class's own id
// applies.
ON_UUID ON_Brep::ModelObjectClassUuid() const {
  return ON_UuidIsNil(m_stored_class_uuid) ? ClassId()->Uuid() : m_stored_class_uuid;
}

// Must follow the same test as Write: a stored id in front of fields in today's layout would send
// a reader down the wrong branch of Read.
ON_UUID ON_Brep::ArchiveClassUuid(const ON_BinaryArchive& archive) const {
  // Records of the version 2 layout, changed or taken into another chunk
  // layout, are written as today's B-reps.
  return StoredInVersion2Layout() && !WritesAsRead(archive) ? ClassId()->Uuid() : ModelObjectClassUuid();
}

namespace {

template <typename T>
void deleteAll(std::vector<T*>& v) {
  for (T* p : v) delete p;
  v.clear();
}

// Null entries are copied as null, because the topology refers to curves and surfaces by position,
// and dropping one would shift the others.
template <typename T>
std::vector<T*> duplicateAll(const std::vector<T*>& v) {
  std::vector<T*> out;
  out.reserve(v.size());
  for (const T* p : v) out.push_back(p ? static_cast<T*>(p->DuplicateObject()) : nullptr);
  return out;
}

// Curves and surfaces: an anonymous chunk with a count and, for each, a
// presence flag followed by the object when the flag is 1.  Objects of
// classes this library does not read leave a null entry and are kept in
// `unread` under their index, to be written back in place.
template <typename T>
bool readGeometryArray(ON_BinaryArchive& a, std::vector<T*>& out, ON_Brep::UnreadGeometry& unread) {
  int version = 0, count = 0;
  if (!a.BeginRead3dmAnonymousChunk(&version)) return false;
  // The count is checked against the bytes available, 4 for each presence flag, before the loop
  // relies on it. The version is major * 10 + minor, so 10 to 19 pass.
  bool ok = version / 10 == 1 && a.ReadInt(&count) && count >= 0 && a.CanRead(static_cast<uint64_t>(count), 4);
  for (int i = 0; ok && i < count; ++i) {
    int present = 0;
    ok = a.ReadInt(&present) && (present == 0 || present == 1);
    // The entry is added before the object is read, so that absent and unread objects hold their
    // place and out[i] stays the object numbered i.
    out.push_back(nullptr);
    if (!ok || present == 0) continue;
    ON_Object* o = nullptr;
    const int rc = a.ReadObject(&o);
    if (rc == 3) {
      // Held by shared_ptr to const, so copies of the B-rep share the unread object instead of
      // duplicating it.
      unread[i] = std::shared_ptr<const ON_Object>(o);
    } else if (T* g = rc == 1 ? dynamic_cast<T*>(o) : nullptr) {
      out.back() = g;
    } else {
      // Either the read failed or the object is of an unsuitable class, such as a surface in a
      // curve array. Deleting null is harmless.
      delete o;
      ok = false;
    }
  }
  return a.EndRead3dmChunk() && ok;
}

// Writes an anonymous chunk around body(); a chunk that cannot be begun is
// not ended, so a failed write leaves the archive's chunk stack to the
// caller's roll-back.
template <typename Body>
bool inAnonymousChunk(ON_BinaryArchive& a, int version, Body body) {
  if (!a.BeginWrite3dmAnonymousChunk(version)) return false;
  const bool ok = body();
  return a.EndWrite3dmChunk() && ok;
}

template <typename T>
bool writeGeometryArray(ON_BinaryArchive& a, const std::vector<T*>& in, const ON_Brep::UnreadGeometry& unread) {
  return inAnonymousChunk(a, 10, [&] {
    bool ok = a.WriteInt(static_cast<int>(in.size()));
    for (size_t i = 0; i < in.size(); ++i) {
      const auto kept = unread.find(static_cast<int>(i));
      // An object in the array comes first, then an unread one kept under the same index, and
      // otherwise the flag 0 is written. The array comes out with the same length and numbering.
      const ON_Object* g = in[i] ? in[i] : kept != unread.end() ? kept->second.get() : nullptr;
      ok = ok && a.WriteInt(g ? 1 : 0);
      if (g) ok = ok && a.WriteObject(*g);
    }
    return ok;
  });
}

// Topology arrays: an anonymous chunk with a count and the elements; the
// smallest element size bounds the count by the bytes there.
// Faces of minor version 1 and later are followed by their ids.
template <typename T, typename ReadOne>
bool readTopologyArray(ON_BinaryArchive& a, std::vector<T>& out, uint64_t min_size, ReadOne readOne,
                       int* minor = nullptr) {
  int version = 0, count = 0;
  if (!a.BeginRead3dmAnonymousChunk(&version)) return false;
  if (minor) *minor = version % 10;
  // min_size is the size of an element whose inner arrays are empty, so a corrupt count is refused
  // before resize allocates memory for it.
  bool ok = version / 10 == 1 && a.ReadInt(&count) && count >= 0 && a.CanRead(static_cast<uint64_t>(count), min_size);
  if (ok) out.resize(static_cast<size_t>(count));
  for (int i = 0; ok && i < count; ++i) ok = readOne(out[static_cast<size_t>(i)]);
  // Compiled in for element types with an m_face_uuid member. The ids stand in one block after all
  // the elements, 16 bytes apiece, not beside each face.
  if constexpr (requires(T t) { t.m_face_uuid; }) {
    if (ok && minor && *minor >= 1) {
      ok = a.CanRead(static_cast<uint64_t>(count), 16);
      for (int i = 0; ok && i < count; ++i) ok = a.ReadUuid(out[static_cast<size_t>(i)].m_face_uuid);
    }
  }
  return a.EndRead3dmChunk() && ok;
}

bool readVertex(ON_BinaryArchive& a, ON_BrepVertex& v) {
  return a.ReadInt(&v.m_vertex_index) && a.ReadPoint(v.point) && a.ReadArray(v.m_ei) && a.ReadDouble(&v.m_tolerance);
}

// Archives of version 2 store no edge domain: it is the proxy domain.
bool edgeHasDomain(int archive_3dm_version) { return archive_3dm_version >= 3; }

bool readEdge(ON_BinaryArchive& a, ON_BrepEdge& e) {
  const bool ok = a.ReadInt(&e.m_edge_index) && a.ReadInt(&e.m_c3i) && a.ReadInt(&e.m_bRev) &&
                  a.ReadInterval(e.m_proxy_domain) && a.ReadInt(2, e.m_vi) && a.ReadArray(e.m_ti) &&
                  a.ReadDouble(&e.m_tolerance);
  // Set first so that a version 2 edge has a domain too; from version 3 on the stored one
  // overwrites it.
  e.m_domain = e.m_proxy_domain;
  return ok && (!edgeHasDomain(a.Archive3dmVersion()) || a.ReadInterval(e.m_domain));
}

bool readTrim(ON_BinaryArchive& a, ON_BrepTrim& t) {
  return a.ReadInt(&t.m_trim_index) && a.ReadInt(&t.m_c2i) && a.ReadInterval(t.m_proxy_domain) && a.ReadInt(&t.m_ei) && a.ReadInt(2, t.m_vi) && a.ReadInt(&t.m_bRev3d) &&
         a.ReadInt(&t.m_type) && a.ReadInt(&t.m_iso) && a.ReadInt(&t.m_li) && a.ReadDouble(2, t.m_tolerance) &&
         a.ReadDouble(6, t.m_unparsed) &&
         a.ReadDouble(2, t.m_legacy_tolerance);
}

bool readLoop(ON_BinaryArchive& a, ON_BrepLoop& l) {
  return a.ReadInt(&l.m_loop_index) && a.ReadArray(l.m_ti) && a.ReadInt(&l.m_type) && a.ReadInt(&l.m_fi);
}

bool readFace(ON_BinaryArchive& a, ON_BrepFace& f) {
  return a.ReadInt(&f.m_face_index) && a.ReadArray(f.m_li) && a.ReadInt(&f.m_si) && a.ReadInt(&f.m_bRev) &&
         a.ReadInt(&f.m_face_material_channel);
}

bool validIndex(int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

}  // namespace

// Duplicates the curves and surfaces, which each B-rep owns and deletes, while unread geometry is
// shared. The kept record is left behind when the source's fingerprint is marked left_as_read. A
// new member has to be added here and in the assignment operator.
ON_Brep::ON_Brep(const ON_Brep& other)
    : ON_Geometry(other),
      m_C2(duplicateAll(other.m_C2)),
      m_C3(duplicateAll(other.m_C3)),
      m_S(duplicateAll(other.m_S)),
      m_unread_C2(other.m_unread_C2),
      m_unread_C3(other.m_unread_C3),
      m_unread_S(other.m_unread_S),
      m_V(other.m_V),
      m_E(other.m_E),
      m_T(other.m_T),
      m_L(other.m_L),
      m_F(other.m_F),
      m_bbox(other.m_bbox),
      m_stored_class_uuid(other.m_stored_class_uuid),
      m_trailer(other.m_trailer),
      m_trailer_read(other.m_trailer_read),
      m_kept(other.m_kept_fingerprint.left_as_read ? ON_KeptRecord() : other.m_kept),
      m_kept_fingerprint(other.m_kept_fingerprint.ForCopy()),
      m_minor_version(other.m_minor_version),
      m_face_minor_version(other.m_face_minor_version) {}

ON_Brep& ON_Brep::operator=(const ON_Brep& other) {
  if (this != &other) {
    // The copy is made before Destroy, so if duplicating throws, this object is still as it was.
    ON_Brep copy(other);
    Destroy();
    ON_Geometry::operator=(other);
    // After Destroy these arrays are empty, so the swap hands over the duplicates and leaves the
    // temporary with nothing to delete.
    std::swap(m_C2, copy.m_C2);
    std::swap(m_C3, copy.m_C3);
    std::swap(m_S, copy.m_S);
    m_unread_C2 = other.m_unread_C2;
    m_unread_C3 = other.m_unread_C3;
    m_unread_S = other.m_unread_S;
    m_V = other.m_V;
    m_E = other.m_E;
    m_T = other.m_T;
    m_L = other.m_L;
    m_F = other.m_F;
    m_bbox = other.m_bbox;
    m_stored_class_uuid = other.m_stored_class_uuid;
    m_trailer = other.m_trailer;
    m_trailer_read = other.m_trailer_read;
    m_kept = other.m_kept_fingerprint.left_as_read ? ON_KeptRecord() : other.m_kept;
    m_kept_fingerprint = other.m_kept_fingerprint.ForCopy();
    m_minor_version = other.m_minor_version;
    m_face_minor_version = other.m_face_minor_version;
  }
  return *this;
}

ON_Brep::~ON_Brep() { Destroy(); }

void ON_Brep::Destroy() {
  deleteAll(m_C2);
  deleteAll(m_C3);
  deleteAll(m_S);
  m_unread_C2.clear();
  m_unread_C3.clear();
  m_unread_S.clear();
  m_V.clear();
  m_E.clear();
  m_T.clear();
  m_L.clear();
  m_F.clear();
  m_trailer.clear();
  m_trailer_read = false;
  m_kept = ON_KeptRecord();
  m_kept_fingerprint = ON_KeptFingerprint();
}

bool ON_Brep::Read(ON_BinaryArchive& a) {
  Destroy();
  // Taken before the first field, so that the kept record covers the chunk's content from its
  // beginning.
  const uint64_t start = a.CurrentPosition();
  if (StoredInVersion2Layout()) {
    // At least 4 bytes must be left, which is the room of the record's CRC; fewer means the fields
    // ran into it.
    if (!ReadVersion2Layout(a) || a.BytesLeftInChunk() < 4 || !IsValid()) return false;
    if (m_kept.Keep(a, start)) TakeKeptFingerprint(a);
    return true;
  }
  int major = 0, minor = 0;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 3) return false;
  m_minor_version = minor;
  // The sizes are the smallest stored elements. An edge takes three ints, an interval, two vertex
  // indexes, an array count and a tolerance: 12 + 16 + 8 + 4 + 8 = 48, without the domain that
  // version 2 lacks. The && chain stops at the first array that fails.
  bool ok = readGeometryArray(a, m_C2, m_unread_C2) && readGeometryArray(a, m_C3, m_unread_C3) &&
            readGeometryArray(a, m_S, m_unread_S) &&
            readTopologyArray(a, m_V, 4 + 24 + 4 + 8, [&](ON_BrepVertex& v) { return readVertex(a, v); }) &&
            readTopologyArray(a, m_E, 48, [&](ON_BrepEdge& e) { return readEdge(a, e); }) &&
            readTopologyArray(a, m_T, 132, [&](ON_BrepTrim& t) { return readTrim(a, t); }) &&
            readTopologyArray(a, m_L, 16, [&](ON_BrepLoop& l) { return readLoop(a, l); }) &&
            readTopologyArray(a, m_F, 20, [&](ON_BrepFace& f) { return readFace(a, f); }, &m_face_minor_version) &&
            a.ReadBoundingBox(m_bbox);
  // What follows is kept as it stands: nested chunks and loose bytes up to
  // the record's CRC.
  while (ok && a.BytesLeftInChunk() > 4) {
    Trailer t;
    unsigned type = 0;
    int64_t value = 0;
    // A nested chunk needs room for its typecode and length, with the CRC still behind it. With
    // 4-byte lengths that is 12 bytes, so 8 remaining bytes are taken as 4 loose ones and the CRC.
    // The value is checked before ReadRawChunk relies on it as a length.
    if (a.BytesLeftInChunk() >= 4 + a.SizeofChunkLength() + 4 && a.PeekAt3dmChunkType(&type, &value) &&
        type == ON_Tcode::ANONYMOUS_CHUNK && value >= 4 && static_cast<uint64_t>(value) <= a.BytesLeftInChunk() - 4) {
      ok = a.ReadRawChunk(&t.type, t.bytes);
    } else {
      // Takes everything but the CRC, which also ends the loop. WriteFields tells the two kinds of
      // entry apart by the type, where zero means loose bytes.
      t.bytes.resize(static_cast<size_t>(a.BytesLeftInChunk() - 4));
      ok = a.ReadByte(t.bytes.size(), t.bytes.data());
    }
    m_trailer.push_back(std::move(t));
  }
  // Tells a record read with an empty trailer from a B-rep that was not read in this layout; the
  // latter gets empty mesh lists in WriteFields.
  m_trailer_read = true;
  if (!ok || !IsValid()) return false;
  if (m_kept.Keep(a, start)) TakeKeptFingerprint(a);
  return true;
}

// Goes through WriteFields and not Write, since Write asks WritesAsRead, which asks for this
// fingerprint, and the calls would not end. Output of WriteFields must depend on the fields and
// the archive version alone.
uint64_t ON_Brep::FieldsFingerprint(int archive_3dm_version) const {
  return ON_WrittenFingerprint(archive_3dm_version, [this](ON_BinaryArchive& out) { return WriteFields(out); });
}

void ON_Brep::TakeKeptFingerprint(const ON_BinaryArchive& a) {
  // Uses the version of the kept record, as WritesAsRead does. Another version could add or drop
  // the edge domains and make an unchanged B-rep look changed.
  m_kept_fingerprint.Take(a, [this] { return FieldsFingerprint(m_kept.archive_3dm_version); });
}

bool ON_Brep::WritesAsRead(const ON_BinaryArchive& a) const {
  // Today's layout stores edge domains from version 3 on: a record kept from
  // a version 2 archive lacks them, one kept from a later archive has them,
  // and readers reject the whole archive where that does not match.  The
  // version 2 class layouts are taken by every archive before version 50.
  if (!StoredInVersion2Layout() && edgeHasDomain(m_kept.archive_3dm_version) != edgeHasDomain(a.Archive3dmVersion()))
    return false;
  // A stored box that is not valid is replaced by the computed one.
  if (!StoredInVersion2Layout() && !m_bbox.IsValid()) return false;
  // The record's fitness for the target archive comes first, so the fields are not written out for
  // a fingerprint when the record could not be used anyway.
  return m_kept.Usable(a) &&
         m_kept_fingerprint.Holds([this] { return FieldsFingerprint(m_kept.archive_3dm_version); });
}

bool ON_Brep::Write(ON_BinaryArchive& a) const {
  // Unchanged since it was read: the record as stored, so that layouts and
  // values this class does not interpret survive.
  return WritesAsRead(a) ? a.WriteChunkRemainderVerbatim(m_kept.bytes) : WriteFields(a);
}

bool ON_Brep::WriteFields(ON_BinaryArchive& a) const {
  // The minor version that was read is written again, because the trailer that belongs to it may
  // follow unchanged.
  bool ok = a.Write3dmChunkVersion(3, m_minor_version) && writeGeometryArray(a, m_C2, m_unread_C2) &&
            writeGeometryArray(a, m_C3, m_unread_C3) && writeGeometryArray(a, m_S, m_unread_S);
  ok = ok && inAnonymousChunk(a, 10, [&] {
         bool w = a.WriteInt(static_cast<int>(m_V.size()));
         for (const ON_BrepVertex& v : m_V)
           w = w && a.WriteInt(v.m_vertex_index) && a.WritePoint(v.point) && a.WriteArray(v.m_ei) &&
               a.WriteDouble(v.m_tolerance);
         return w;
       });
  // The domain depends on the version of the archive being written, not the one read: a B-rep from
  // version 2 going into version 4 gains a domain equal to its proxy domain, unless it was changed
  // since.
  ok = ok && inAnonymousChunk(a, 10, [&] {
         bool w = a.WriteInt(static_cast<int>(m_E.size()));
         for (const ON_BrepEdge& e : m_E)
           w = w && a.WriteInt(e.m_edge_index) && a.WriteInt(e.m_c3i) && a.WriteInt(e.m_bRev) &&
               a.WriteInterval(e.m_proxy_domain) && a.WriteInt(2, e.m_vi) && a.WriteArray(e.m_ti) &&
               a.WriteDouble(e.m_tolerance) && (!edgeHasDomain(a.Archive3dmVersion()) || a.WriteInterval(e.m_domain));
         return w;
       });
  ok = ok && inAnonymousChunk(a, 10, [&] {
         bool w = a.WriteInt(static_cast<int>(m_T.size()));
         for (const ON_BrepTrim& t : m_T)
           w = w && a.WriteInt(t.m_trim_index) && a.WriteInt(t.m_c2i) && a.WriteInterval(t.m_proxy_domain) &&
               a.WriteInt(t.m_ei) && a.WriteInt(2, t.m_vi) && a.WriteInt(t.m_bRev3d) && a.WriteInt(t.m_type) &&
               a.WriteInt(t.m_iso) && a.WriteInt(t.m_li) && a.WriteDouble(2, t.m_tolerance) &&
               a.WriteDouble(6, t.m_unparsed) && a.WriteDouble(2, t.m_legacy_tolerance);
         return w;
       });
  ok = ok && inAnonymousChunk(a, 10, [&] {
         bool w = a.WriteInt(static_cast<int>(m_L.size()));
         for (const ON_BrepLoop& l : m_L)
           w = w && a.WriteInt(l.m_loop_index) && a.WriteArray(l.m_ti) && a.WriteInt(l.m_type) && a.WriteInt(l.m_fi);
         return w;
       });
  // With minor version 1 the chunk says 11, from which readTopologyArray takes major 1 and minor 1
  // and expects the ids after the faces. The number and the id block below must agree.
  ok = ok && inAnonymousChunk(a, 10 + m_face_minor_version, [&] {
         bool w = a.WriteInt(static_cast<int>(m_F.size()));
         for (const ON_BrepFace& f : m_F)
           w = w && a.WriteInt(f.m_face_index) && a.WriteArray(f.m_li) && a.WriteInt(f.m_si) && a.WriteInt(f.m_bRev) &&
               a.WriteInt(f.m_face_material_channel);
         if (m_face_minor_version >= 1)
           for (const ON_BrepFace& f : m_F) w = w && a.WriteUuid(f.m_face_uuid);
         return w;
       });
  // An invalid stored box is replaced by one computed from the geometry.
  ok = ok && a.WriteBoundingBox(m_bbox.IsValid() ? m_bbox : BoundingBox());
  // Kept records may hold nested chunks, which fit only archives of the
  // chunk layout they came from; elsewhere the meshes (display caches) are
  // left out.
  const bool keptFits = m_trailer_read && (m_kept.archive_3dm_version >= 50) == (a.Archive3dmVersion() >= 50);
  if (keptFits)
    for (const Trailer& t : m_trailer)
      ok = ok && (t.type ? a.WriteRawChunk(t.type, t.bytes) : a.WriteByte(t.bytes.size(), t.bytes.data()));
  else {
    // Two mesh lists (render and analysis) of one byte per face, 0 for a
    // face without a mesh, then a zero.
    const std::vector<unsigned char> none(m_F.size(), 0);
    // For three faces both chunks hold three zero bytes. The zero int after them is too short for
    // a chunk, so Read takes it back as loose bytes.
    for (int i = 0; i < 2; ++i)
      ok = ok && a.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, 0) && a.WriteByte(none.size(), none.data()) &&
           a.EndWrite3dmChunk();
    ok = ok && a.WriteInt(0);
  }
  return ok;
}

bool ON_Brep::Scale(double s) {
  // Geometry of classes not read cannot follow: refused, nothing changed.
  if (!m_unread_C2.empty() || !m_unread_C3.empty() || !m_unread_S.empty()) return false;
  // A failure does not stop the loops, so after a false result from here on the other parts have
  // been scaled all the same. The 2D curves stay as they are, being in the parameter planes. The
  // kept record is not cleared; Write notices changed fields through the fingerprint.
  bool ok = true;
  for (ON_Curve* c : m_C3) ok = (!c || c->Scale(s)) && ok;
  for (ON_Surface* f : m_S) ok = (!f || f->Scale(s)) && ok;
  // Vertex and edge tolerances are lengths in space and follow; trim
  // tolerances are in the unchanged parameter planes.
  auto scaled = [s](double tolerance) { return tolerance == ON_UNSET_VALUE ? tolerance : tolerance * std::abs(s); };
  for (ON_BrepVertex& v : m_V) {
    v.point = ON_3dPoint{v.point.x * s, v.point.y * s, v.point.z * s};
    v.m_tolerance = scaled(v.m_tolerance);
  }
  for (ON_BrepEdge& e : m_E) e.m_tolerance = scaled(e.m_tolerance);
  if (m_bbox.IsValid()) {
    m_bbox.m_min = ON_3dPoint{m_bbox.m_min.x * s, m_bbox.m_min.y * s, m_bbox.m_min.z * s};
    m_bbox.m_max = ON_3dPoint{m_bbox.m_max.x * s, m_bbox.m_max.y * s, m_bbox.m_max.z * s};
  }
  return ok;
}

// Checks indexes and links, not geometry, so an empty B-rep passes. Stored indexes must equal
// positions first, because the link checks below compare against them.
bool ON_Brep::IsValid() const {
  for (size_t i = 0; i < m_V.size(); ++i)
    if (m_V[i].m_vertex_index != static_cast<int>(i)) return false;
  for (size_t i = 0; i < m_E.size(); ++i)
    if (m_E[i].m_edge_index != static_cast<int>(i)) return false;
  for (size_t i = 0; i < m_T.size(); ++i)
    if (m_T[i].m_trim_index != static_cast<int>(i)) return false;
  for (size_t i = 0; i < m_L.size(); ++i)
    if (m_L[i].m_loop_index != static_cast<int>(i)) return false;
  for (size_t i = 0; i < m_F.size(); ++i)
    if (m_F[i].m_face_index != static_cast<int>(i)) return false;
  for (size_t i = 0; i < m_V.size(); ++i)
    for (int ei : m_V[i].m_ei)
      if (!validIndex(ei, m_E.size())) return false;
  // The curve index has to be in range, but the entry itself may be null, as it is for unread
  // curves. Trims listed by an edge must name that edge in return.
  for (const ON_BrepEdge& e : m_E) {
    if (!validIndex(e.m_c3i, m_C3.size()) || !validIndex(e.m_vi[0], m_V.size()) || !validIndex(e.m_vi[1], m_V.size()))
      return false;
    for (int ti : e.m_ti)
      if (!validIndex(ti, m_T.size()) || m_T[static_cast<size_t>(ti)].m_ei != e.m_edge_index) return false;
  }
  for (const ON_BrepTrim& t : m_T) {
    if (!validIndex(t.m_c2i, m_C2.size()) || !validIndex(t.m_li, m_L.size())) return false;
    // A singular trim has no edge and must say -1; every other type needs an edge that exists.
    if (t.m_type == ON_BrepTrim::singular ? t.m_ei != -1 : !validIndex(t.m_ei, m_E.size())) return false;
    if (!validIndex(t.m_vi[0], m_V.size()) || !validIndex(t.m_vi[1], m_V.size())) return false;
  }
  // The range test stands before the lookup in the same condition, so a bad trim index is not used
  // on m_T.
  for (const ON_BrepLoop& l : m_L) {
    if (!validIndex(l.m_fi, m_F.size())) return false;
    for (int ti : l.m_ti)
      if (!validIndex(ti, m_T.size()) || m_T[static_cast<size_t>(ti)].m_li != l.m_loop_index) return false;
  }
  // Links run both ways here as well: a loop listed by a face has to name that face as its own.
  for (const ON_BrepFace& f : m_F) {
    if (!validIndex(f.m_si, m_S.size())) return false;
    for (int li : f.m_li)
      if (!validIndex(li, m_L.size()) || m_L[static_cast<size_t>(li)].m_fi != f.m_face_index) return false;
  }
  return true;
}
