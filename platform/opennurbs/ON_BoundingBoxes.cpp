// Boxes of the geometry classes, computed from their geometry.  Curves and
// surfaces use their control points, which hold the shape.
#include <cmath>

#include "platform/opennurbs/ON_Annotation2.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Extrusion.h"
#include "platform/opennurbs/ON_Geometry.h"

namespace {

// Adds the Euclidean control points of a control net stored as
// dim (+1 when rational) doubles per point; a zero weight fails.
bool addControlPoints(ON_BoundingBox& box, int dim, bool rational, const std::vector<double>& cv) {
  const size_t size = static_cast<size_t>(dim) + (rational ? 1 : 0);
  if (dim < 1 || cv.size() % size != 0) return false;
  for (size_t i = 0; i < cv.size(); i += size) {
    const double w = rational ? cv[i + static_cast<size_t>(dim)] : 1.0;
    if (w == 0 || !std::isfinite(w)) return false;
    ON_3dPoint p;
    for (int k = 0; k < std::min(dim, 3); ++k) p[k] = cv[i + static_cast<size_t>(k)] / w;
    if (!p.IsValid()) return false;
    box.Set(p);
  }
  return true;
}

// Hands a computed box out, united with the caller's when asked.
bool finish(const ON_BoundingBox& computed, ON_BoundingBox& box, bool grow) {
  if (!computed.IsValid()) return false;
  if (grow && box.IsValid())
    box.Union(computed);
  else
    box = computed;
  return true;
}

}  // namespace

ON_BoundingBox ON_Geometry::BoundingBox() const {
  ON_BoundingBox box;
  GetBBox(box);
  return box;
}

bool ON_Point::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_BoundingBox b;
  b.Set(point);
  return finish(b, box, grow);
}

bool ON_NurbsCurve::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_BoundingBox b;
  return IsValid() && addControlPoints(b, m_dim, m_is_rat, m_cv) && finish(b, box, grow);
}

bool ON_LineCurve::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_BoundingBox b;
  b.Set(m_from);
  b.Set(m_to);
  return m_from.IsValid() && m_to.IsValid() && finish(b, box, grow);
}

bool ON_PolylineCurve::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_BoundingBox b;
  for (const ON_3dPoint& p : m_pline)
    if (!p.IsValid()) return false;
  for (const ON_3dPoint& p : m_pline) b.Set(p);
  return finish(b, box, grow);
}

bool ON_ArcCurve::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_NurbsCurve n;
  return GetNurbForm(n) && n.GetBBox(box, grow);
}

bool ON_PolyCurve::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_BoundingBox b;
  for (const auto& s : m_segment)
    if (!s->GetBBox(b, true)) return false;
  return finish(b, box, grow);
}

bool ON_NurbsSurface::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_BoundingBox b;
  return IsValid() && addControlPoints(b, m_dim, m_is_rat, m_cv) && finish(b, box, grow);
}

bool ON_PlaneSurface::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_BoundingBox b;
  for (double x : {m_extents[0][0], m_extents[0][1]})
    for (double y : {m_extents[1][0], m_extents[1][1]}) b.Set(m_plane.PointAt(x, y));
  return finish(b, box, grow);
}

bool ON_RevSurface::GetBBox(ON_BoundingBox& box, bool grow) const {
  // Each control point of the profile turns on an arc about the axis
  // through the angle interval; the arcs' boxes hold the surface.
  ON_NurbsCurve profile;
  ON_3dVector axis = m_axis_to - m_axis_from;
  if (!m_curve || !m_curve->GetNurbForm(profile) || !axis.Unitize() || !m_angle.IsIncreasing()) return false;
  const double a0 = m_angle[0], a1 = m_angle[1];
  ON_BoundingBox b;
  for (int i = 0; i < profile.CVCount(); ++i) {
    ON_3dPoint p;
    if (!profile.GetCV(i, p) || !p.IsValid()) return false;
    const ON_3dPoint centre = m_axis_from + ON_DotProduct(p - m_axis_from, axis) * axis;
    const ON_3dVector u = p - centre, v = ON_CrossProduct(axis, u);
    auto at = [&](double angle) { return centre + std::cos(angle) * u + std::sin(angle) * v; };
    b.Set(at(a0));
    b.Set(at(a1));
    // Where a coordinate is largest or smallest along the circle, when the
    // interval reaches there.
    const bool fullTurn = !(a1 - a0 < 2 * M_PI);
    for (int k = 0; k < 3; ++k) {
      if (u[k] == 0 && v[k] == 0) continue;
      const double extreme = std::atan2(v[k], u[k]);
      const double first = fullTurn ? extreme : extreme + std::ceil((a0 - extreme) / M_PI) * M_PI;
      for (int n = 0; n < 3; ++n)
        if (const double angle = first + n * M_PI; fullTurn ? n < 2 : angle <= a1) b.Set(at(angle));
    }
  }
  return finish(b, box, grow);
}

bool ON_SumSurface::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_NurbsSurface form;
  ON_BoundingBox b;
  return GetNurbForm(form) && form.GetBBox(b) && finish(b, box, grow);
}

bool ON_Extrusion::GetBBox(ON_BoundingBox& box, bool grow) const {
  std::unique_ptr<ON_Brep> form(BrepForm());
  ON_BoundingBox b;
  if (form) return form->GetBBox(b) && finish(b, box, grow);
  // Without its form (an open profile with caps asked for): the profile's
  // control points at both ends of the path.
  ON_Plane plane;
  ON_BoundingBox profile;
  if (!m_profile || !GetProfilePlane(plane) || !m_profile->GetBBox(profile)) return false;
  const ON_3dVector path = (m_t[1] - m_t[0]) * (m_path_to - m_path_from);
  for (double x : {profile.m_min.x, profile.m_max.x})
    for (double y : {profile.m_min.y, profile.m_max.y}) {
      const ON_3dPoint p = plane.PointAt(x, y);
      b.Set(p);
      b.Set(p + path);
    }
  return finish(b, box, grow);
}

bool ON_Brep::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_BoundingBox b;
  for (const ON_BrepVertex& v : m_V) b.Set(v.point);
  for (const ON_BrepEdge& e : m_E)
    if (e.m_c3i >= 0 && static_cast<size_t>(e.m_c3i) < m_C3.size() && m_C3[static_cast<size_t>(e.m_c3i)])
      m_C3[static_cast<size_t>(e.m_c3i)]->GetBBox(b, true);
  // A face can bulge past its edges (a sphere's has only a seam): its
  // surface's box holds it.
  for (const ON_BrepFace& f : m_F)
    if (f.m_si >= 0 && static_cast<size_t>(f.m_si) < m_S.size() && m_S[static_cast<size_t>(f.m_si)])
      m_S[static_cast<size_t>(f.m_si)]->GetBBox(b, true);
  // Geometry of classes not read cannot be measured: the stored box, when
  // valid, stands for it.
  if (!m_unread_C3.empty() || !m_unread_S.empty()) b.Union(m_bbox);
  return finish(b, box, grow);
}

bool ON_Annotation2::GetBBox(ON_BoundingBox& box, bool grow) const {
  ON_BoundingBox b;
  b.Set(m_plane.origin);
  for (int i = 0; i < PointCount(); ++i) b.Set(Point3d(i));
  return finish(b, box, grow);
}
