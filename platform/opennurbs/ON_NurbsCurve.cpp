#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Geometry.h"
#include "platform/opennurbs/ON_NurbsBasis.h"

ON_OBJECT_IMPLEMENT(ON_NurbsCurve, ON_Curve, "4ED7D4DD-E947-11d3-BFE5-0010830122F0")

ON_NurbsCurve::ON_NurbsCurve(int dimension, bool is_rational, int order, int cv_count) {
  Create(dimension, is_rational, order, cv_count);
}

bool ON_NurbsCurve::Create(int dimension, bool is_rational, int order, int cv_count) {
  if (dimension < 1 || order < 2 || cv_count < order) return false;
  m_dim = dimension;
  m_is_rat = is_rational;
  m_order = order;
  m_cv_count = cv_count;
  m_knot.assign(static_cast<size_t>(KnotCount()), 0.0);
  m_cv.assign(static_cast<size_t>(cv_count) * CVSize(), 0.0);
  if (m_is_rat)
    for (int i = 0; i < cv_count; ++i) CV(i)[m_dim] = 1.0;
  return true;
}

bool ON_NurbsCurve::IsValidLayout() const {
  if (m_dim < 1 || m_order < 2 || m_cv_count < m_order) return false;
  if (m_knot.size() != static_cast<size_t>(KnotCount())) return false;
  if (m_cv.size() != static_cast<size_t>(m_cv_count) * CVSize()) return false;
  for (size_t i = 0; i < m_knot.size(); ++i)
    if (!std::isfinite(m_knot[i]) || (i > 0 && !(m_knot[i - 1] <= m_knot[i]))) return false;
  return m_knot[m_order - 2] < m_knot[m_cv_count - 1];
}

bool ON_NurbsCurve::IsValid() const {
  if (!IsValidLayout()) return false;
  for (int i = 0; i < m_cv_count; ++i) {
    for (int k = 0; k < CVSize(); ++k)
      if (!std::isfinite(CV(i)[k])) return false;
    if (Weight(i) == 0) return false;
  }
  return true;
}

bool ON_NurbsCurve::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 1) return false;
  int dim = 0, isRat = 0, order = 0, cvCount = 0, reserved[2];
  ON_BoundingBox box;
  if (!a.ReadInt(&dim) || !a.ReadInt(&isRat) || !a.ReadInt(&order) || !a.ReadInt(&cvCount) ||
      !a.ReadInt(2, reserved) || !a.ReadBoundingBox(box))
    return false;
  // Sizes are checked against the bytes that hold them before allocating.
  if (dim < 1 || dim > 64 || order < 2 || cvCount < order || (isRat != 0 && isRat != 1)) return false;
  std::vector<double> knots;
  if (!a.ReadArray(knots) || knots.size() != static_cast<size_t>(order) + cvCount - 2) return false;
  int count = 0;
  if (!a.ReadInt(&count) || count != cvCount) return false;
  const uint64_t cvSize = static_cast<uint64_t>(dim) + (isRat ? 1 : 0);
  if (!a.CanRead(static_cast<uint64_t>(cvCount), cvSize * 8)) return false;
  m_dim = dim;
  m_is_rat = isRat != 0;
  m_order = order;
  m_cv_count = cvCount;
  m_knot = std::move(knots);
  m_cv.resize(static_cast<size_t>(cvCount * cvSize));
  return a.ReadDouble(m_cv.size(), m_cv.data());
}

bool ON_NurbsCurve::Write(ON_BinaryArchive& a) const {
  const ON_BoundingBox box = BoundingBox();
  return a.Write3dmChunkVersion(1, 0) && a.WriteInt(m_dim) && a.WriteInt(m_is_rat ? 1 : 0) && a.WriteInt(m_order) &&
         a.WriteInt(m_cv_count) && a.WriteInt(0) && a.WriteInt(0) && a.WriteBoundingBox(box) && a.WriteArray(m_knot) &&
         a.WriteInt(m_cv_count) && a.WriteDouble(m_cv.size(), m_cv.data());
}

bool ON_NurbsCurve::Scale(double s) {
  for (int i = 0; i < m_cv_count; ++i)
    for (int k = 0; k < m_dim; ++k) CV(i)[k] *= s;
  return true;
}

bool ON_NurbsCurve::ChangeDimension(int desired) {
  if (desired < 1 || !IsValidLayout()) return false;
  if (desired == m_dim) return true;
  const int oldSize = CVSize();
  std::vector<double> cv(static_cast<size_t>(m_cv_count) * (desired + (m_is_rat ? 1 : 0)), 0.0);
  for (int i = 0; i < m_cv_count; ++i) {
    const double* src = m_cv.data() + static_cast<size_t>(i) * oldSize;
    double* dst = cv.data() + static_cast<size_t>(i) * (desired + (m_is_rat ? 1 : 0));
    for (int k = 0; k < std::min(desired, m_dim); ++k) dst[k] = src[k];
    if (m_is_rat) dst[desired] = src[m_dim];
  }
  m_dim = desired;
  m_cv = std::move(cv);
  return true;
}

ON_Interval ON_NurbsCurve::Domain() const {
  if (!IsValidLayout()) return {};
  return {m_knot[m_order - 2], m_knot[m_cv_count - 1]};
}

bool ON_NurbsCurve::SetDomain(double t0, double t1) {
  ON_Interval d = Domain();
  if (!(t0 < t1) || !d.IsIncreasing()) return false;
  for (double& k : m_knot) k = t0 + (k - d[0]) * (t1 - t0) / d.Length();
  return true;
}

bool ON_NurbsCurve::SetCV(int i, const ON_3dPoint& p) {
  if (i < 0 || i >= m_cv_count) return false;
  double* cv = CV(i);
  double w = m_is_rat ? cv[m_dim] : 1.0;
  for (int k = 0; k < std::min(m_dim, 3); ++k) cv[k] = p[k] * w;
  return true;
}

bool ON_NurbsCurve::SetCV(int i, const ON_4dPoint& h) {
  if (i < 0 || i >= m_cv_count) return false;
  double* cv = CV(i);
  const double src[4] = {h.x, h.y, h.z, h.w};
  for (int k = 0; k < std::min(m_dim, 3); ++k) cv[k] = src[k];
  if (m_is_rat) cv[m_dim] = h.w;
  return true;
}

bool ON_NurbsCurve::GetCV(int i, ON_3dPoint& p) const {
  if (i < 0 || i >= m_cv_count) return false;
  const double* cv = CV(i);
  double w = m_is_rat ? cv[m_dim] : 1.0;
  if (w == 0) return false;
  p = ON_3dPoint();
  for (int k = 0; k < std::min(m_dim, 3); ++k) p[k] = cv[k] / w;
  return true;
}

bool ON_NurbsCurve::SetKnot(int i, double k) {
  if (i < 0 || i >= KnotCount()) return false;
  m_knot[static_cast<size_t>(i)] = k;
  return true;
}

bool ON_NurbsCurve::Evaluate(double t, int der_count, double* v, int side) const {
  if (!IsValidLayout() || der_count < 0 || m_order > ON_NurbsBasis::kMaxOrder) return false;
  ON_NurbsBasis basis(m_order, m_cv_count, m_knot.data());
  return basis.EvaluateCurve(m_dim, m_is_rat, m_cv.data(), t, der_count, side, v);
}

int ON_NurbsCurve::GetNurbForm(ON_NurbsCurve& nurbs) const {
  if (!IsValidLayout()) return 0;
  if (&nurbs != this) nurbs = *this;
  return 1;
}

bool ON_NurbsCurve::Reverse() {
  if (!IsValidLayout()) return false;
  const int n = CVSize();
  for (int i = 0, j = m_cv_count - 1; i < j; ++i, --j)
    std::swap_ranges(CV(i), CV(i) + n, CV(j));
  std::reverse(m_knot.begin(), m_knot.end());
  for (double& k : m_knot) k = -k;
  return true;
}

bool ON_NurbsCurve::MakeRational() {
  if (m_is_rat) return true;
  if (!IsValidLayout()) return false;
  std::vector<double> cv(static_cast<size_t>(m_cv_count) * (m_dim + 1));
  for (int i = 0; i < m_cv_count; ++i) {
    std::copy(CV(i), CV(i) + m_dim, cv.begin() + static_cast<ptrdiff_t>(i) * (m_dim + 1));
    cv[static_cast<size_t>(i) * (m_dim + 1) + m_dim] = 1.0;
  }
  m_cv = std::move(cv);
  m_is_rat = true;
  return true;
}

bool ON_NurbsCurve::IncreaseDegree(int desired_degree) {
  if (desired_degree < Degree() || desired_degree + 1 > ON_NurbsBasis::kMaxOrder || !ClampEnd(2)) return false;
  // End knots repeated more often than the degree carry control points
  // that do not reach the curve; the raising wants them gone.
  const int size = CVSize();
  while (m_cv_count > m_order && m_knot[static_cast<size_t>(Degree())] == m_knot.front()) {
    m_knot.erase(m_knot.begin());
    m_cv.erase(m_cv.begin(), m_cv.begin() + size);
    --m_cv_count;
  }
  while (m_cv_count > m_order && m_knot[m_knot.size() - 1 - static_cast<size_t>(Degree())] == m_knot.back()) {
    m_knot.pop_back();
    m_cv.resize(m_cv.size() - static_cast<size_t>(size));
    --m_cv_count;
  }
  ON_NurbsBasis::ElevateDegree(CVSize(), m_order, m_cv_count, m_knot, m_cv, desired_degree - Degree());
  return true;
}

bool ON_NurbsCurve::IsClamped(int end) const {
  if (!IsValidLayout()) return false;
  const int d = Degree();
  bool start = true, finish = true;
  for (int i = 0; i < d - 1; ++i) start = start && m_knot[i] == m_knot[d - 1];
  for (int i = KnotCount() - d + 1; i < KnotCount(); ++i) finish = finish && m_knot[i] == m_knot[KnotCount() - d];
  return end == 0 ? start : end == 1 ? finish : start && finish;
}

bool ON_NurbsCurve::ClampEnd(int end) {
  if (!IsValidLayout() || end < 0 || end > 2) return false;
  if (end == 2) return ClampEnd(0) && ClampEnd(1);
  if (IsClamped(end)) return true;
  if (end == 1) return Reverse() && ClampEnd(0) && Reverse();
  ON_NurbsBasis::ClampStart(m_dim + (m_is_rat ? 1 : 0), m_order, m_cv_count, m_knot, m_cv);
  return true;
}
