#include <cmath>

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Geometry.h"
#include "platform/opennurbs/ON_NurbsBasis.h"

ON_OBJECT_IMPLEMENT(ON_NurbsSurface, ON_Surface, "4ED7D4DE-E947-11d3-BFE5-0010830122F0")

ON_3dPoint ON_Surface::PointAt(double s, double t) const {
  double v[3] = {0, 0, 0};
  if (!Evaluate(s, t, v)) return {ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE};
  return {v[0], Dimension() > 1 ? v[1] : 0.0, Dimension() > 2 ? v[2] : 0.0};
}

bool ON_NurbsSurface::Create(int dimension, bool is_rational, int order0, int order1, int cv_count0, int cv_count1) {
  if (dimension < 1 || order0 < 2 || order1 < 2 || cv_count0 < order0 || cv_count1 < order1) return false;
  m_dim = dimension;
  m_is_rat = is_rational;
  m_order[0] = order0;
  m_order[1] = order1;
  m_cv_count[0] = cv_count0;
  m_cv_count[1] = cv_count1;
  m_knot[0].assign(static_cast<size_t>(KnotCount(0)), 0.0);
  m_knot[1].assign(static_cast<size_t>(KnotCount(1)), 0.0);
  m_cv.assign(static_cast<size_t>(cv_count0) * cv_count1 * CVSize(), 0.0);
  return true;
}

bool ON_NurbsSurface::IsValidLayout() const {
  if (m_dim < 1) return false;
  for (int d = 0; d < 2; ++d) {
    if (m_order[d] < 2 || m_cv_count[d] < m_order[d] || m_knot[d].size() != static_cast<size_t>(KnotCount(d)))
      return false;
    const std::vector<double>& k = m_knot[d];
    for (size_t i = 0; i < k.size(); ++i)
      if (!std::isfinite(k[i]) || (i > 0 && !(k[i - 1] <= k[i]))) return false;
    if (!(k[m_order[d] - 2] < k[m_cv_count[d] - 1])) return false;
  }
  return m_cv.size() == static_cast<size_t>(m_cv_count[0]) * m_cv_count[1] * CVSize();
}

bool ON_NurbsSurface::IsValid() const {
  if (!IsValidLayout()) return false;
  const size_t n = static_cast<size_t>(CVSize());
  for (size_t i = 0; i < m_cv.size(); ++i)
    if (!std::isfinite(m_cv[i]) || (m_is_rat && i % n == n - 1 && m_cv[i] == 0)) return false;
  return true;
}

bool ON_NurbsSurface::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0, dim = 0, isRat = 0, order[2], count[2], reserved[2];
  ON_BoundingBox box;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 1 || !a.ReadInt(&dim) || !a.ReadInt(&isRat) ||
      !a.ReadInt(2, order) || !a.ReadInt(2, count) || !a.ReadInt(2, reserved) || !a.ReadBoundingBox(box))
    return false;
  if (dim < 1 || dim > 64 || (isRat != 0 && isRat != 1)) return false;
  for (int d = 0; d < 2; ++d)
    if (order[d] < 2 || count[d] < order[d]) return false;
  std::vector<double> knots[2];
  for (int d = 0; d < 2; ++d)
    if (!a.ReadArray(knots[d]) || knots[d].size() != static_cast<size_t>(order[d]) + count[d] - 2) return false;
  int total = 0;
  const uint64_t cvSize = static_cast<uint64_t>(dim) + (isRat ? 1 : 0);
  if (!a.ReadInt(&total) || static_cast<int64_t>(total) != static_cast<int64_t>(count[0]) * count[1] ||
      !a.CanRead(static_cast<uint64_t>(total), cvSize * 8))
    return false;
  m_dim = dim;
  m_is_rat = isRat != 0;
  for (int d = 0; d < 2; ++d) {
    m_order[d] = order[d];
    m_cv_count[d] = count[d];
    m_knot[d] = std::move(knots[d]);
  }
  m_cv.resize(static_cast<size_t>(static_cast<uint64_t>(total) * cvSize));
  return a.ReadDouble(m_cv.size(), m_cv.data());
}

bool ON_NurbsSurface::Write(ON_BinaryArchive& a) const {
  const ON_BoundingBox box = BoundingBox();
  return a.Write3dmChunkVersion(1, 0) && a.WriteInt(m_dim) && a.WriteInt(m_is_rat ? 1 : 0) &&
         a.WriteInt(2, m_order) && a.WriteInt(2, m_cv_count) && a.WriteInt(0) && a.WriteInt(0) &&
         a.WriteBoundingBox(box) && a.WriteArray(m_knot[0]) && a.WriteArray(m_knot[1]) &&
         a.WriteInt(m_cv_count[0] * m_cv_count[1]) && a.WriteDouble(m_cv.size(), m_cv.data());
}

bool ON_NurbsSurface::Scale(double s) {
  const int n = CVSize();
  for (size_t i = 0; i < m_cv.size(); i += n)
    for (int k = 0; k < m_dim; ++k) m_cv[i + k] *= s;
  return true;
}

ON_Interval ON_NurbsSurface::Domain(int dir) const {
  if (dir < 0 || dir > 1 || !IsValidLayout()) return {};
  return {m_knot[dir][m_order[dir] - 2], m_knot[dir][m_cv_count[dir] - 1]};
}

bool ON_NurbsSurface::Evaluate(double s, double t, double* point) const {
  if (!IsValidLayout() || m_order[0] > ON_NurbsBasis::kMaxOrder || m_order[1] > ON_NurbsBasis::kMaxOrder)
    return false;
  // Evaluate each row of control points in t, then the resulting curve in s.
  const int n = CVSize();
  ON_NurbsBasis tBasis(m_order[1], m_cv_count[1], m_knot[1].data());
  std::vector<double> column(static_cast<size_t>(m_cv_count[0]) * n);
  for (int i = 0; i < m_cv_count[0]; ++i)
    if (!tBasis.EvaluateCurve(n, false, CV(i, 0), t, 0, 0, column.data() + static_cast<size_t>(i) * n)) return false;
  ON_NurbsBasis sBasis(m_order[0], m_cv_count[0], m_knot[0].data());
  return sBasis.EvaluateCurve(m_dim, m_is_rat, column.data(), s, 0, 0, point);
}
