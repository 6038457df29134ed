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
  // a is inserted until it appears p times: the curve then starts at a
  // control point.
  auto multiplicity = [&]() { return static_cast<int>(std::count(u.begin() + 1, u.end() - 1, a)); };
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
  const int first = static_cast<int>(std::find(u.begin() + 1, u.end(), a) - u.begin()) - 1;
  if (first > 0) {
    u.erase(u.begin(), u.begin() + first);
    cv.erase(cv.begin(), cv.begin() + static_cast<ptrdiff_t>(first) * cv_size);
    cv_count -= first;
  }
  knots.assign(u.begin() + 1, u.end() - 1);
}

namespace {

double binomial(int n, int k) {
  double b = 1;
  for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
  return b;
}

}  // namespace

void ON_NurbsBasis::ElevateDegree(int cv_size, int& order, int& cv_count, std::vector<double>& knots,
                                  std::vector<double>& cv, int t) {
  if (t <= 0) return;
  // Piece by piece: each span is made a Bezier segment by knot insertion,
  // raised, and the knots inserted are removed again from the result.
  const int p = order - 1, ph = p + t, ph2 = ph / 2;
  const int n = cv_count - 1;
  std::vector<double> U(knots.size() + 2);
  U.front() = knots.front();
  std::copy(knots.begin(), knots.end(), U.begin() + 1);
  U.back() = knots.back();
  const int m = n + p + 1;
  std::vector<std::vector<double>> bezalfs(static_cast<size_t>(ph) + 1, std::vector<double>(static_cast<size_t>(p) + 1, 0.0));
  bezalfs[0][0] = bezalfs[ph][p] = 1.0;
  for (int i = 1; i <= ph2; ++i) {
    const double inv = 1.0 / binomial(ph, i);
    for (int j = std::max(0, i - t); j <= std::min(p, i); ++j) bezalfs[i][j] = inv * binomial(p, j) * binomial(t, i - j);
  }
  for (int i = ph2 + 1; i <= ph - 1; ++i)
    for (int j = std::max(0, i - t); j <= std::min(p, i); ++j) bezalfs[i][j] = bezalfs[ph - i][p - j];

  // Upper bounds of the result's size: every span may add t points.
  const size_t spans = static_cast<size_t>(m) + 1;
  using Point = std::vector<double>;
  std::vector<Point> Pw(static_cast<size_t>(n) + 1, Point(static_cast<size_t>(cv_size)));
  for (int i = 0; i <= n; ++i) std::copy_n(cv.begin() + static_cast<ptrdiff_t>(i) * cv_size, cv_size, Pw[i].begin());
  std::vector<Point> Qw(static_cast<size_t>(n + 1) + spans * t, Point(static_cast<size_t>(cv_size), 0.0));
  std::vector<double> Uh(U.size() + spans * t + static_cast<size_t>(ph) + 1, 0.0);
  std::vector<Point> bpts(static_cast<size_t>(p) + 1), ebpts(static_cast<size_t>(ph) + 1, Point(cv_size)),
      nextbpts(static_cast<size_t>(p) + 1);
  std::vector<double> alfs(static_cast<size_t>(p) + 1);
  auto blend = [cv_size](Point& a, double f, const Point& b) {
    for (int d = 0; d < cv_size; ++d) a[d] = f * a[d] + (1.0 - f) * b[d];
  };

  int mh = ph, kind = ph + 1, r = -1, a = p, b = p + 1, cind = 1;
  double ua = U[0];
  Qw[0] = Pw[0];
  for (int i = 0; i <= ph; ++i) Uh[i] = ua;
  for (int i = 0; i <= p; ++i) bpts[i] = Pw[i];
  while (b < m) {
    const int i0 = b;
    while (b < m && U[b] == U[b + 1]) ++b;
    const int mul = b - i0 + 1;
    mh += mul + t;
    const double ub = U[b];
    const int oldr = r;
    r = p - mul;
    const int lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
    const int rbz = r > 0 ? ph - (r + 1) / 2 : ph;
    if (r > 0) {
      const double numer = ub - ua;
      for (int k = p; k > mul; --k) alfs[k - mul - 1] = numer / (U[a + k] - ua);
      for (int j = 1; j <= r; ++j) {
        const int save = r - j, s = mul + j;
        for (int k = p; k >= s; --k) blend(bpts[k], alfs[k - s], bpts[k - 1]);
        nextbpts[save] = bpts[p];
      }
    }
    for (int i = lbz; i <= ph; ++i) {
      std::fill(ebpts[i].begin(), ebpts[i].end(), 0.0);
      for (int j = std::max(0, i - t); j <= std::min(p, i); ++j)
        for (int d = 0; d < cv_size; ++d) ebpts[i][d] += bezalfs[i][j] * bpts[j][d];
    }
    if (oldr > 1) {
      int first = kind - 2, last = kind;
      const double den = ub - ua;
      const double bet = (ub - Uh[kind - 1]) / den;
      for (int tr = 1; tr < oldr; ++tr) {
        int i = first, j = last, kj = j - kind + 1;
        while (j - i > tr) {
          if (i < cind) blend(Qw[i], (ub - Uh[i]) / (ua - Uh[i]), Qw[i - 1]);
          if (j >= lbz) {
            const double f = j - tr <= kind - ph + oldr ? (ub - Uh[j - tr]) / den : bet;
            blend(ebpts[kj], f, ebpts[kj + 1]);
          }
          ++i;
          --j;
          --kj;
        }
        --first;
        ++last;
      }
    }
    if (a != p)
      for (int i = 0; i < ph - oldr; ++i) Uh[kind++] = ua;
    for (int j = lbz; j <= rbz; ++j) Qw[cind++] = ebpts[j];
    if (b < m) {
      for (int j = 0; j < r; ++j) bpts[j] = nextbpts[j];
      for (int j = r; j <= p; ++j) bpts[j] = Pw[b - p + j];
      a = b;
      ++b;
      ua = ub;
    } else {
      for (int i = 0; i <= ph; ++i) Uh[kind + i] = ub;
    }
  }
  const int nh = mh - ph - 1;
  order = ph + 1;
  cv_count = nh + 1;
  cv.assign(static_cast<size_t>(cv_count) * cv_size, 0.0);
  for (int i = 0; i < cv_count; ++i) std::copy(Qw[i].begin(), Qw[i].end(), cv.begin() + static_cast<ptrdiff_t>(i) * cv_size);
  // Back to the convention without the outermost knots.
  knots.assign(Uh.begin() + 1, Uh.begin() + (nh + ph + 1));
}
