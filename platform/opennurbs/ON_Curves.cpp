// Points, lines, polylines, arcs and polycurves.
#include <algorithm>
#include <cmath>

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Geometry.h"

ON_OBJECT_IMPLEMENT(ON_Point, ON_Geometry, "C3101A1D-F157-11d3-BFE7-0010830122F0")
ON_OBJECT_IMPLEMENT(ON_LineCurve, ON_Curve, "4ED7D4DB-E947-11d3-BFE5-0010830122F0")
ON_OBJECT_IMPLEMENT(ON_PolylineCurve, ON_Curve, "4ED7D4E6-E947-11d3-BFE5-0010830122F0")
ON_OBJECT_IMPLEMENT(ON_ArcCurve, ON_Curve, "CF33BE2A-09B4-11d4-BFFB-0010830122F0")
ON_OBJECT_IMPLEMENT(ON_PolyCurve, ON_Curve, "4ED7D4E0-E947-11d3-BFE5-0010830122F0")

namespace {
bool validDimension(int dim) { return dim == 2 || dim == 3; }
}  // namespace

// ---------------------------------------------------------------- ON_Curve

ON_3dPoint ON_Curve::PointAt(double t) const {
  double v[3] = {0, 0, 0};
  if (!Evaluate(t, 0, v)) return {ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE};
  return {v[0], Dimension() > 1 ? v[1] : 0.0, Dimension() > 2 ? v[2] : 0.0};
}

bool ON_Curve::EvTangent(double t, ON_3dPoint& point, ON_3dVector& tangent, int side) const {
  const int dim = Dimension();
  if (dim < 1 || dim > 3) return false;
  double v[6] = {0, 0, 0, 0, 0, 0};
  if (!Evaluate(t, 1, v, side)) return false;
  point = ON_3dPoint();
  tangent = ON_3dVector();
  for (int k = 0; k < dim; ++k) {
    point[k] = v[k];
    tangent[k] = v[dim + k];
  }
  // A vanishing first derivative leaves a zero tangent.
  tangent.Unitize();
  return true;
}

ON_3dVector ON_Curve::TangentAt(double t) const {
  ON_3dPoint p;
  ON_3dVector v;
  EvTangent(t, p, v);
  return v;
}

ON_NurbsCurve* ON_Curve::NurbsCurve() const {
  auto* n = new ON_NurbsCurve();
  if (!GetNurbForm(*n)) {
    delete n;
    return nullptr;
  }
  return n;
}

// ---------------------------------------------------------------- ON_Point

bool ON_Point::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  return a.Read3dmChunkVersion(&major, &minor) && major == 1 && a.ReadPoint(point);
}
bool ON_Point::Write(ON_BinaryArchive& a) const { return a.Write3dmChunkVersion(1, 0) && a.WritePoint(point); }
bool ON_Point::Scale(double s) {
  point = s * point;
  return true;
}

// ---------------------------------------------------------------- ON_LineCurve

ON_LineCurve::ON_LineCurve(const ON_3dPoint& a, const ON_3dPoint& b) : m_from(a), m_to(b) {
  double l = a.DistanceTo(b);
  m_t = ON_Interval(0, l > 0 ? l : 1.0);
}

bool ON_LineCurve::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  return a.Read3dmChunkVersion(&major, &minor) && major == 1 && a.ReadPoint(m_from) && a.ReadPoint(m_to) &&
         a.ReadInterval(m_t) && a.ReadInt(&m_dim) && validDimension(m_dim);
}

bool ON_LineCurve::Write(ON_BinaryArchive& a) const {
  return a.Write3dmChunkVersion(1, 0) && a.WritePoint(m_from) && a.WritePoint(m_to) && a.WriteInterval(m_t) &&
         a.WriteInt(m_dim);
}

bool ON_LineCurve::Scale(double s) {
  m_from = s * m_from;
  m_to = s * m_to;
  return true;
}

bool ON_LineCurve::ChangeDimension(int d) {
  if (!validDimension(d)) return false;
  if (d == 2) m_from.z = m_to.z = 0;
  m_dim = d;
  return true;
}

bool ON_LineCurve::SetDomain(double t0, double t1) {
  if (!(t0 < t1)) return false;
  m_t = ON_Interval(t0, t1);
  return true;
}

bool ON_LineCurve::Evaluate(double t, int der_count, double* v, int) const {
  if (!m_t.IsIncreasing() || der_count < 0) return false;
  double s = m_t.NormalizedParameterAt(t);
  for (int k = 0; k < m_dim; ++k) {
    v[k] = (1 - s) * m_from[k] + s * m_to[k];
    if (der_count >= 1) v[m_dim + k] = (m_to[k] - m_from[k]) / m_t.Length();
  }
  for (int d = 2; d <= der_count; ++d)
    for (int k = 0; k < m_dim; ++k) v[d * m_dim + k] = 0;
  return true;
}

int ON_LineCurve::GetNurbForm(ON_NurbsCurve& n) const {
  if (!m_t.IsIncreasing() || !n.Create(m_dim, false, 2, 2)) return 0;
  n.SetCV(0, m_from);
  n.SetCV(1, m_to);
  n.m_knot = {m_t[0], m_t[1]};
  return 1;
}

bool ON_LineCurve::Reverse() {
  std::swap(m_from, m_to);
  m_t = ON_Interval(-m_t[1], -m_t[0]);
  return true;
}

// ---------------------------------------------------------------- ON_PolylineCurve

bool ON_PolylineCurve::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 1) return false;
  return a.ReadArray(m_pline) && a.ReadArray(m_t) && a.ReadInt(&m_dim) && validDimension(m_dim) &&
         m_t.size() == m_pline.size() && m_pline.size() >= 2;
}

bool ON_PolylineCurve::Write(ON_BinaryArchive& a) const {
  return a.Write3dmChunkVersion(1, 0) && a.WriteArray(m_pline) && a.WriteArray(m_t) && a.WriteInt(m_dim);
}

bool ON_PolylineCurve::Scale(double s) {
  for (auto& p : m_pline) p = s * p;
  return true;
}

bool ON_PolylineCurve::ChangeDimension(int d) {
  if (!validDimension(d)) return false;
  if (d == 2)
    for (auto& p : m_pline) p.z = 0;
  m_dim = d;
  return true;
}

ON_Interval ON_PolylineCurve::Domain() const {
  return m_t.size() >= 2 ? ON_Interval(m_t.front(), m_t.back()) : ON_Interval();
}

bool ON_PolylineCurve::SetDomain(double t0, double t1) {
  ON_Interval d = Domain();
  if (!(t0 < t1) || !d.IsIncreasing()) return false;
  for (double& t : m_t) t = t0 + (t - d[0]) * (t1 - t0) / d.Length();
  return true;
}

bool ON_PolylineCurve::Evaluate(double t, int der_count, double* v, int side) const {
  if (m_pline.size() < 2 || m_t.size() != m_pline.size() || der_count < 0) return false;
  size_t i = std::upper_bound(m_t.begin(), m_t.end(), t) - m_t.begin();
  if (side < 0 && i > 0 && i < m_t.size() && m_t[i - 1] == t) --i;
  i = std::clamp<size_t>(i, 1, m_t.size() - 1) - 1;
  double dt = m_t[i + 1] - m_t[i];
  if (!(dt > 0)) return false;
  double s = (t - m_t[i]) / dt;
  for (int k = 0; k < m_dim; ++k) {
    v[k] = (1 - s) * m_pline[i][k] + s * m_pline[i + 1][k];
    if (der_count >= 1) v[m_dim + k] = (m_pline[i + 1][k] - m_pline[i][k]) / dt;
  }
  for (int d = 2; d <= der_count; ++d)
    for (int k = 0; k < m_dim; ++k) v[d * m_dim + k] = 0;
  return true;
}

int ON_PolylineCurve::GetNurbForm(ON_NurbsCurve& n) const {
  const int count = PointCount();
  if (count < 2 || m_t.size() != m_pline.size() || !n.Create(m_dim, false, 2, count)) return 0;
  for (int i = 0; i < count; ++i) n.SetCV(i, m_pline[static_cast<size_t>(i)]);
  n.m_knot = m_t;
  return 1;
}

bool ON_PolylineCurve::Reverse() {
  std::reverse(m_pline.begin(), m_pline.end());
  std::reverse(m_t.begin(), m_t.end());
  for (double& t : m_t) t = -t;
  return true;
}

// ---------------------------------------------------------------- ON_ArcCurve

bool ON_ArcCurve::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  ON_3dPoint cached[3];
  return a.Read3dmChunkVersion(&major, &minor) && major == 1 && a.ReadPlane(m_plane) && a.ReadDouble(&m_radius) &&
         a.ReadPoint(cached[0]) && a.ReadPoint(cached[1]) && a.ReadPoint(cached[2]) && a.ReadInterval(m_angle) &&
         a.ReadInterval(m_t) && a.ReadInt(&m_dim) && validDimension(m_dim);
}

bool ON_ArcCurve::Write(ON_BinaryArchive& a) const {
  // The circle stores three points on it after its plane and radius.
  const double pi = 3.141592653589793;
  ON_3dPoint p[3];
  for (int i = 0; i < 3; ++i) {
    double angle = 2.0 * pi * i / 3.0;
    p[i] = m_plane.PointAt(m_radius * std::cos(angle), m_radius * std::sin(angle));
  }
  return a.Write3dmChunkVersion(1, 0) && a.WritePlane(m_plane) && a.WriteDouble(m_radius) && a.WritePoint(p[0]) &&
         a.WritePoint(p[1]) && a.WritePoint(p[2]) && a.WriteInterval(m_angle) && a.WriteInterval(m_t) &&
         a.WriteInt(m_dim);
}

bool ON_ArcCurve::Scale(double s) {
  m_plane.origin = s * m_plane.origin;
  m_plane.UpdateEquation();
  m_radius *= std::fabs(s);
  return true;
}

bool ON_ArcCurve::ChangeDimension(int d) {
  if (!validDimension(d)) return false;
  m_dim = d;
  return true;
}

bool ON_ArcCurve::SetDomain(double t0, double t1) {
  if (!(t0 < t1)) return false;
  m_t = ON_Interval(t0, t1);
  return true;
}

bool ON_ArcCurve::IsCircle() const { return std::fabs(m_angle.Length() - 6.283185307179586) <= 1e-12; }

bool ON_ArcCurve::Evaluate(double t, int der_count, double* v, int) const {
  if (!m_t.IsIncreasing() || der_count < 0 || !(m_radius > 0)) return false;
  const double scale = m_angle.Length() / m_t.Length();
  const double angle = m_angle.ParameterAt(m_t.NormalizedParameterAt(t));
  for (int d = 0; d <= der_count; ++d) {
    // d-th derivative of r (cos a X + sin a Y) with a' = scale.
    double f = m_radius * std::pow(scale, d);
    double c = std::cos(angle + d * 1.5707963267948966), s = std::sin(angle + d * 1.5707963267948966);
    ON_3dVector w = f * (c * m_plane.xaxis + s * m_plane.yaxis);
    if (d == 0) w = w + (m_plane.origin - ON_3dPoint::Origin);
    for (int k = 0; k < m_dim; ++k) v[d * m_dim + k] = w[k];
  }
  return true;
}

int ON_ArcCurve::GetNurbForm(ON_NurbsCurve& n) const {
  // An arc turns by more than nothing and at most once.
  const double sweep = m_angle.Length();
  if (!m_t.IsIncreasing() || !(m_radius > 0) || !std::isfinite(m_radius) || !(sweep > 0) ||
      sweep > 2 * 3.141592653589793 * (1 + 1e-12))
    return 0;
  // Quadratic rational segments of at most a quarter turn.
  const int spans = std::clamp(static_cast<int>(std::ceil(sweep / 1.5707963267948966 - 1e-12)), 1, 4);
  const double half = 0.5 * sweep / spans;
  if (!n.Create(m_dim, true, 3, 2 * spans + 1)) return 0;
  const double wMid = std::cos(half);
  for (int i = 0; i <= spans; ++i) {
    double a = m_angle[0] + 2 * half * i;
    ON_3dPoint p = m_plane.PointAt(m_radius * std::cos(a), m_radius * std::sin(a));
    n.SetCV(2 * i, ON_4dPoint{p.x, p.y, p.z, 1.0});
    if (i < spans) {
      double am = a + half;
      double r = m_radius / wMid;
      ON_3dPoint q = m_plane.PointAt(r * std::cos(am), r * std::sin(am));
      n.SetCV(2 * i + 1, ON_4dPoint{wMid * q.x, wMid * q.y, wMid * q.z, wMid});
    }
  }
  for (int i = 0; i <= spans; ++i) {
    double k = m_t.ParameterAt(static_cast<double>(i) / spans);
    n.m_knot[static_cast<size_t>(2 * i)] = k;
    n.m_knot[static_cast<size_t>(2 * i + 1)] = k;
  }
  return 2;
}

bool ON_ArcCurve::Reverse() {
  m_plane.yaxis = -1.0 * m_plane.yaxis;
  m_plane.zaxis = -1.0 * m_plane.zaxis;
  m_plane.UpdateEquation();
  m_angle = ON_Interval(-m_angle[1], -m_angle[0]);
  m_t = ON_Interval(-m_t[1], -m_t[0]);
  return true;
}

// ---------------------------------------------------------------- ON_PolyCurve

ON_PolyCurve::ON_PolyCurve(const ON_PolyCurve& other) : ON_Curve(other), m_t(other.m_t) {
  for (const auto& s : other.m_segment) m_segment.emplace_back(static_cast<ON_Curve*>(s->DuplicateObject()));
}

ON_PolyCurve& ON_PolyCurve::operator=(const ON_PolyCurve& other) {
  if (this != &other) {
    ON_PolyCurve copy(other);
    m_segment = std::move(copy.m_segment);
    m_t = std::move(copy.m_t);
  }
  return *this;
}

bool ON_PolyCurve::Read(ON_BinaryArchive& a) {
  m_segment.clear();
  m_t.clear();
  int major = 0, minor = 0, count = 0, reserved[2];
  ON_BoundingBox box;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 1 || !a.ReadInt(&count) || !a.ReadInt(2, reserved) ||
      !a.ReadBoundingBox(box) || !a.ReadArray(m_t))
    return false;
  // Each segment is at least an empty class chunk.
  if (count < 1 || m_t.size() != static_cast<size_t>(count) + 1 || !a.CanRead(static_cast<uint64_t>(count), 12))
    return false;
  for (int i = 0; i < count; ++i) {
    ON_Object* o = nullptr;
    if (a.ReadObject(&o) != 1) {
      delete o;
      return false;
    }
    ON_Curve* c = dynamic_cast<ON_Curve*>(o);
    if (!c) {
      delete o;
      return false;
    }
    m_segment.emplace_back(c);
  }
  return true;
}

bool ON_PolyCurve::Write(ON_BinaryArchive& a) const {
  const ON_BoundingBox box = BoundingBox();
  bool ok = a.Write3dmChunkVersion(1, 0) && a.WriteInt(Count()) && a.WriteInt(0) && a.WriteInt(0) &&
            a.WriteBoundingBox(box) && a.WriteArray(m_t);
  for (const auto& s : m_segment) ok = ok && a.WriteObject(*s);
  return ok;
}

bool ON_PolyCurve::Scale(double s) {
  bool ok = true;
  for (auto& c : m_segment) ok = c->Scale(s) && ok;
  return ok;
}

bool ON_PolyCurve::IsValid() const {
  if (m_segment.empty() || m_t.size() != m_segment.size() + 1) return false;
  for (size_t i = 0; i < m_segment.size(); ++i)
    if (!(m_t[i] < m_t[i + 1]) || !std::isfinite(m_t[i + 1]) || !m_segment[i]->IsValid()) return false;
  return std::isfinite(m_t[0]);
}

int ON_PolyCurve::Dimension() const { return m_segment.empty() ? 0 : m_segment.front()->Dimension(); }

bool ON_PolyCurve::ChangeDimension(int d) {
  bool ok = !m_segment.empty();
  for (auto& c : m_segment) ok = c->ChangeDimension(d) && ok;
  return ok;
}

ON_Interval ON_PolyCurve::Domain() const {
  return m_t.size() >= 2 ? ON_Interval(m_t.front(), m_t.back()) : ON_Interval();
}

bool ON_PolyCurve::SetDomain(double t0, double t1) {
  ON_Interval d = Domain();
  if (!(t0 < t1) || !d.IsIncreasing()) return false;
  for (double& t : m_t) t = t0 + (t - d[0]) * (t1 - t0) / d.Length();
  return true;
}

bool ON_PolyCurve::Evaluate(double t, int der_count, double* v, int side) const {
  if (m_segment.empty() || m_t.size() != m_segment.size() + 1) return false;
  size_t i = std::upper_bound(m_t.begin(), m_t.end(), t) - m_t.begin();
  if (side < 0 && i > 0 && i < m_t.size() && m_t[i - 1] == t) --i;
  i = std::clamp<size_t>(i, 1, m_segment.size()) - 1;
  const ON_Curve& c = *m_segment[i];
  ON_Interval sd = c.Domain();
  double span = m_t[i + 1] - m_t[i];
  if (!(span > 0) || !sd.IsIncreasing()) return false;
  double s = sd.ParameterAt((t - m_t[i]) / span);
  if (!c.Evaluate(s, der_count, v, side)) return false;
  // Chain rule for the linear map between the two parameters.
  const double f = sd.Length() / span;
  const int dim = c.Dimension();
  double g = f;
  for (int d = 1; d <= der_count; ++d, g *= f)
    for (int k = 0; k < dim; ++k) v[d * dim + k] *= g;
  return true;
}

int ON_PolyCurve::GetNurbForm(ON_NurbsCurve& n) const {
  // The segments' NURBS forms, clamped, raised to the largest degree and
  // joined end to start.
  if (m_segment.empty() || m_t.size() != m_segment.size() + 1) return 0;
  std::vector<ON_NurbsCurve> parts(m_segment.size());
  int rc = 1, degree = 1;
  bool rational = false;
  for (size_t i = 0; i < m_segment.size(); ++i) {
    const int r = m_segment[i]->GetNurbForm(parts[i]);
    if (!r || !parts[i].ClampEnd(2) || !parts[i].SetDomain(m_t[i], m_t[i + 1])) return 0;
    if (parts[i].Dimension() != parts[0].Dimension()) return 0;
    rc = std::max(rc, r);
    degree = std::max(degree, parts[i].Degree());
    rational = rational || parts[i].IsRational();
  }
  for (auto& p : parts)
    if (!p.IncreaseDegree(degree) || (rational && !p.MakeRational())) return 0;
  const int order = degree + 1, dim = parts[0].Dimension();
  // A rational segment's weights can all be scaled without changing its
  // shape: each segment is scaled so that its first weight equals the
  // previous segment's last, and the shared control point is then one.
  if (rational)
    for (size_t i = 1; i < parts.size(); ++i) {
      const double prev = parts[i - 1].Weight(parts[i - 1].CVCount() - 1), first = parts[i].Weight(0);
      if (!(prev != 0 && first != 0 && std::isfinite(prev / first))) return 0;
      const double f = prev / first;
      for (double& x : parts[i].m_cv) x *= f;
    }
  int cvCount = 1;
  for (auto& p : parts) cvCount += p.CVCount() - 1;
  if (!n.Create(dim, rational, order, cvCount)) return 0;
  int cv = 0;
  size_t knot = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const ON_NurbsCurve& p = parts[i];
    for (int j = i == 0 ? 0 : 1; j < p.CVCount(); ++j) std::copy_n(p.CV(j), p.CVSize(), n.CV(cv++));
    for (int j = i == 0 ? 0 : order - 1; j < p.KnotCount(); ++j) n.m_knot[knot++] = p.Knot(j);
  }
  return knot == n.m_knot.size() ? rc : 0;
}

bool ON_PolyCurve::Reverse() {
  for (auto& c : m_segment)
    if (!c->Reverse()) return false;
  std::reverse(m_segment.begin(), m_segment.end());
  std::reverse(m_t.begin(), m_t.end());
  for (double& t : m_t) t = -t;
  return true;
}

bool ON_PolyCurve::Append(ON_Curve* curve) {
  if (!curve || !curve->Domain().IsIncreasing()) return false;
  if (m_t.empty()) m_t.push_back(curve->Domain()[0]);
  m_t.push_back(m_t.back() + curve->Domain().Length());
  m_segment.emplace_back(curve);
  return true;
}

bool ON_PolyCurve::RemoveNesting() {
  std::vector<std::unique_ptr<ON_Curve>> segments;
  std::vector<double> t;
  for (size_t i = 0; i < m_segment.size(); ++i) {
    auto* nested = ON_PolyCurve::Cast(m_segment[i].get());
    if (!nested) {
      if (t.empty()) t.push_back(m_t[i]);
      t.push_back(m_t[i + 1]);
      segments.push_back(std::move(m_segment[i]));
      continue;
    }
    nested->RemoveNesting();
    nested->SetDomain(m_t[i], m_t[i + 1]);
    for (size_t j = 0; j < nested->m_segment.size(); ++j) {
      if (t.empty()) t.push_back(nested->m_t[j]);
      t.push_back(nested->m_t[j + 1]);
      segments.push_back(std::move(nested->m_segment[j]));
    }
  }
  m_segment = std::move(segments);
  m_t = std::move(t);
  return true;
}
