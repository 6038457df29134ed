#include "platform/opennurbs/ON_Extrusion.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_KeptFields.h"
#include "platform/opennurbs/ON_Tcodes.h"

ON_OBJECT_IMPLEMENT(ON_Extrusion, ON_Surface, "36F53175-72B8-4d47-BF1F-B4E6FC24F4B9")

ON_Extrusion::ON_Extrusion(const ON_Extrusion& other)
    : ON_Surface(other),
      m_profile(other.m_profile ? static_cast<ON_Curve*>(other.m_profile->DuplicateObject()) : nullptr),
      m_path_from(other.m_path_from),
      m_path_to(other.m_path_to),
      m_t(other.m_t),
      m_up(other.m_up),
      m_bHaveN{other.m_bHaveN[0], other.m_bHaveN[1]},
      m_N{other.m_N[0], other.m_N[1]},
      m_path_domain(other.m_path_domain),
      m_bTransposed(other.m_bTransposed),
      m_profile_count(other.m_profile_count),
      m_bCap{other.m_bCap[0], other.m_bCap[1]},
      m_minor_version(other.m_minor_version),
      m_later(other.m_later),
      m_kept(other.m_kept_fingerprint.left_as_read ? ON_KeptRecord() : other.m_kept),
      m_kept_fingerprint(other.m_kept_fingerprint.ForCopy()) {}

ON_Extrusion& ON_Extrusion::operator=(const ON_Extrusion& other) {
  if (this != &other) {
    ON_Extrusion copy(other);
    ON_Surface::operator=(other);
    m_profile = std::move(copy.m_profile);
    m_path_from = other.m_path_from;
    m_path_to = other.m_path_to;
    m_t = other.m_t;
    m_up = other.m_up;
    for (int i = 0; i < 2; ++i) {
      m_bHaveN[i] = other.m_bHaveN[i];
      m_N[i] = other.m_N[i];
      m_bCap[i] = other.m_bCap[i];
    }
    m_path_domain = other.m_path_domain;
    m_bTransposed = other.m_bTransposed;
    m_profile_count = other.m_profile_count;
    m_minor_version = other.m_minor_version;
    m_later = other.m_later;
    m_kept = other.m_kept_fingerprint.left_as_read ? ON_KeptRecord() : other.m_kept;
    m_kept_fingerprint = other.m_kept_fingerprint.ForCopy();
  }
  return *this;
}

// The record is one anonymous chunk that starts with its version as two
// ints: the profile object, the path and its frame, then per minor version
// the profile count (1) and the caps (2).
bool ON_Extrusion::Read(ON_BinaryArchive& a) {
  *this = ON_Extrusion();
  const uint64_t start = a.CurrentPosition();
  unsigned type = 0;
  int64_t value = 0;
  if (!a.PeekAt3dmChunkType(&type, &value) || type != ON_Tcode::ANONYMOUS_CHUNK || !a.BeginRead3dmChunk(&type, &value))
    return false;
  int major = 0;
  bool ok = a.ReadInt(&major) && a.ReadInt(&m_minor_version) && major == 1 && m_minor_version >= 0;
  ON_Object* o = nullptr;
  ok = ok && a.ReadObject(&o) == 1;
  m_profile.reset(ok ? dynamic_cast<ON_Curve*>(o) : nullptr);
  if (!m_profile) delete o;
  unsigned char flags[2] = {0, 0};
  ok = ok && m_profile && a.ReadPoint(m_path_from) && a.ReadPoint(m_path_to) && a.ReadInterval(m_t) &&
       a.ReadVector(m_up) && a.ReadChar(2, flags) && a.ReadVector(m_N[0]) && a.ReadVector(m_N[1]) &&
       a.ReadInterval(m_path_domain) && a.ReadBool(&m_bTransposed);
  m_bHaveN[0] = flags[0] != 0;
  m_bHaveN[1] = flags[1] != 0;
  m_profile_count = 1;
  if (ok && m_minor_version >= 1) ok = a.ReadInt(&m_profile_count);
  if (ok && m_minor_version >= 2) {
    ok = a.ReadChar(2, flags);
    m_bCap[0] = flags[0] != 0;
    m_bCap[1] = flags[1] != 0;
  }
  if (ok && a.BytesLeftInChunk() > 4) {
    m_later.resize(static_cast<size_t>(a.BytesLeftInChunk() - 4));
    ok = a.ReadByte(m_later.size(), m_later.data());
  }
  ok = a.EndRead3dmChunk() && ok;
  // Several profiles are the segments of one polycurve.
  const ON_PolyCurve* poly = ON_PolyCurve::Cast(m_profile.get());
  ok = ok && m_profile_count >= 1 && (m_profile_count == 1 || (poly && poly->Count() == m_profile_count));
  ON_Plane frame;
  if (!ok || !GetProfilePlane(frame) || a.BytesLeftInChunk() != 4) return false;
  if (m_kept.Keep(a, start))
    m_kept_fingerprint.Take(a, [this] { return FieldsFingerprint(m_kept.archive_3dm_version); });
  return true;
}

uint64_t ON_Extrusion::FieldsFingerprint(int archive_3dm_version) const {
  return ON_WrittenFingerprint(archive_3dm_version, [this](ON_BinaryArchive& out) { return WriteFields(out); });
}

bool ON_Extrusion::Write(ON_BinaryArchive& a) const {
  if (m_kept.Usable(a) && m_kept_fingerprint.Holds([this] { return FieldsFingerprint(m_kept.archive_3dm_version); }))
    return a.WriteChunkRemainderVerbatim(m_kept.bytes);
  return WriteFields(a);
}

bool ON_Extrusion::WriteFields(ON_BinaryArchive& a) const {
  if (!m_profile || !a.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, int64_t(0))) return false;
  const unsigned char ends[2] = {static_cast<unsigned char>(m_bHaveN[0]), static_cast<unsigned char>(m_bHaveN[1])};
  const unsigned char caps[2] = {static_cast<unsigned char>(m_bCap[0]), static_cast<unsigned char>(m_bCap[1])};
  bool ok = a.WriteInt(1) && a.WriteInt(m_minor_version) && a.WriteObject(*m_profile) && a.WritePoint(m_path_from) &&
            a.WritePoint(m_path_to) && a.WriteInterval(m_t) && a.WriteVector(m_up) && a.WriteChar(2, ends) &&
            a.WriteVector(m_N[0]) && a.WriteVector(m_N[1]) && a.WriteInterval(m_path_domain) &&
            a.WriteBool(m_bTransposed);
  if (m_minor_version >= 1) ok = ok && a.WriteInt(m_profile_count);
  if (m_minor_version >= 2) ok = ok && a.WriteChar(2, caps);
  ok = ok && a.WriteByte(m_later.size(), m_later.data());
  return a.EndWrite3dmChunk() && ok;
}

bool ON_Extrusion::Scale(double s) {
  m_path_from = s * m_path_from;
  m_path_to = s * m_path_to;
  m_path_domain = ON_Interval(s * m_path_domain[0], s * m_path_domain[1]);
  return m_profile && m_profile->Scale(s);
}

ON_Interval ON_Extrusion::Domain(int dir) const {
  if (dir != 0 && dir != 1) return ON_Interval();
  const bool profile = (dir == 0) != m_bTransposed;
  return profile ? (m_profile ? m_profile->Domain() : ON_Interval()) : m_path_domain;
}

bool ON_Extrusion::GetProfilePlane(ON_Plane& plane) const {
  ON_3dVector z = m_path_to - m_path_from;
  ON_3dVector y = m_up - ON_DotProduct(m_up, z) / std::max(ON_DotProduct(z, z), 1e-300) * z;
  if (!z.Unitize() || !y.Unitize()) return false;
  const ON_3dPoint origin = m_path_from + m_t[0] * (m_path_to - m_path_from);
  return plane.CreateFromFrame(origin, ON_CrossProduct(y, z), y);
}

const ON_Curve* ON_Extrusion::Profile(int i) const {
  if (i < 0 || i >= m_profile_count) return nullptr;
  if (m_profile_count == 1) return m_profile.get();
  const ON_PolyCurve* poly = ON_PolyCurve::Cast(m_profile.get());
  return poly ? poly->SegmentCurve(i) : nullptr;
}

