#pragma once

#include "platform/kernel/IwCurve.h"

#include <vector>

struct NLibCurve;

// A (possibly rational) B-spline curve. Curves made from analytic shapes keep
// their exact form inside and show it as a B-spline.
class IwBSplineCurve : public IwCurve
{
public:
    using IwCurve::IwCurve;

    long GetType() const override { return IW_TYPE_BSPLINE_CURVE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_BSPLINE_CURVE || IwCurve::IsKindOf(type); }
    IwCurve* Copy(IwContext& context) const override;

    long GetDegree() const;
    bool IsRational() const;
    // Control points (2D curves give z = 0), their weights (all 1 when not
    // rational) and the full knot vector with repeated knots written out.
    void GetControlPoints(IwTArray<IwPoint3d>& points) const;
    void GetWeights(IwTArray<double>& weights) const;
    void GetKnots(IwTArray<double>& knots) const;

    // The data of the clamped (non-periodic) form for bulk algorithms, copied into
    // caller storage without allocating: GetControlPointCount homogeneous points
    // (w·x, w·y, w·z, w: four doubles each) and count + degree + 1 knots. A
    // periodic curve is shown as its clamped equivalent.
    long GetControlPointCount() const;
    void CopyHomogeneousData(double* knots, double* points) const;
    // What GetDegree, IsRational, GetKnots, GetControlPoints and GetWeights give, in one read of the curve:
    // the full knot vector and the homogeneous control points (w·x, w·y, w·z, w: four doubles each), the
    // unclamped ends of the stored form included. False, the vectors left empty, when the knot vector does
    // not fit the points as a clamped one would (a periodic form) or the curve has no B-spline form.
    bool GetStoredData(long& degree, bool& rational, std::vector<double>& knots, std::vector<double>& points) const;

    // Whether the curve follows one circular arc: `samples` points at equal
    // parameter steps lie within the tolerance of the circle through three of them
    // (and of its plane); radius receives the circle's radius.
    bool IsArc(long samples, double tolerance, double& radius) const;

    // A new non-rational B-spline within the tolerance of this 3D curve over the same interval, made in
    // the context; an error for 2D curves and when no approximation meets the tolerance.
    IwStatus ApproximateRationalCurve(IwContext& context, double tolerance, IwBSplineCurve*& result) const;

    // Replaces the curve's shape from a fitting-library record, keeping the
    // object and its attributes; a dimension of 2 keeps the curve in a
    // parameter plane.
    IwStatus ReplaceFromRecord(const NLibCurve& record, long dimension);

    // Knot edits in place, keeping the object and its attributes. RemoveExtraKnots removes every interior
    // knot whose removal moves the curve by no more than the tolerance, as often as that goes on working.
    // InsertOneKnot raises the multiplicity of the value (inside the interval) by the given count; the
    // shape does not change.
    IwStatus RemoveExtraKnots(double tolerance);
    IwStatus InsertOneKnot(double value, long multiplicity);
    // Raises the degree to the given one (no change when it is not higher); the shape does not change.
    IwStatus RaiseDegree(long degree);

    // A curve from its data; weights may be empty for a non-rational curve.
    static IwStatus CreateFromData(IwContext& context, long dimension, long degree, const IwTArray<double>& knots,
                                   const IwTArray<IwPoint3d>& points, const IwTArray<double>& weights,
                                   IwBSplineCurve*& curve);
    // A new curve in a parameter plane: this curve's clamped B-spline form (its x and y) with its first
    // control point (or its last) at the point, weights and knots kept, as CreateFromData makes it from that
    // data, without copying the data out. An error where that form is not clamped (periodic).
    IwStatus CreateWithEndMoved(IwContext& context, bool first, const IwPoint2d& point, IwBSplineCurve*& curve) const;
    // A circular arc on the frame's x and y axes from startDegrees to endDegrees
    // (endDegrees > startDegrees); 0 to 360 gives the full circle.
    static IwStatus CreateArc(IwContext& context, long dimension, const IwAxis2Placement& frame, double radius,
                              double startDegrees, double endDegrees, IwBSplineCurve*& curve);
    // An elliptical arc with radii along the frame's x and y axes; angles as for arcs.
    static IwStatus CreateEllipse(IwContext& context, long dimension, const IwAxis2Placement& frame,
                                  double xRadius, double yRadius, double startDegrees, double endDegrees,
                                  IwBSplineCurve*& curve);
};

// A straight line segment.
class IwLine : public IwBSplineCurve
{
public:
    using IwBSplineCurve::IwBSplineCurve;

    long GetType() const override { return IW_TYPE_LINE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_LINE || IwBSplineCurve::IsKindOf(type); }
    IwCurve* Copy(IwContext& context) const override;

    // The segment from start to end, parametrised by length.
    static IwStatus CreateLineSegment(IwContext& context, long dimension, const IwPoint3d& start,
                                      const IwPoint3d& end, IwLine*& line);
};
