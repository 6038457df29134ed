// Plane, revolution and sum surfaces.
#include <cmath>

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Geometry.h"

// The macro's DuplicateObject calls the copy constructor, so the revolution and sum surfaces
// define their own below to duplicate the curves they hold through unique_ptr.
ON_OBJECT_IMPLEMENT(ON_PlaneSurface, ON_Surface, "4ED7D4DF-E947-11d3-BFE5-0010830122F0")
ON_OBJECT_IMPLEMENT(ON_RevSurface, ON_Surface, "A16220D3-163B-11d4-8000-0010830122F0")
ON_OBJECT_IMPLEMENT(ON_SumSurface, ON_Surface, "665F6331-2A66-4CCE-81D0-B5EEBD9B5417")

bool ON_PlaneSurface::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 1 || !a.ReadPlane(m_plane) ||
      !a.ReadInterval(m_domain[0]) || !a.ReadInterval(m_domain[1]))
    return false;
  // Minor version 0 stores no extents, so the domain serves as both parameter range and size in
  // the plane. From minor version 1 on, the stored extents replace these values.
  m_extents[0] = m_domain[0];
  m_extents[1] = m_domain[1];
  return minor < 1 || (a.ReadInterval(m_extents[0]) && a.ReadInterval(m_extents[1]));
}

bool ON_PlaneSurface::Write(ON_BinaryArchive& a) const {
  return a.Write3dmChunkVersion(1, 1) && a.WritePlane(m_plane) && a.WriteInterval(m_domain[0]) &&
         a.WriteInterval(m_domain[1]) && a.WriteInterval(m_extents[0]) && a.WriteInterval(m_extents[1]);
}

// Only the origin and the extents grow; the domain stays, so a parameter keeps naming the same
// relative spot. With domain and extents both 0 to 10 and s = 2.5, the extents become 0 to 25 and
// parameter 5 moves from 5 to 12.5 along the axis. The plane equation depends on the origin and is
// renewed after it.
bool ON_PlaneSurface::Scale(double s) {
  m_plane.origin = s * m_plane.origin;
  m_plane.UpdateEquation();
  for (auto& e : m_extents) e = ON_Interval(s * e[0], s * e[1]);
  return true;
}

bool ON_PlaneSurface::Evaluate(double s, double t, double* point) const {
  // Normalizing divides by the length of the domain, so an empty or reversed one is refused.
  if (!m_domain[0].IsIncreasing() || !m_domain[1].IsIncreasing()) return false;
  const double x = m_extents[0].ParameterAt(m_domain[0].NormalizedParameterAt(s));
  const double y = m_extents[1].ParameterAt(m_domain[1].NormalizedParameterAt(t));
  const ON_3dPoint p = m_plane.PointAt(x, y);
  point[0] = p.x;
  point[1] = p.y;
  point[2] = p.z;
  return true;
}

ON_RevSurface::ON_RevSurface(const ON_RevSurface& other)
    : ON_Surface(other), m_axis_from(other.m_axis_from), m_axis_to(other.m_axis_to), m_angle(other.m_angle),
      m_t(other.m_t), m_bTransposed(other.m_bTransposed), m_bbox(other.m_bbox) {
  if (other.m_curve) m_curve.reset(static_cast<ON_Curve*>(other.m_curve->DuplicateObject()));
}

ON_RevSurface& ON_RevSurface::operator=(const ON_RevSurface& other) {
  if (this != &other) {
    // Duplicating the curve into a local first means that an exception there leaves this surface
    // unchanged. After the swap the local holds the old curve and deletes it.
    ON_RevSurface copy(other);
    std::swap(m_curve, copy.m_curve);
    m_axis_from = other.m_axis_from;
    m_axis_to = other.m_axis_to;
    m_angle = other.m_angle;
    m_t = other.m_t;
    m_bTransposed = other.m_bTransposed;
    m_bbox = other.m_bbox;
  }
  return *this;
}

bool ON_RevSurface::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0, transposed = 0;
  unsigned char haveCurve = 0;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 2 || !a.ReadPoint(m_axis_from) || !a.ReadPoint(m_axis_to) ||
      !a.ReadInterval(m_angle) || !a.ReadInterval(m_t) || !a.ReadBoundingBox(m_bbox) || !a.ReadInt(&transposed) ||
      !a.ReadChar(&haveCurve))
    return false;
  m_bTransposed = transposed != 0;
  m_curve.reset();
  // A surface stored without its curve still reads successfully, but Evaluate will return false
  // for it.
  if (!haveCurve) return true;
  ON_Object* o = nullptr;
  if (a.ReadObject(&o) != 1) {
    delete o;
    return false;
  }
  // An object that is not a curve gives a null cast, so m_curve does not take it and it must be
  // deleted here.
  m_curve.reset(dynamic_cast<ON_Curve*>(o));
  if (!m_curve) delete o;
  return m_curve != nullptr;
}

// The flag byte tells Read whether a curve object follows. The field order must match Read, and
// the major version must stay 2 for Read to accept the record.
bool ON_RevSurface::Write(ON_BinaryArchive& a) const {
  const ON_BoundingBox box = m_bbox.IsValid() ? m_bbox : BoundingBox();
  bool ok = a.Write3dmChunkVersion(2, 0) && a.WritePoint(m_axis_from) && a.WritePoint(m_axis_to) &&
            a.WriteInterval(m_angle) && a.WriteInterval(m_t) && a.WriteBoundingBox(box) &&
            a.WriteInt(m_bTransposed ? 1 : 0) && a.WriteChar(static_cast<unsigned char>(m_curve ? 1 : 0));
  return ok && (!m_curve || a.WriteObject(*m_curve));
}

bool ON_RevSurface::Scale(double s) {
  m_axis_from = s * m_axis_from;
  m_axis_to = s * m_axis_to;
  // The stored box no longer holds; the computed one is written.
  m_bbox = ON_BoundingBox();
  return !m_curve || m_curve->Scale(s);
}

ON_Interval ON_RevSurface::Domain(int dir) const {
  if (dir != 0 && dir != 1) return {};
  // True when dir is the rotation direction: dir 0 normally, dir 1 when transposed. That direction
  // uses m_t, the parameter range, and not m_angle, which holds the radians.
  const bool angle = (dir == 0) != m_bTransposed;
  if (angle) return m_t;
  return m_curve ? m_curve->Domain() : ON_Interval();
}

bool ON_RevSurface::Evaluate(double s, double t, double* point) const {
  if (!m_curve || !m_t.IsIncreasing()) return false;
  // After the swap s is the rotation parameter and t the curve parameter, matching the directions
  // Domain reports.
  if (m_bTransposed) std::swap(s, t);
  ON_3dVector axis = m_axis_to - m_axis_from;
  // The rotation formula needs a unit axis; two coinciding axis points give no direction and fail
  // here.
  if (!axis.Unitize()) return false;
  const ON_3dPoint p = m_curve->PointAt(t);
  // Rodrigues' rotation of the curve point about the axis.
  const double angle = m_angle.ParameterAt(m_t.NormalizedParameterAt(s));
  const ON_3dVector v = p - m_axis_from;
  const double c = std::cos(angle), sn = std::sin(angle);
  // For the z axis through the origin, a quarter turn and v = (2, 0, 5), the terms are 0, (0, 2,
  // 0) and (0, 0, 5), so the point lands on (0, 2, 5): the height along the axis is kept.
  const ON_3dVector r =
      c * v + sn * ON_CrossProduct(axis, v) + (1 - c) * ON_DotProduct(axis, v) * axis;
  const ON_3dPoint q = m_axis_from + r;
  point[0] = q.x;
  point[1] = q.y;
  point[2] = q.z;
  return true;
}

ON_SumSurface::ON_SumSurface(const ON_SumSurface& other)
    : ON_Surface(other), m_basepoint(other.m_basepoint), m_bbox(other.m_bbox) {
  for (int i = 0; i < 2; ++i)
    if (other.m_curve[i]) m_curve[i].reset(static_cast<ON_Curve*>(other.m_curve[i]->DuplicateObject()));
}

ON_SumSurface& ON_SumSurface::operator=(const ON_SumSurface& other) {
  if (this != &other) {
    ON_SumSurface copy(other);
    std::swap(m_curve, copy.m_curve);
    m_basepoint = other.m_basepoint;
    m_bbox = other.m_bbox;
  }
  return *this;
}

bool ON_SumSurface::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 1 || !a.ReadPoint(m_basepoint) || !a.ReadBoundingBox(m_bbox))
    return false;
  // Both curves are mandatory and follow in order, with no presence flag as in the revolution
  // surface. A failure at the second one leaves the first already replaced.
  for (std::unique_ptr<ON_Curve>& curve : m_curve) {
    ON_Object* o = nullptr;
    if (a.ReadObject(&o) != 1) {
      delete o;
      return false;
    }
    curve.reset(dynamic_cast<ON_Curve*>(o));
    if (!curve) {
      delete o;
      return false;
    }
  }
  return true;
}

bool ON_SumSurface::Write(ON_BinaryArchive& a) const {
  // Read expects two curve objects, so a surface lacking one is refused before anything is
  // written.
  if (!m_curve[0] || !m_curve[1]) return false;
  const ON_BoundingBox box = m_bbox.IsValid() ? m_bbox : BoundingBox();
  return a.Write3dmChunkVersion(1, 0) && a.WritePoint(m_basepoint) && a.WriteBoundingBox(box) &&
         a.WriteObject(*m_curve[0]) && a.WriteObject(*m_curve[1]);
}

// A point is the base point plus one point from each curve, so scaling all three parts scales the
// sum. Clearing the box makes Write compute a new one.
bool ON_SumSurface::Scale(double s) {
  m_basepoint = s * m_basepoint;
  m_bbox = ON_BoundingBox();
  for (std::unique_ptr<ON_Curve>& curve : m_curve)
    if (curve && !curve->Scale(s)) return false;
  return true;
}

ON_Interval ON_SumSurface::Domain(int dir) const {
  // dir is tested before it is used as an index; a bad direction or a missing curve gives a
  // default interval.
  return (dir == 0 || dir == 1) && m_curve[dir] ? m_curve[dir]->Domain() : ON_Interval();
}

bool ON_SumSurface::Evaluate(double s, double t, double* point) const {
  if (!m_curve[0] || !m_curve[1]) return false;
  const ON_3dPoint a = m_curve[0]->PointAt(s), b = m_curve[1]->PointAt(t);
  if (!a.IsValid() || !b.IsValid()) return false;
  // With base point (1, 0, 0) and curve points (2, 0, 0) and (0, 3, 0) the result is (3, 3, 0).
  for (int k = 0; k < 3; ++k) point[k] = m_basepoint[k] + a[k] + b[k];
  return true;
}

bool ON_SumSurface::IsValid() const {
  return m_basepoint.IsValid() && m_curve[0] && m_curve[1] && m_curve[0]->IsValid() && m_curve[1]->IsValid();
}

// Builds the tensor product: each direction takes the order, knots and control point count of its
// own curve, and control point (i, j) combines point i of the first with point j of the second.
bool ON_SumSurface::GetNurbForm(ON_NurbsSurface& nurbs) const {
  ON_NurbsCurve c[2];
  if (!IsValid() || !m_curve[0]->GetNurbForm(c[0]) || !m_curve[1]->GetNurbForm(c[1])) return false;
  // One rational curve is enough to make the whole surface rational.
  const bool rational = c[0].IsRational() || c[1].IsRational();
  if (!nurbs.Create(3, rational, c[0].Order(), c[1].Order(), c[0].CVCount(), c[1].CVCount())) return false;
  for (int d = 0; d < 2; ++d) nurbs.m_knot[d] = c[d].m_knot;
  for (int i = 0; i < c[0].CVCount(); ++i)
    for (int j = 0; j < c[1].CVCount(); ++j) {
      ON_3dPoint a, b;
      if (!c[0].GetCV(i, a) || !c[1].GetCV(j, b)) return false;
      // Under the product of the weights the denominator splits into the two curves' own, so the
      // tensor product is the sum of the two rational curves.
      const double w = c[0].Weight(i) * c[1].Weight(j);
      double* cv = nurbs.CV(i, j);
      // Rational control points are stored multiplied by their weight. Weights 0.5 and 1 with a
      // summed point of (4, 2, 0) are stored as (2, 1, 0) with weight 0.5.
      for (int k = 0; k < 3; ++k) cv[k] = (m_basepoint[k] + a[k] + b[k]) * (rational ? w : 1.0);
      if (rational) cv[3] = w;
    }
  return nurbs.IsValid();
}
