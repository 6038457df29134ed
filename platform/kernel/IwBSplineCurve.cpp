/*
 * Builds B-spline curves, arcs, ellipses and line segments as OCCT geometry and reads a curve's
 * B-spline data back out. Each creating function fills an IwCurveGeometry with one OCCT curve, 2D
 * or 3D, and the parameter interval in use, then moves it into a new curve object. They set the
 * output pointer to null first and assign it last, so a failure status comes with a null pointer.
 * The getters work from the B-spline form given by Geometry().Nurbs(), and a curve without that
 * form reads as degree 0 and adds nothing to the arrays.
 */
#include "platform/kernel/IwBSplineCurve.h"

#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctNLib.h"

#include <BSplCLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax22d.hxx>
#include <gp_Circ.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Elips.hxx>
#include <gp_Elips2d.hxx>

#include <cmath>
#include <numbers>

namespace
{
// Radians in one degree: the interface takes degrees, while OCCT circles and ellipses run in
// radians, so 90 becomes pi / 2.
constexpr double kDegree = std::numbers::pi / 180.0;

// T is the class of the caller, so a copied IwLine is an IwLine again and not a plain B-spline
// curve. The geometry is cloned first and the attributes are carried over once the new object
// exists; the cast is there because the source arrives const.
template <class T>
T* CopyAs(const T& source, IwContext& context)
{
    auto* copy = new T(context, source.Geometry().Clone());
    const_cast<T&>(source).CarryAttributesTo(*copy);
    return copy;
}

bool IsCurveDimension(long dimension)
{
    return dimension == 2 || dimension == 3;
}

// A two-dimensional curve takes the x and y of its frame, which must lie in a
// plane parallel to the xy plane; a frame facing down runs clockwise.
bool FlatPlacement(const IwVector3d& origin, const IwVector3d& x, const IwVector3d& y, const IwVector3d& z,
                   gp_Ax22d& placement)
{
    // For a unit z axis, x and y parts near zero mean that it points straight up or straight down;
    // a tilted frame is refused because dropping z would distort the shape.
    if (std::abs(z.x) > 1e-9 || std::abs(z.y) > 1e-9)
        return false;
    // Passing both axes keeps the turning sense: x = (1, 0) with y = (0, -1) gives a placement
    // whose angles grow clockwise.
    placement = gp_Ax22d(gp_Pnt2d(origin.x, origin.y), gp_Dir2d(x.x, x.y), gp_Dir2d(y.x, y.y));
    return true;
}

// Runs an OCCT construction; its exceptions become a failure status.
template <class F>
IwStatus Construct(F&& make)
{
    try
    {
        // A callback returns false for cases it refuses itself, and both ways of failing give the
        // same status. Exceptions that do not derive from Standard_Failure pass through to the
        // caller.
        return make() ? IW_SUCCESS : IW_ERR_GENERAL;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
}

IwCurve* IwBSplineCurve::Copy(IwContext& context) const
{
    return CopyAs(*this, context);
}

// Returns 0 when there is no B-spline form, a value no real curve has, since degrees start at 1.
long IwBSplineCurve::GetDegree() const
{
    const Handle(Geom_BSplineCurve)& nurbs = Geometry().Nurbs();
    return nurbs.IsNull() ? 0 : nurbs->Degree();
}

bool IwBSplineCurve::IsRational() const
{
    const Handle(Geom_BSplineCurve)& nurbs = Geometry().Nurbs();
    return !nurbs.IsNull() && nurbs->IsRational();
}

// Adds to the array without emptying it first, so a caller that reuses an array must clear it.
void IwBSplineCurve::GetControlPoints(IwTArray<IwPoint3d>& points) const
{
    const Handle(Geom_BSplineCurve)& nurbs = Geometry().Nurbs();
    if (nurbs.IsNull())
        return;
    // OCCT numbers poles from 1 to NbPoles inclusive, unlike the zero-based arrays on this side.
    for (int i = 1; i <= nurbs->NbPoles(); ++i)
        points.Add(FromOcct(nurbs->Pole(i).XYZ()));
}

void IwBSplineCurve::GetWeights(IwTArray<double>& weights) const
{
    const Handle(Geom_BSplineCurve)& nurbs = Geometry().Nurbs();
    if (nurbs.IsNull())
        return;
    // Walks the poles in the same order as GetControlPoints, so entry i of one array belongs to
    // entry i of the other when both started empty.
    for (int i = 1; i <= nurbs->NbPoles(); ++i)
        weights.Add(nurbs->Weight(i));
}

void IwBSplineCurve::GetKnots(IwTArray<double>& knots) const
{
    const Handle(Geom_BSplineCurve)& nurbs = Geometry().Nurbs();
    if (nurbs.IsNull())
        return;
    // The sequence repeats each knot by its multiplicity: knots 0 and 1 with multiplicities 4 and
    // 4 come out as 0, 0, 0, 0, 1, 1, 1, 1.
    for (double knot : nurbs->KnotSequence())
        knots.Add(knot);
}

// The new geometry is put together in a local value and moved in at the end, so a record that does
// not convert leaves the curve as it was.
IwStatus IwBSplineCurve::ReplaceFromRecord(const NLibCurve& record, long dimension)
{
    Handle(Geom_BSplineCurve) curve = FromNLib(record);
    if (curve.IsNull())
        return IW_ERR_GENERAL;
    IwCurveGeometry geometry;
    geometry.interval = {curve->FirstParameter(), curve->LastParameter()};
    if (dimension == 2)
    {
        // The record converts to a 3D curve; for a parameter plane its poles are rebuilt from x
        // and y alone, with weights, knots and degree unchanged.
        TColgp_Array1OfPnt2d poles(1, curve->NbPoles());
        for (int i = 1; i <= curve->NbPoles(); ++i)
            poles(i) = gp_Pnt2d(curve->Pole(i).X(), curve->Pole(i).Y());
        // Sized to the poles because OCCT fills the array one weight per pole, with 1 for each
        // when the curve is not rational.
        TColStd_Array1OfReal weights(1, curve->NbPoles());
        curve->Weights(weights);
        geometry.curve2d = new Geom2d_BSplineCurve(poles, weights, curve->Knots(), curve->Multiplicities(),
                                                   curve->Degree());
    }
    else
    {
        geometry.curve3d = curve;
    }
    Geometry() = std::move(geometry);
    // Called after the move, so that it sees the new shape and interval.
    IwGeometryChanged(Geometry());
    return IW_SUCCESS;
}

// The knots come written out in full, so their number is fixed by the rest: a cubic with 5 points
// needs 5 + 3 + 1 = 9. Weights are either absent or one per point. A dimension of 2 uses only x
// and y; other values take the 3D path.
IwStatus IwBSplineCurve::CreateFromData(IwContext& context, long dimension, long degree, const IwTArray<double>& knots,
                                        const IwTArray<IwPoint3d>& points, const IwTArray<double>& weights,
                                        IwBSplineCurve*& curve)
{
    curve = nullptr;
    const int count = static_cast<int>(points.GetSize());
    if (degree < 1 || count < degree + 1 || knots.GetSize() != points.GetSize() + degree + 1 ||
        (!weights.IsEmpty() && weights.GetSize() != points.GetSize()))
        return IW_ERR_GENERAL;
    // The counts are checked above; what OCCT's constructors refuse, such as decreasing knots or a
    // weight of zero, arrives as an exception and becomes the error status.
    return Construct([&] {
        TColStd_Array1OfReal flat(1, static_cast<int>(knots.GetSize()));
        for (int i = 0; i < flat.Length(); ++i)
            flat(i + 1) = knots[i];
        // OCCT wants distinct knots with multiplicities. For a cubic, 0, 0, 0, 0, 0.5, 1, 1, 1, 1
        // becomes 0, 0.5, 1 with 4, 1, 4. The distinct count has to be known before the arrays can
        // be sized.
        TColStd_Array1OfReal distinct(1, BSplCLib::KnotsLength(flat));
        TColStd_Array1OfInteger mults(1, distinct.Length());
        BSplCLib::Knots(flat, distinct, mults);
        TColStd_Array1OfReal w(1, count);
        // Weights of 1 stand in for an empty array, so one constructor serves both cases; OCCT
        // stores a curve whose weights are all equal as non-rational.
        for (int i = 0; i < count; ++i)
            w(i + 1) = weights.IsEmpty() ? 1.0 : weights[i];
        IwCurveGeometry geometry;
        if (dimension == 2)
        {
            TColgp_Array1OfPnt2d poles(1, count);
            for (int i = 0; i < count; ++i)
                poles(i + 1) = gp_Pnt2d(points[i].x, points[i].y);
            geometry.curve2d = new Geom2d_BSplineCurve(poles, w, distinct, mults, static_cast<int>(degree));
            // Taken from the curve and not from the outer knots, since the domain of an unclamped
            // curve starts and ends inside its knot vector.
            geometry.interval = {geometry.curve2d->FirstParameter(), geometry.curve2d->LastParameter()};
        }
        else
        {
            TColgp_Array1OfPnt poles(1, count);
            for (int i = 0; i < count; ++i)
                poles(i + 1) = ToOcct(points[i]);
            geometry.curve3d = new Geom_BSplineCurve(poles, w, distinct, mults, static_cast<int>(degree));
            geometry.interval = {geometry.curve3d->FirstParameter(), geometry.curve3d->LastParameter()};
        }
        curve = new IwBSplineCurve(context, std::move(geometry));
        return true;
    });
}

IwStatus IwBSplineCurve::CreateWithEndMoved(IwContext& context, bool first, const IwPoint2d& point,
                                            IwBSplineCurve*& curve) const
{
    curve = nullptr;
    return Construct([&] {
        // The form the curve shows (made once and kept: the curve's meshing reads it too).
        const Handle(Geom_BSplineCurve)& nurbs = Geometry().Nurbs();
        // A periodic curve has no first or last control point to move.
        if (nurbs.IsNull() || nurbs->IsPeriodic())
            return false;
        const int degree = nurbs->Degree();
        const TColStd_Array1OfInteger& mults = nurbs->Multiplicities();
        // Only with a multiplicity of degree + 1 does the curve start and end exactly on its outer
        // control points; otherwise moving the pole would not put the curve's end at the point.
        if (mults.First() != degree + 1 || mults.Last() != degree + 1)
            return false;
        TColgp_Array1OfPnt2d poles(1, nurbs->NbPoles());
        for (int i = 1; i <= nurbs->NbPoles(); ++i)
            poles(i) = gp_Pnt2d(nurbs->Pole(i).X(), nurbs->Pole(i).Y());
        // With 5 poles this is pole 1 or pole 5. Only the knot span next to that end changes
        // shape, because an outer pole of a clamped curve has no influence beyond it.
        poles(first ? 1 : poles.Upper()) = gp_Pnt2d(point.x, point.y);
        TColStd_Array1OfReal weights(1, nurbs->NbPoles());
        nurbs->Weights(weights);
        IwCurveGeometry geometry;
        geometry.curve2d = new Geom2d_BSplineCurve(poles, weights, nurbs->Knots(), mults, degree);
        geometry.interval = {geometry.curve2d->FirstParameter(), geometry.curve2d->LastParameter()};
        curve = new IwBSplineCurve(context, std::move(geometry));
        return true;
    });
}

IwStatus IwBSplineCurve::CreateArc(IwContext& context, long dimension, const IwAxis2Placement& frame, double radius,
                                   double startDegrees, double endDegrees, IwBSplineCurve*& curve)
{
    curve = nullptr;
    // Written as negated comparisons so that a NaN radius or angle is refused too.
    if (!(radius > 0) || !(endDegrees > startDegrees) || !IsCurveDimension(dimension))
        return IW_ERR_GENERAL;
    return Construct([&] {
        IwCurveGeometry geometry;
        if (dimension == 2)
        {
            gp_Ax22d placement;
            if (!FlatPlacement(frame.GetOrigin(), frame.GetXAxis(), frame.GetYAxis(), frame.GetZAxis(), placement))
                return false;
            geometry.curve2d = new Geom2d_Circle(gp_Circ2d(placement, radius));
        }
        else
        {
            geometry.curve3d = new Geom_Circle(gp_Circ(ToOcct(frame), radius));
        }
        // The OCCT curve is the full circle; the interval alone cuts out the arc. From 0 to 360 it
        // is 0 to 2 pi.
        geometry.interval = {startDegrees * kDegree, endDegrees * kDegree};
        curve = new IwBSplineCurve(context, std::move(geometry));
        return true;
    });
}

IwStatus IwBSplineCurve::CreateEllipse(IwContext& context, long dimension, const IwAxis2Placement& frame,
                                       double xRadius, double yRadius, double startDegrees, double endDegrees,
                                       IwBSplineCurve*& curve)
{
    curve = nullptr;
    if (!(xRadius > 0) || !(yRadius > 0) || !(endDegrees > startDegrees) || !IsCurveDimension(dimension))
        return IW_ERR_GENERAL;
    return Construct([&] {
        IwCurveGeometry geometry;
        // The major axis must come first: when it is y, lay the ellipse's first
        // axis along y (the second then runs along -x) and shift the angles by a
        // quarter turn, so that angle 0 still lies on the frame's x axis.
        const bool majorAlongX = xRadius >= yRadius;
        // With xRadius 1 and yRadius 3 the major radius 3 lies along y. Angle 0 becomes parameter
        // -pi / 2, where the cosine is 0 and the sine is -1, which gives 1 along x; angle 90
        // becomes parameter 0 and gives 3 along y.
        const IwVector3d first = majorAlongX ? frame.GetXAxis() : frame.GetYAxis();
        const IwVector3d second = majorAlongX ? frame.GetYAxis() : frame.GetXAxis() * -1.0;
        // OCCT refuses an ellipse whose major radius is smaller than its minor one, hence the
        // sorting.
        const double major = std::max(xRadius, yRadius);
        const double minor = std::min(xRadius, yRadius);
        const double shift = majorAlongX ? 0 : -std::numbers::pi / 2;
        if (dimension == 2)
        {
            gp_Ax22d placement;
            if (!FlatPlacement(frame.GetOrigin(), first, second, frame.GetZAxis(), placement))
                return false;
            geometry.curve2d = new Geom2d_Ellipse(gp_Elips2d(placement, major, minor));
        }
        else
        {
            // Only z and the first axis are passed; OCCT derives the second as z cross first,
            // which for a right-handed frame equals the one computed above.
            const gp_Ax2 axis(ToOcct(frame.GetOrigin()), ToOcct(frame.GetZAxis()).XYZ(), ToOcct(first).XYZ());
            geometry.curve3d = new Geom_Ellipse(gp_Elips(axis, major, minor));
        }
        geometry.interval = {startDegrees * kDegree + shift, endDegrees * kDegree + shift};
        curve = new IwBSplineCurve(context, std::move(geometry));
        return true;
    });
}

IwCurve* IwLine::Copy(IwContext& context) const
{
    return CopyAs(*this, context);
}

IwStatus IwLine::CreateLineSegment(IwContext& context, long dimension, const IwPoint3d& start, const IwPoint3d& end,
                                   IwLine*& line)
{
    line = nullptr;
    if (!IsCurveDimension(dimension))
        return IW_ERR_GENERAL;
    // A two-dimensional line joins the points' x and y.
    const IwPoint3d from = dimension == 2 ? IwPoint3d(start.x, start.y, 0) : start;
    // Flattening comes before the length is measured, so 2D points that differ only in z count as
    // coincident and are refused below.
    const IwPoint3d to = dimension == 2 ? IwPoint3d(end.x, end.y, 0) : end;
    const double length = from.DistanceBetween(to);
    // Two coincident points give no direction to build the line from.
    if (length <= 1e-12)
        return IW_ERR_GENERAL;
    return Construct([&] {
        IwCurveGeometry geometry;
        if (dimension == 2)
            geometry.curve2d = new Geom2d_Line(gp_Pnt2d(from.x, from.y), gp_Dir2d(to.x - from.x, to.y - from.y));
        else
            geometry.curve3d = new Geom_Line(ToOcct(from), gp_Dir(ToOcct(to).XYZ() - ToOcct(from).XYZ()));
        // The direction is a unit vector, so the parameter is the distance from the start: from
        // (0, 0) to (3, 4) the direction is (0.6, 0.8) and the interval 0 to 5.
        geometry.interval = {0, length};
        line = new IwLine(context, std::move(geometry));
        return true;
    });
}
