#pragma once
// Geometry classes read and written by the library: points, curves and
// NURBS surfaces, with evaluation and conversion to NURBS form.
#include <memory>
#include <vector>

#include "platform/opennurbs/ON_Object.h"

class ON_NurbsCurve;

class ON_Geometry : public ON_Object {
public:
  virtual int Dimension() const { return 3; }
  virtual bool ChangeDimension(int desired_dimension) { return desired_dimension == Dimension(); }
  // Scales about the origin.
  virtual bool Scale(double s) = 0;
  // The record describes geometry: sizes agree, numbers are finite, knots
  // do not decrease.  Geometry that is not valid does not evaluate.
  virtual bool IsValid() const { return true; }
  // Box of the geometry, computed from it (control points for curves and
  // surfaces, so it may be larger than the shape); bGrowBox unites it with
  // the box passed in.  False leaves the box as it was.
  virtual bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const = 0;
  ON_BoundingBox BoundingBox() const;
};

class ON_Point : public ON_Geometry {
  ON_OBJECT_DECLARE(ON_Point)
public:
  ON_Point() = default;
  explicit ON_Point(const ON_3dPoint& p) : point(p) {}
  ON::object_type ObjectType() const override { return ON::point_object; }
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;
  ON_3dPoint point;
};

class ON_Curve : public ON_Geometry {
public:
  ON::object_type ObjectType() const override { return ON::curve_object; }
  virtual ON_Interval Domain() const = 0;
  virtual bool SetDomain(double t0, double t1) = 0;
  // Point and derivatives at t: v[0] the point, v[k] the k-th derivative
  // (three doubles each).  side < 0 evaluates from the left at knots.
  virtual bool Evaluate(double t, int der_count, double* v, int side = 0) const = 0;
  // The unset point (ON_UNSET_VALUE coordinates) where evaluation fails.
  ON_3dPoint PointAt(double t) const;
  ON_3dPoint PointAtStart() const { return PointAt(Domain()[0]); }
  ON_3dPoint PointAtEnd() const { return PointAt(Domain()[1]); }
  // Unit tangent at t (zero vector where the derivative vanishes).
  ON_3dVector TangentAt(double t) const;
  bool EvTangent(double t, ON_3dPoint& point, ON_3dVector& tangent, int side = 0) const;
  // NURBS form with the same parameterisation: 0 none, 1 exact, 2 exact
  // with another parameterisation.
  virtual int GetNurbForm(ON_NurbsCurve& nurbs) const = 0;
  // A new NURBS form (caller owns), or null.
  ON_NurbsCurve* NurbsCurve() const;
  virtual bool Reverse() = 0;
};

class ON_NurbsCurve : public ON_Curve {
  ON_OBJECT_DECLARE(ON_NurbsCurve)
public:
  ON_NurbsCurve() = default;
  ON_NurbsCurve(int dimension, bool is_rational, int order, int cv_count);
  bool Create(int dimension, bool is_rational, int order, int cv_count);

  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  int Dimension() const override { return m_dim; }
  bool ChangeDimension(int desired_dimension) override;
  ON_Interval Domain() const override;
  bool SetDomain(double t0, double t1) override;
  bool Evaluate(double t, int der_count, double* v, int side = 0) const override;
  int GetNurbForm(ON_NurbsCurve& nurbs) const override;
  bool Reverse() override;
  bool IsValid() const override;
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;

  int Order() const { return m_order; }
  int Degree() const { return m_order - 1; }
  int CVCount() const { return m_cv_count; }
  int KnotCount() const { return m_order + m_cv_count - 2; }
  bool IsRational() const { return m_is_rat; }
  // 1 Euclidean, 2 homogeneous (rational control points store w*x, w*y, w*z, w).
  int CVStyle() const { return m_is_rat ? 2 : 1; }
  int CVSize() const { return m_dim + (m_is_rat ? 1 : 0); }
  double* CV(int i) { return m_cv.data() + static_cast<size_t>(i) * CVSize(); }
  const double* CV(int i) const { return m_cv.data() + static_cast<size_t>(i) * CVSize(); }
  bool SetCV(int i, const ON_3dPoint& p);
  bool SetCV(int i, const ON_4dPoint& homogeneous);
  bool GetCV(int i, ON_3dPoint& p) const;
  double Weight(int i) const { return m_is_rat ? CV(i)[m_dim] : 1.0; }
  double Knot(int i) const { return m_knot[static_cast<size_t>(i)]; }
  bool SetKnot(int i, double k);
  // Makes the curve clamped (end knots of full multiplicity) at the start
  // (end 0), the end (1) or both (2) without changing its shape.
  bool ClampEnd(int end);
  bool IsClamped(int end = 2) const;
  bool MakeRational();
  // Raises the degree without changing the shape (the curve is clamped
  // first); a lower desired degree than the curve's is refused.
  bool IncreaseDegree(int desired_degree);

  int m_dim = 0;
  bool m_is_rat = false;
  int m_order = 0;
  int m_cv_count = 0;
  std::vector<double> m_knot;
  std::vector<double> m_cv;

private:
  bool IsValidLayout() const;
  int FindSpan(double t, int side) const;
};

class ON_LineCurve : public ON_Curve {
  ON_OBJECT_DECLARE(ON_LineCurve)
public:
  ON_LineCurve() = default;
  ON_LineCurve(const ON_3dPoint& a, const ON_3dPoint& b);
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  int Dimension() const override { return m_dim; }
  bool ChangeDimension(int desired_dimension) override;
  ON_Interval Domain() const override { return m_t; }
  bool SetDomain(double t0, double t1) override;
  bool Evaluate(double t, int der_count, double* v, int side = 0) const override;
  int GetNurbForm(ON_NurbsCurve& nurbs) const override;
  bool Reverse() override;
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;
  ON_3dPoint m_from, m_to;
  ON_Interval m_t{0, 1};
  int m_dim = 3;
};

class ON_PolylineCurve : public ON_Curve {
  ON_OBJECT_DECLARE(ON_PolylineCurve)
public:
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  int Dimension() const override { return m_dim; }
  bool ChangeDimension(int desired_dimension) override;
  ON_Interval Domain() const override;
  bool SetDomain(double t0, double t1) override;
  bool Evaluate(double t, int der_count, double* v, int side = 0) const override;
  int GetNurbForm(ON_NurbsCurve& nurbs) const override;
  bool Reverse() override;
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;
  int PointCount() const { return static_cast<int>(m_pline.size()); }
  std::vector<ON_3dPoint> m_pline;
  std::vector<double> m_t;
  int m_dim = 3;
};

// Circular arc: a circle's plane and radius, an angle interval and the
// curve's parameter interval.
class ON_ArcCurve : public ON_Curve {
  ON_OBJECT_DECLARE(ON_ArcCurve)
public:
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  int Dimension() const override { return m_dim; }
  bool ChangeDimension(int desired_dimension) override;
  ON_Interval Domain() const override { return m_t; }
  bool SetDomain(double t0, double t1) override;
  bool Evaluate(double t, int der_count, double* v, int side = 0) const override;
  int GetNurbForm(ON_NurbsCurve& nurbs) const override;
  bool Reverse() override;
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;
  bool IsCircle() const;
  ON_Plane m_plane;
  double m_radius = 1.0;
  ON_Interval m_angle{0, 6.283185307179586};
  ON_Interval m_t{0, 6.283185307179586};
  int m_dim = 3;
};

// A chain of curve segments with a parameter interval each.
class ON_PolyCurve : public ON_Curve {
  ON_OBJECT_DECLARE(ON_PolyCurve)
public:
  ON_PolyCurve() = default;
  ON_PolyCurve(const ON_PolyCurve& other);
  ON_PolyCurve& operator=(const ON_PolyCurve& other);
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  int Dimension() const override;
  bool ChangeDimension(int desired_dimension) override;
  ON_Interval Domain() const override;
  bool SetDomain(double t0, double t1) override;
  bool Evaluate(double t, int der_count, double* v, int side = 0) const override;
  int GetNurbForm(ON_NurbsCurve& nurbs) const override;
  bool Reverse() override;
  bool IsValid() const override;
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;
  int Count() const { return static_cast<int>(m_segment.size()); }
  ON_Curve* SegmentCurve(int i) const { return i >= 0 && i < Count() ? m_segment[i].get() : nullptr; }
  // Appends a segment (taken over) whose domain follows the last one.
  bool Append(ON_Curve* curve);
  // Replaces nested polycurves by their segments.
  bool RemoveNesting();
  std::vector<std::unique_ptr<ON_Curve>> m_segment;
  std::vector<double> m_t;  // Count() + 1 parameters
};

class ON_Surface : public ON_Geometry {
public:
  // Where a curve in the parameter plane runs: along a constant first (x)
  // or second (y) parameter, or along the west, south, east or north side.
  enum ISO { not_iso = 0, x_iso = 1, y_iso = 2, W_iso = 3, S_iso = 4, E_iso = 5, N_iso = 6 };
  ON::object_type ObjectType() const override { return ON::surface_object; }
  virtual ON_Interval Domain(int dir) const = 0;
  virtual bool Evaluate(double s, double t, double* point) const = 0;
  // The unset point where evaluation fails.
  ON_3dPoint PointAt(double s, double t) const;
};

class ON_NurbsSurface : public ON_Surface {
  ON_OBJECT_DECLARE(ON_NurbsSurface)
public:
  bool Create(int dimension, bool is_rational, int order0, int order1, int cv_count0, int cv_count1);
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  int Dimension() const override { return m_dim; }
  ON_Interval Domain(int dir) const override;
  bool Evaluate(double s, double t, double* point) const override;
  bool IsValid() const override;
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;
  int CVSize() const { return m_dim + (m_is_rat ? 1 : 0); }
  double* CV(int i, int j) { return m_cv.data() + (static_cast<size_t>(i) * m_cv_count[1] + j) * CVSize(); }
  const double* CV(int i, int j) const {
    return m_cv.data() + (static_cast<size_t>(i) * m_cv_count[1] + j) * CVSize();
  }
  int KnotCount(int dir) const { return m_order[dir] + m_cv_count[dir] - 2; }
  int m_dim = 0;
  bool m_is_rat = false;
  int m_order[2] = {0, 0};
  int m_cv_count[2] = {0, 0};
  std::vector<double> m_knot[2];
  std::vector<double> m_cv;  // cv_count[0] * cv_count[1] control points, first index slowest

private:
  bool IsValidLayout() const;
};

// A rectangle in a plane: its parameter domains map linearly onto the
// plane's x and y extents.
class ON_PlaneSurface : public ON_Surface {
  ON_OBJECT_DECLARE(ON_PlaneSurface)
public:
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  ON_Interval Domain(int dir) const override { return dir == 0 || dir == 1 ? m_domain[dir] : ON_Interval(); }
  bool Evaluate(double s, double t, double* point) const override;
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;
  ON_Plane m_plane;
  ON_Interval m_domain[2] = {{0, 1}, {0, 1}};
  ON_Interval m_extents[2] = {{0, 1}, {0, 1}};
};

// A curve turned about an axis through an angle interval.  The first
// parameter is the angle's (over m_t), the second the curve's, unless
// the surface is transposed.
class ON_RevSurface : public ON_Surface {
  ON_OBJECT_DECLARE(ON_RevSurface)
public:
  ON_RevSurface() = default;
  ON_RevSurface(const ON_RevSurface& other);
  ON_RevSurface& operator=(const ON_RevSurface& other);
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  ON_Interval Domain(int dir) const override;
  bool Evaluate(double s, double t, double* point) const override;
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;
  std::unique_ptr<ON_Curve> m_curve;
  ON_3dPoint m_axis_from, m_axis_to{0, 0, 1};
  ON_Interval m_angle{0, 6.283185307179586};
  ON_Interval m_t{0, 6.283185307179586};
  bool m_bTransposed = false;
  // Box stored with the surface; written back while it is valid, else the
  // computed one is written.
  ON_BoundingBox m_bbox;
};

// The sum of two curves from a base point: the point at (s, t) is
// m_basepoint + m_curve[0](s) + m_curve[1](t).
class ON_SumSurface : public ON_Surface {
  ON_OBJECT_DECLARE(ON_SumSurface)
public:
  ON_SumSurface() = default;
  ON_SumSurface(const ON_SumSurface& other);
  ON_SumSurface& operator=(const ON_SumSurface& other);
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  ON_Interval Domain(int dir) const override;
  bool Evaluate(double s, double t, double* point) const override;
  bool IsValid() const override;
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;
  // The same surface as one NURBS surface: the curves' knots, and the sums of
  // their control points (weights multiplied where either is rational). It
  // keeps the parameters where the curves' NURBS forms keep theirs (an arc's
  // does not).
  bool GetNurbForm(ON_NurbsSurface& nurbs) const;
  std::unique_ptr<ON_Curve> m_curve[2];
  ON_3dPoint m_basepoint;
  // Box stored with the surface, written back while it is valid.
  ON_BoundingBox m_bbox;
};
