#pragma once
// B-spline basis functions over a knot vector in the 3DM convention
// (order + cv_count - 2 knots: without the two outermost knots, which do
// not influence the curve).
#include <vector>

class ON_NurbsBasis {
public:
  // Evaluation works in memory quadratic in the order; higher orders than
  // this are refused.
  static constexpr int kMaxOrder = 128;
  ON_NurbsBasis(int order, int cv_count, const double* knots);
  // Span s with knot[s] <= t < knot[s+1] in full-vector indices (degree <= s < cv_count);
  // side < 0 picks the span to the left of an interior knot.
  int Span(double t, int side) const;
  // Values and derivatives up to der_count of the order basis functions of span s at t:
  // ders[k * order + j] is the k-th derivative of function s - degree + j.
  void Derivatives(int span, double t, int der_count, std::vector<double>& ders) const;
  // Point and derivatives of a curve with cv_size = dim (+1 when rational) doubles per control point.
  bool EvaluateCurve(int dim, bool rational, const double* cv, double t, int der_count, int side, double* v) const;
  // Inserts the curve's start parameter until the curve starts at a control point.
  static void ClampStart(int cv_size, int order, int& cv_count, std::vector<double>& knots, std::vector<double>& cv);
  // Raises the degree of a curve clamped at both ends by t without changing
  // its shape or its continuity at interior knots (each knot's multiplicity
  // grows by t).  Rational control points are raised in homogeneous form.
  static void ElevateDegree(int cv_size, int& order, int& cv_count, std::vector<double>& knots, std::vector<double>& cv,
                            int t);

private:
  int m_order, m_cv_count;
  std::vector<double> m_u;  // full knot vector: cv_count + order values
};
