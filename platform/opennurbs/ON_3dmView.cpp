/*
 * Checks and stores viewport settings, and reads and writes viewports, construction planes and
 * whole views. A view is a run of chunks: ReadFields passes the viewport and plane chunks to their
 * own Read methods, takes simple settings from chunk headers and keeps other types as raw records.
 * ON_3dmView::Read then goes over the same bytes again and stores them with a copy of the parsed
 * view. Write sends the stored bytes while the fields are unchanged and the chunk layout agrees,
 * and otherwise writes the chunks from the fields.
 */
#include "platform/opennurbs/ON_3dmView.h"

#include <cmath>

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Tcodes.h"

namespace {
bool finite(const ON_3dVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

bool ON_Viewport::SetProjection(projection p) {
  // Callers cannot choose the unknown projection here, though Read sets it for a stored value
  // other than 1 or 2.
  if (p != projection::parallel && p != projection::perspective) return false;
  m_projection = p;
  return true;
}

bool ON_Viewport::SetCameraLocation(const ON_3dPoint& p) {
  if (!p.IsValid()) return false;
  m_camLoc = p;
  return true;
}

bool ON_Viewport::SetCameraDirection(const ON_3dVector& v) {
  // The negated comparison also turns down a length that is not a number. A zero vector is refused
  // because it gives no direction for cameraFrame to scale to unit length.
  if (!finite(v) || !(v.Length() > 0)) return false;
  m_camDir = v;
  return true;
}

bool ON_Viewport::SetCameraUp(const ON_3dVector& v) {
  if (!finite(v) || !(v.Length() > 0)) return false;
  m_camUp = v;
  return true;
}

bool ON_Viewport::SetFrustum(double left, double right, double bottom, double top, double near_dist,
                             double far_dist) {
  // The tests are negated so that a NaN fails them too. Nothing is stored before they pass, so a
  // refused call leaves the old frustum and its valid flag alone.
  if (!(left < right) || !(bottom < top) || !(near_dist > 0) || !(near_dist < far_dist) || !std::isfinite(far_dist))
    return false;
  const double f[6] = {left, right, bottom, top, near_dist, far_dist};
  std::copy(f, f + 6, m_frus);
  m_bValidFrustum = true;
  return true;
}

bool ON_Viewport::GetFrustum(double* left, double* right, double* bottom, double* top, double* near_dist,
                             double* far_dist) const {
  double* out[6] = {left, right, bottom, top, near_dist, far_dist};
  // A null pointer skips its value. The others are filled in even when the result is false.
  for (int i = 0; i < 6; ++i)
    if (out[i]) *out[i] = m_frus[i];
  return m_bValidFrustum;
}

bool ON_Viewport::SetScreenPort(int left, int right, int bottom, int top, int near_z, int far_z) {
  // Only equal edges are refused, so a port counted downwards, such as bottom 480 and top 0, is
  // accepted.
  if (left == right || bottom == top) return false;
  const int p[6] = {left, right, bottom, top, near_z, far_z};
  std::copy(p, p + 6, m_port);
  m_bValidPort = true;
  return true;
}

// The camera's frame (X, Y, Z) is stored after the camera; it follows from
// the direction and up vector.
static void cameraFrame(const ON_Viewport& vp, ON_3dVector frame[3]) {
  // Z points against the view direction, and Y is the up vector without its part along Z.
  // Direction (0, 0, -1) with up (0, 5, 0) gives Z (0, 0, 1), Y (0, 1, 0) and X, the cross product
  // of Y and Z, (1, 0, 0).
  ON_3dVector z = -1.0 * vp.m_camDir;
  z.Unitize();
  ON_3dVector y = vp.m_camUp - ON_DotProduct(vp.m_camUp, z) * z;
  y.Unitize();
  frame[0] = ON_CrossProduct(y, z);
  frame[1] = y;
  frame[2] = z;
}

bool ON_Viewport::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0, valid[3], proj = 0;
  // The stored frame is read only to get past it, since Write computes it again from the direction
  // and up vector.
  ON_3dVector frame[3];
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 1 || !a.ReadInt(3, valid) || !a.ReadInt(&proj) ||
      !a.ReadPoint(m_camLoc) || !a.ReadVector(m_camDir) || !a.ReadVector(m_camUp) || !a.ReadVector(frame[0]) ||
      !a.ReadVector(frame[1]) || !a.ReadVector(frame[2]) || !a.ReadDouble(6, m_frus) || !a.ReadInt(6, m_port))
    return false;
  m_bValidCamera = valid[0] != 0;
  m_bValidFrustum = valid[1] != 0;
  m_bValidPort = valid[2] != 0;
  m_projection = proj == 2 ? projection::perspective : proj == 1 ? projection::parallel : projection::unknown;
  return minor < 1 || a.ReadUuid(m_viewport_id);
}

bool ON_Viewport::Write(ON_BinaryArchive& a) const {
  ON_3dVector frame[3];
  cameraFrame(*this, frame);
  const int valid[3] = {m_bValidCamera ? 1 : 0, m_bValidFrustum ? 1 : 0, m_bValidPort ? 1 : 0};
  return a.Write3dmChunkVersion(1, 1) && a.WriteInt(3, valid) && a.WriteInt(static_cast<int>(m_projection)) &&
         a.WritePoint(m_camLoc) && a.WriteVector(m_camDir) && a.WriteVector(m_camUp) && a.WriteVector(frame[0]) &&
         a.WriteVector(frame[1]) && a.WriteVector(frame[2]) && a.WriteDouble(6, m_frus) && a.WriteInt(6, m_port) &&
         a.WriteUuid(m_viewport_id);
}

bool ON_3dmConstructionPlane::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 1 || !a.ReadPlane(m_plane) ||
      !a.ReadDouble(&m_grid_spacing) || !a.ReadDouble(&m_snap_spacing) || !a.ReadInt(&m_grid_line_count) ||
      !a.ReadInt(&m_grid_thick_frequency) || !a.ReadString(m_name))
    return false;
  // The flag is present from minor version 1; with minor 0 the member keeps its value and the read
  // succeeds.
  return minor < 1 || a.ReadBool(&m_bDepthBuffer);
}

bool ON_3dmConstructionPlane::Write(ON_BinaryArchive& a) const {
  return a.Write3dmChunkVersion(1, 1) && a.WritePlane(m_plane) && a.WriteDouble(m_grid_spacing) &&
         a.WriteDouble(m_snap_spacing) && a.WriteInt(m_grid_line_count) && a.WriteInt(m_grid_thick_frequency) &&
         a.WriteString(m_name) && a.WriteBool(m_bDepthBuffer);
}

// A field that Write puts out has to be compared here, or a change to it would be lost when the
// stored bytes are sent instead.
bool ON_3dmView::SameFields(const ON_3dmView& o) const {
  return m_name == o.m_name && m_vp == o.m_vp && m_cplane == o.m_cplane && m_target == o.m_target && m_position == o.m_position &&
         m_display_mode == o.m_display_mode && m_bShowConstructionGrid == o.m_bShowConstructionGrid &&
         m_bShowConstructionAxes == o.m_bShowConstructionAxes && m_bShowWorldAxes == o.m_bShowWorldAxes;
}

bool ON_3dmView::Read(ON_BinaryArchive& a) {
  *this = ON_3dmView();
  m_kept_3dm_version = a.Archive3dmVersion();
  const uint64_t start = a.CurrentPosition();
  if (!ReadFields(a)) return false;
  std::vector<unsigned char> verbatim;
  // If this second pass fails, the view is still usable: m_as_read stays empty and Write builds
  // the chunks from the fields.
  if (a.SeekFromStart(start) && a.ReadChunkRemainderVerbatim(verbatim)) {
    m_as_read = std::make_shared<const ON_3dmView>(*this);
    m_verbatim = std::move(verbatim);
  }
  return true;
}

bool ON_3dmView::ReadFields(ON_BinaryArchive& a) {
  // The last four bytes are the chunk's CRC, so no record can start there. An end mark stops the
  // loop earlier and is only peeked at, not consumed.
  while (a.BytesLeftInChunk() > 4) {
    unsigned t = 0;
    int64_t v = 0;
    if (!a.PeekAt3dmChunkType(&t, &v) || t == ON_Tcode::ENDOFTABLE) break;
    bool parsed = true;
    switch (t) {
      case ON_Tcode::VIEW_VIEWPORT:
      case ON_Tcode::VIEW_CPLANE:
      case ON_Tcode::VIEW_TARGET:
      case ON_Tcode::VIEW_NAME:
      case ON_Tcode::VIEW_POSITION: {
        if (!a.BeginRead3dmChunk(&t, &v)) return false;
        bool ok = true;
        if (t == ON_Tcode::VIEW_VIEWPORT) ok = m_vp.Read(a);
        else if (t == ON_Tcode::VIEW_CPLANE) ok = m_cplane.Read(a);
        else if (t == ON_Tcode::VIEW_TARGET) ok = a.ReadPoint(m_target);
        else if (t == ON_Tcode::VIEW_NAME) ok = a.ReadString(m_name);
        else {
          int major = 0, minor = 0, maximized = 0;
          ok = a.Read3dmChunkVersion(&major, &minor) && a.ReadInt(&maximized) &&
               a.ReadDouble(&m_position.m_wnd_left) && a.ReadDouble(&m_position.m_wnd_right) &&
               a.ReadDouble(&m_position.m_wnd_top) && a.ReadDouble(&m_position.m_wnd_bottom);
          m_position.m_bMaximized = maximized != 0;
        }
        // The chunk is closed before ok is tested, so the archive gets to leave it even when its
        // content could not be read.
        if (!a.EndRead3dmChunk() || !ok) return false;
        break;
      }
      case ON_Tcode::VIEW_DISPLAYMODE:
      case ON_Tcode::VIEW_SHOWCONGRID:
      case ON_Tcode::VIEW_SHOWCONAXES:
      case ON_Tcode::VIEW_SHOWWORLDAXES:
        // These chunks carry their value in the header, returned in v, so nothing is read between
        // opening and closing them.
        if (!a.BeginRead3dmChunk(&t, &v) || !a.EndRead3dmChunk()) return false;
        if (t == ON_Tcode::VIEW_DISPLAYMODE) m_display_mode = static_cast<int>(v);
        else if (t == ON_Tcode::VIEW_SHOWCONGRID) m_bShowConstructionGrid = v != 0;
        else if (t == ON_Tcode::VIEW_SHOWCONAXES) m_bShowConstructionAxes = v != 0;
        else m_bShowWorldAxes = v != 0;
        break;
      default: parsed = false;
    }
    if (!parsed) {
      ON_3dmRawRecord r;
      if (!a.ReadRawChunk(&r.typecode, r.body)) return false;
      m_kept.push_back(std::move(r));
    }
  }
  return true;
}

bool ON_3dmView::Write(ON_BinaryArchive& a) const {
  if (m_as_read && SameFields(*m_as_read) && (m_kept_3dm_version >= 50) == (a.Archive3dmVersion() >= 50))
    return a.WriteChunkRemainderVerbatim(m_verbatim);
  bool ok = a.BeginWrite3dmChunk(ON_Tcode::VIEW_CPLANE, int64_t(0)) && m_cplane.Write(a) && a.EndWrite3dmChunk();
  ok = ok && a.BeginWrite3dmChunk(ON_Tcode::VIEW_VIEWPORT, int64_t(0)) && m_vp.Write(a) && a.EndWrite3dmChunk();
  ok = ok && a.BeginWrite3dmChunk(ON_Tcode::VIEW_TARGET, int64_t(0)) && a.WritePoint(m_target) && a.EndWrite3dmChunk();
  // The value sits in the chunk header, so this call completes the record and no EndWrite3dmChunk
  // follows. The three show flags below work the same way.
  ok = ok && a.BeginWrite3dmChunk(ON_Tcode::VIEW_DISPLAYMODE, int64_t(m_display_mode));
  ok = ok && a.BeginWrite3dmChunk(ON_Tcode::VIEW_POSITION, int64_t(0)) && a.Write3dmChunkVersion(1, 0) &&
       a.WriteInt(m_position.m_bMaximized ? 1 : 0) && a.WriteDouble(m_position.m_wnd_left) &&
       a.WriteDouble(m_position.m_wnd_right) && a.WriteDouble(m_position.m_wnd_top) &&
       a.WriteDouble(m_position.m_wnd_bottom) && a.EndWrite3dmChunk();
  ok = ok && a.BeginWrite3dmChunk(ON_Tcode::VIEW_SHOWCONGRID, int64_t(m_bShowConstructionGrid ? 1 : 0)) &&
       a.BeginWrite3dmChunk(ON_Tcode::VIEW_SHOWCONAXES, int64_t(m_bShowConstructionAxes ? 1 : 0)) &&
       a.BeginWrite3dmChunk(ON_Tcode::VIEW_SHOWWORLDAXES, int64_t(m_bShowWorldAxes ? 1 : 0));
  ok = ok && a.BeginWrite3dmChunk(ON_Tcode::VIEW_NAME, int64_t(0)) && a.WriteString(m_name) && a.EndWrite3dmChunk();
  // Raw bodies may hold nested chunks whose lengths use the layout they were read in. Across the
  // version 50 boundary they are left out, while the parsed fields are still written.
  if (ok && (m_kept_3dm_version >= 50) == (a.Archive3dmVersion() >= 50))
    for (const auto& r : m_kept) ok = ok && a.WriteRawChunk(r.typecode, r.body);
  return ok && a.BeginWrite3dmChunk(ON_Tcode::ENDOFTABLE, int64_t(0));
}
