#include "platform/opennurbs/ON_NurbsBasis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

ON_NurbsBasis::ON_NurbsBasis(int order, int cv_count, const double* knots) : m_order(order), m_cv_count(cv_count) {
  const int k = order + cv_count - 2;
  m_u.resize(static_cast<size_t>(k) + 2);
  m_u.front() = knots[0];
  std::copy(knots, knots + k, m_u.begin() + 1);
  m_u.back() = knots[k - 1];
}

int ON_NurbsBasis::Span(double t, int side) const {
  const int p = m_order - 1, n = m_cv_count - 1;
  if (t >= m_u[n + 1]) {
    // The last non-empty span.
    int s = n;
    while (s > p && m_u[s] == m_u[n + 1]) --s;
    return s;
  }
  if (t <= m_u[p]) {
    int s = p;
    while (s < n && m_u[s + 1] == m_u[p]) ++s;
    return s;
  }
  int lo = p, hi = n + 1;
  // Largest s with u[s] <= t (or u[s] < t from the left).
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (side < 0 ? m_u[mid] < t : m_u[mid] <= t) lo = mid;
    else hi = mid;
  }
  return lo;
}

void ON_NurbsBasis::Derivatives(int span, double t, int der_count, std::vector<double>& ders) const {
  const int p = m_order - 1;
  std::vector<double> ndu(static_cast<size_t>(m_order * m_order)), left(m_order), right(m_order);
  auto NDU = [&](int r, int c) -> double& { return ndu[static_cast<size_t>(r * m_order + c)]; };
  NDU(0, 0) = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = t - m_u[span + 1 - j];
    right[j] = m_u[span + j] - t;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      NDU(j, r) = right[r + 1] + left[j - r];
      double temp = NDU(j, r) != 0 ? NDU(r, j - 1) / NDU(j, r) : 0.0;
      NDU(r, j) = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    NDU(j, j) = saved;
  }
  ders.assign(static_cast<size_t>((der_count + 1) * m_order), 0.0);
  for (int j = 0; j <= p; ++j) ders[j] = NDU(j, p);
  std::vector<double> a(static_cast<size_t>(2 * m_order));
  for (int r = 0; r <= p; ++r) {
    int s1 = 0, s2 = 1;
    std::fill(a.begin(), a.end(), 0.0);
    a[0] = 1.0;
    for (int k = 1; k <= std::min(der_count, p); ++k) {
      double d = 0.0;
      int rk = r - k, pk = p - k;
      if (r >= k) {
        a[s2 * m_order] = NDU(pk + 1, rk) != 0 ? a[s1 * m_order] / NDU(pk + 1, rk) : 0.0;
        d = a[s2 * m_order] * NDU(rk, pk);
      }
      int j1 = rk >= -1 ? 1 : -rk;
      int j2 = (r - 1 <= pk) ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2 * m_order + j] =
            NDU(pk + 1, rk + j) != 0 ? (a[s1 * m_order + j] - a[s1 * m_order + j - 1]) / NDU(pk + 1, rk + j) : 0.0;
        d += a[s2 * m_order + j] * NDU(rk + j, pk);
      }
      if (r <= pk) {
        a[s2 * m_order + k] = NDU(pk + 1, r) != 0 ? -a[s1 * m_order + k - 1] / NDU(pk + 1, r) : 0.0;
        d += a[s2 * m_order + k] * NDU(r, pk);
      }
      ders[static_cast<size_t>(k * m_order + r)] = d;
      std::swap(s1, s2);
    }
  }
  double f = p;
  for (int k = 1; k <= der_count; ++k) {
    for (int j = 0; j <= p; ++j) ders[static_cast<size_t>(k * m_order + j)] *= f;
    f *= (p - k);
  }
}

bool ON_NurbsBasis::EvaluateCurve(int dim, bool rational, const double* cv, double t, int der_count, int side,
                                  double* v) const {
  const int p = m_order - 1, cvSize = dim + (rational ? 1 : 0);
  const int span = Span(t, side);
  std::vector<double> ders;
  Derivatives(span, t, der_count, ders);
  // Homogeneous derivatives first.
  std::vector<double> h(static_cast<size_t>((der_count + 1) * cvSize), 0.0);
  for (int k = 0; k <= der_count; ++k)
    for (int j = 0; j <= p; ++j) {
      const double* c = cv + static_cast<size_t>(span - p + j) * cvSize;
      double b = ders[static_cast<size_t>(k * m_order + j)];
      for (int d = 0; d < cvSize; ++d) h[static_cast<size_t>(k * cvSize + d)] += b * c[d];
    }
  if (!rational) {
    std::copy(h.begin(), h.end(), v);
    return true;
  }
  // Quotient rule: C^(k) = (A^(k) - sum_{i=1..k} binom(k,i) w^(i) C^(k-i)) / w.
  const double w0 = h[static_cast<size_t>(dim)];
  if (w0 == 0) return false;
  for (int k = 0; k <= der_count; ++k) {
    for (int d = 0; d < dim; ++d) {
      double value = h[static_cast<size_t>(k * cvSize + d)];
      double binom = 1.0;
      for (int i = 1; i <= k; ++i) {
        binom = binom * (k - i + 1) / i;
        value -= binom * h[static_cast<size_t>(i * cvSize + dim)] * v[(k - i) * dim + d];
      }
      v[k * dim + d] = value / w0;
    }
  }
  return true;
}

void ON_NurbsBasis::ClampStart(int cv_size, int order, int& cv_count, std::vector<double>& knots,
                               std::vector<double>& cv) {
  const int p = order - 1;
  // Full knot vector, then knot insertion of a = u[p] (Boehm) until the
  // first p + 1 knots of some window are all a.
  std::vector<double> u(knots.size() + 2);
  u.front() = knots.front();
  std::copy(knots.begin(), knots.end(), u.begin() + 1);
  u.back() = knots.back();
  const double a = u[p];
  auto multiplicity = [&]() {
    int m = 0;
    for (int i = 1; i <= p; ++i) m += u[i] == a ? 1 : 0;
    return m;
  };
  for (int guard = 0; multiplicity() < p && guard <= p; ++guard) {
    int k = p;
    while (k + 1 < static_cast<int>(u.size()) - 1 && u[k + 1] <= a) ++k;
    std::vector<double> q(cv.size() + static_cast<size_t>(cv_size));
    const int n = cv_count;
    for (int i = 0; i <= k - p; ++i)
      std::copy_n(cv.begin() + static_cast<ptrdiff_t>(i) * cv_size, cv_size, q.begin() + static_cast<ptrdiff_t>(i) * cv_size);
    for (int i = k - p + 1; i <= k; ++i) {
      double denom = u[i + p] - u[i];
      double alpha = denom != 0 ? (a - u[i]) / denom : 0.0;
      for (int d = 0; d < cv_size; ++d)
        q[static_cast<size_t>(i * cv_size + d)] =
            alpha * cv[static_cast<size_t>(i * cv_size + d)] + (1 - alpha) * cv[static_cast<size_t>((i - 1) * cv_size + d)];
    }
    for (int i = k; i < n; ++i)
      std::copy_n(cv.begin() + static_cast<ptrdiff_t>(i) * cv_size, cv_size, q.begin() + static_cast<ptrdiff_t>(i + 1) * cv_size);
    u.insert(u.begin() + k + 1, a);
    cv = std::move(q);
    ++cv_count;
  }
  // Drop the control points before the clamped window: the curve starts
  // where p knots equal a.
  int first = 0;
  while (first + p < static_cast<int>(u.size()) && !(u[first + 1] == a && u[first + p] == a)) ++first;
  if (first > 0) {
    u.erase(u.begin(), u.begin() + first);
    cv.erase(cv.begin(), cv.begin() + static_cast<ptrdiff_t>(first) * cv_size);
    cv_count -= first;
  }
  knots.assign(u.begin() + 1, u.end() - 1);
}
