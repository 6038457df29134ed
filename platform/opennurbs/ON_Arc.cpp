#include "platform/opennurbs/ON_Arc.h"

#include <cmath>

#include "platform/opennurbs/ON_Geometry.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Points closer than this, relative to the arc's size, count as one.
double tolerance(const ON_Arc& arc) { return 1e-10 * (arc.radius + std::fabs(arc.plane.origin.x) +
                                                      std::fabs(arc.plane.origin.y) + std::fabs(arc.plane.origin.z)); }

// The angle of the direction (u, v) moved into [t0, t0 + 2π).
double angleFrom(double u, double v, double t0) {
  double a = std::atan2(v, u);
  a = t0 + std::fmod(a - t0, kTwoPi);
  if (a < t0) a += kTwoPi;
  return a;
}

// True when the point at angle a lies on the arc; a is moved into the arc's
// interval when it lies within the tolerance of an end.
bool onArc(const ON_Arc& arc, double& a) {
  const double t0 = arc.m_angle[0], t1 = arc.m_angle[1];
  const double slack = tolerance(arc) / arc.radius;
  if (a <= t1 + slack) {
    if (a > t1) a = t1;
    return true;
  }
  if (a >= t0 + kTwoPi - slack) {
    a = t0;
    return true;
  }
  return false;
}

}  // namespace

ON_Arc::ON_Arc(const ON_Plane& p, double r, double angle_radians) : plane(p), radius(r), m_angle(0.0, angle_radians) {}

bool ON_Arc::IsValid() const {
  const double sweep = m_angle.Length();
  return std::isfinite(radius) && radius > 0 && std::isfinite(m_angle[0]) && sweep > 0 && sweep <= kTwoPi * (1 + 1e-12);
}

ON_3dPoint ON_Arc::PointAt(double t) const { return plane.PointAt(radius * std::cos(t), radius * std::sin(t)); }

bool ON_Arc::ClosestPointTo(const ON_3dPoint& p, double* t) const {
  if (!IsValid()) return false;
  const ON_3dVector v = p - plane.origin;
  const double u = ON_DotProduct(v, plane.xaxis), w = ON_DotProduct(v, plane.yaxis);
  double a = m_angle[0];
  // Every point of the circle is equally near its centre's axis: take the start.
  if (u * u + w * w > 0) {
    a = angleFrom(u, w, m_angle[0]);
    if (a > m_angle[1]) {
      // Outside the arc: the nearer of its ends.
      a = p.DistanceTo(StartPoint()) <= p.DistanceTo(EndPoint()) ? m_angle[0] : m_angle[1];
    }
  }
  if (t) *t = a;
  return true;
}

int ON_Arc::GetNurbForm(ON_NurbsCurve& nurbs) const {
  if (!IsValid()) return 0;
  ON_ArcCurve curve;
  curve.m_plane = plane;
  curve.m_radius = radius;
  curve.m_angle = m_angle;
  curve.m_t = m_angle;
  return curve.GetNurbForm(nurbs);
}

int ON_Intersect(const ON_Plane& plane, const ON_Arc& arc, ON_3dPoint& point0, ON_3dPoint& point1) {
  if (!arc.IsValid()) return 0;
  // The circle's points C + r (cos a X + sin a Y) on the plane n·q + d = 0
  // satisfy A cos a + B sin a = -k.
  const ON_3dVector n(plane.plane_equation[0], plane.plane_equation[1], plane.plane_equation[2]);
  const double length = n.Length();
  if (!(length > 0)) return 0;
  const double A = arc.radius * ON_DotProduct(n, arc.plane.xaxis) / length;
  const double B = arc.radius * ON_DotProduct(n, arc.plane.yaxis) / length;
  const double k = (ON_DotProduct(n, arc.plane.origin - ON_3dPoint::Origin) + plane.plane_equation[3]) / length;
  const double R = std::hypot(A, B);
  const double tol = tolerance(arc);
  if (R <= tol) return std::fabs(k) <= tol ? 3 : 0;
  const double c = -k / R;
  if (c > 1 + tol / R || c < -1 - tol / R) return 0;
  const double phi = std::atan2(B, A);
  const double delta = std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
  const int candidates = delta * arc.radius <= tol ? 1 : 2;
  ON_3dPoint* out[2] = {&point0, &point1};
  int count = 0;
  for (int i = 0; i < candidates; ++i) {
    double a = angleFrom(std::cos(phi + (i ? -delta : delta)), std::sin(phi + (i ? -delta : delta)), arc.m_angle[0]);
    if (onArc(arc, a)) *out[count++] = arc.PointAt(a);
  }
  return count;
}

int ON_Intersect(const ON_Line& line, const ON_Arc& arc, double* line_t0, ON_3dPoint& arc_point0, double* line_t1,
                 ON_3dPoint& arc_point1) {
  if (!arc.IsValid()) return 0;
  const ON_3dVector d = line.to - line.from;
  const double dd = ON_DotProduct(d, d);
  if (!(dd > 0)) return 0;
  const ON_3dVector z = arc.plane.zaxis;
  const ON_3dVector f = line.from - arc.plane.origin;
  const double tol = tolerance(arc);
  double ts[2];
  int candidates = 0;
  const double dz = ON_DotProduct(d, z), fz = ON_DotProduct(f, z);
  if (std::fabs(dz) / std::sqrt(dd) > 1e-12) {
    // The line crosses the arc's plane once.
    ts[candidates++] = -fz / dz;
  } else if (std::fabs(fz) <= tol) {
    // In the plane: |f + t d|² = r².
    const double b = ON_DotProduct(f, d), c = ON_DotProduct(f, f) - arc.radius * arc.radius;
    const double disc = b * b - dd * c;
    if (disc < -tol * arc.radius * dd) return 0;
    const double root = std::sqrt(std::fmax(0.0, disc));
    ts[candidates++] = (-b - root) / dd;
    if (root * std::sqrt(1 / dd) > tol) ts[candidates++] = (-b + root) / dd;
  }
  double* params[2] = {line_t0, line_t1};
  ON_3dPoint* points[2] = {&arc_point0, &arc_point1};
  int count = 0;
  for (int i = 0; i < candidates; ++i) {
    const ON_3dPoint p = line.PointAt(ts[i]);
    const ON_3dVector v = p - arc.plane.origin;
    const double u = ON_DotProduct(v, arc.plane.xaxis), w = ON_DotProduct(v, arc.plane.yaxis);
    if (std::fabs(std::hypot(u, w) - arc.radius) > tol || std::fabs(ON_DotProduct(v, z)) > tol) continue;
    double a = angleFrom(u, w, arc.m_angle[0]);
    if (!onArc(arc, a)) continue;
    if (params[count]) *params[count] = ts[i];
    *points[count] = arc.PointAt(a);
    ++count;
  }
  return count;
}
