/*
 * Answers questions about a curve that is held as an OCCT 3D curve or a 2D parameter-plane curve,
 * together with the interval it runs over. Queries and evaluations work on the held curve
 * directly, lift 2D results to z = 0 and turn OCCT exceptions into a status. Trimming and
 * reparameterization instead edit a copy of the B-spline form and make it the new geometry. That
 * form comes from IwCurveGeometry::Nurbs, which converts the curve over its interval and yields
 * null when it cannot.
 */
#include "platform/kernel/IwCurve.h"

#include "platform/kernel/occt/OcctCurveBox.h"
#include "platform/kernel/occt/OcctCurveEvaluation.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BSplCLib.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <Bnd_Box2d.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom2dConvert.hxx>
#include <GeomConvert.hxx>
#include <Standard_Failure.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <array>
#include <cmath>

IwCurve::IwCurve(IwContext& context, IwCurveGeometry geometry)
    : IwAObject(context), m_geometry(std::move(geometry))
{
}

// Starts with no geometry, so IsEmpty is true and evaluations return an error.
IwCurve::IwCurve(IwContext& context) : IwAObject(context), m_geometry()
{
}

IwCurve::~IwCurve() = default;

bool IwCurve::IsEmpty() const
{
    return m_geometry->curve3d.IsNull() && m_geometry->curve2d.IsNull();
}

// An empty curve reports 3, because only a 2D curve that is present selects 2.
long IwCurve::GetDim() const
{
    return m_geometry->curve2d.IsNull() ? 3 : 2;
}

IwExtent1d IwCurve::GetNaturalInterval() const
{
    return m_geometry->interval;
}

// Compares the end points by position only, within an absolute distance of 1e-10; tangents play no
// part, so a loop with a corner at its seam is closed too.
bool IwCurve::IsClosed() const
{
    if (IsEmpty())
        return false;
    IwPoint3d start, end;
    EvaluatePoint(m_geometry->interval.min, start);
    EvaluatePoint(m_geometry->interval.max, end);
    return start.DistanceBetween(end) <= 1e-10;
}

// The underlying curve must be periodic and the interval must span one full period. A circle over
// [0, 2π] qualifies, while its half over [0, π] does not, although both hold the same periodic
// circle. The tolerance grows with the length: about 7.3e-12 for 2π.
bool IwCurve::IsPeriodic() const
{
    if (IsEmpty())
        return false;
    const IwExtent1d& t = m_geometry->interval;
    if (!m_geometry->curve3d.IsNull())
        return m_geometry->curve3d->IsPeriodic() &&
               std::abs(t.GetLength() - m_geometry->curve3d->Period()) <= 1e-12 * (1 + t.GetLength());
    return m_geometry->curve2d->IsPeriodic() &&
           std::abs(t.GetLength() - m_geometry->curve2d->Period()) <= 1e-12 * (1 + t.GetLength());
}

namespace
{
// The curve a trimmed curve trims, however deep; a curve is as exact as that one.
template <class Trimmed, class Curve>
Handle(Curve) UntrimmedBasis(Handle(Curve) curve)
{
    // DownCast gives a null handle for a curve of another type, which ends the loop at the first
    // curve that is not a trimmed one.
    while (const auto trimmed = Handle(Trimmed)::DownCast(curve))
        curve = trimmed->BasisCurve();
    return curve;
}
} // namespace

// Everything whose basis is not a B-spline counts as analytic, so a Bezier curve does as well.
// Trim and EditParameterization store a B-spline, after which this returns false even for a former
// line or circle.
bool IwCurve::IsAnalytic() const
{
    if (IsEmpty())
        return false;
    if (!m_geometry->curve3d.IsNull())
        return !UntrimmedBasis<Geom_TrimmedCurve>(m_geometry->curve3d)->IsKind(STANDARD_TYPE(Geom_BSplineCurve));
    return !UntrimmedBasis<Geom2d_TrimmedCurve>(m_geometry->curve2d)->IsKind(STANDARD_TYPE(Geom2d_BSplineCurve));
}

// Trimming is looked through, so an arc counts just like the full circle or ellipse.
bool IwCurve::IsCircleOrEllipse() const
{
    if (IsEmpty())
        return false;
    if (!m_geometry->curve3d.IsNull())
    {
        const Handle(Geom_Curve) basis = UntrimmedBasis<Geom_TrimmedCurve>(m_geometry->curve3d);
        return basis->IsKind(STANDARD_TYPE(Geom_Circle)) || basis->IsKind(STANDARD_TYPE(Geom_Ellipse));
    }
    const Handle(Geom2d_Curve) basis = UntrimmedBasis<Geom2d_TrimmedCurve>(m_geometry->curve2d);
    return basis->IsKind(STANDARD_TYPE(Geom2d_Circle)) || basis->IsKind(STANDARD_TYPE(Geom2d_Ellipse));
}

bool IwCurve::IsLine() const
{
    if (IsEmpty())
        return false;
    if (!m_geometry->curve3d.IsNull())
        return UntrimmedBasis<Geom_TrimmedCurve>(m_geometry->curve3d)->IsKind(STANDARD_TYPE(Geom_Line));
    return UntrimmedBasis<Geom2d_TrimmedCurve>(m_geometry->curve2d)->IsKind(STANDARD_TYPE(Geom2d_Line));
}

// The radius is written only when the answer is true; null is accepted by callers that need just
// the answer.
bool IwCurve::IsCircle(double* radius) const
{
    if (IsEmpty())
        return false;
    double r = 0;
    if (!m_geometry->curve3d.IsNull())
    {
        const auto circle = Handle(Geom_Circle)::DownCast(UntrimmedBasis<Geom_TrimmedCurve>(m_geometry->curve3d));
        if (circle.IsNull())
            return false;
        r = circle->Radius();
    }
    else
    {
        const auto circle =
            Handle(Geom2d_Circle)::DownCast(UntrimmedBasis<Geom2d_TrimmedCurve>(m_geometry->curve2d));
        if (circle.IsNull())
            return false;
        r = circle->Radius();
    }
    if (radius)
        *radius = r;
    return true;
}

// The parameter is not checked against the interval. The result goes through a local OCCT point,
// so the caller's point keeps its value when the evaluation throws.
IwStatus IwCurve::EvaluatePoint(double t, IwPoint3d& point) const
{
    if (IsEmpty())
        return IW_ERR_GENERAL;
    try
    {
        if (!m_geometry->curve3d.IsNull())
        {
            gp_Pnt p;
            CurveD0(m_geometry->curve3d, &t, 1, &p);
            point = FromOcct(p.XYZ());
        }
        else
        {
            gp_Pnt2d p;
            CurveD0(m_geometry->curve2d, &t, 1, &p);
            point = {p.X(), p.Y(), 0};
        }
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

namespace
{
// Evaluates in chunks through a small buffer of OCCT points.
template <class Curve, class Pnt, class Convert>
void ChunkedPoints(const Handle(Curve) & curve, const double* ts, std::size_t count, IwPoint3d* points,
                   Convert convert)
{
    // The fixed buffer lives on the stack, so no allocation is needed however many parameters come
    // in. With 150 parameters the chunks are 64, 64 and 22.
    constexpr std::size_t kChunk = 64;
    std::array<Pnt, kChunk> chunk;
    for (std::size_t first = 0; first < count; first += kChunk)
    {
        const std::size_t n = std::min(kChunk, count - first);
        CurveD0(curve, ts + first, n, chunk.data());
        for (std::size_t i = 0; i < n; ++i)
            points[first + i] = convert(chunk[i]);
    }
}
} // namespace

// A count of zero succeeds without touching the array. When a later chunk throws, the points of
// the earlier chunks have already been written, so the output is only meaningful on success.
IwStatus IwCurve::EvaluatePoints(const double* ts, std::size_t count, IwPoint3d* points) const
{
    if (IsEmpty())
        return IW_ERR_GENERAL;
    try
    {
        if (!m_geometry->curve3d.IsNull())
            ChunkedPoints<Geom_Curve, gp_Pnt>(m_geometry->curve3d, ts, count, points,
                                              [](const gp_Pnt& p) { return FromOcct(p.XYZ()); });
        else
            ChunkedPoints<Geom2d_Curve, gp_Pnt2d>(m_geometry->curve2d, ts, count, points,
                                                  [](const gp_Pnt2d& p) { return IwPoint3d{p.X(), p.Y(), 0}; });
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

// The derivative is taken with respect to t and is not normalized, so its length depends on the
// parameterization. Both outputs are assigned after the OCCT call has returned.
IwStatus IwCurve::Evaluate(double t, IwPoint3d& point, IwVector3d& derivative) const
{
    if (IsEmpty())
        return IW_ERR_GENERAL;
    try
    {
        if (!m_geometry->curve3d.IsNull())
        {
            gp_Pnt p;
            gp_Vec d;
            CurveD1(m_geometry->curve3d, t, p, d);
            point = FromOcct(p.XYZ());
            derivative = FromOcct(d.XYZ());
        }
        else
        {
            gp_Pnt2d p;
            gp_Vec2d d;
            CurveD1(m_geometry->curve2d, t, p, d);
            point = {p.X(), p.Y(), 0};
            derivative = {d.X(), d.Y(), 0};
        }
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwCurve::CalcBoundingBox(IwExtent3d& box, const IwExtent1d* interval) const
{
    box = IwExtent3d();
    if (IsEmpty())
        return IW_ERR_GENERAL;
    // A null interval means the whole curve; a given one is used as it stands, without clipping to
    // the curve's own.
    const IwExtent1d t = interval ? *interval : m_geometry->interval;
    // Lines, conics and B-splines directly; OCCT's global search, far slower,
    // only for the other kinds of curve.
    if (m_geometry->curve3d.IsNull() ? TightCurveBox(m_geometry->curve2d, t.min, t.max, box)
                                     : TightCurveBox(m_geometry->curve3d, t.min, t.max, box))
        return IW_SUCCESS;
    try
    {
        Bnd_Box occt;
        if (!m_geometry->curve3d.IsNull())
        {
            BndLib_Add3dCurve::AddOptimal(GeomAdaptor_Curve(m_geometry->curve3d, t.min, t.max), 0, occt);
        }
        else
        {
            // The 2D search yields a flat box, which becomes a 3D box of zero thickness at z = 0,
            // matching the points that evaluation returns.
            Bnd_Box2d flat;
            BndLib_Add2dCurve::AddOptimal(m_geometry->curve2d, t.min, t.max, 0, flat);
            double x0, y0, x1, y1;
            flat.Get(x0, y0, x1, y1);
            occt.Update(x0, y0, 0, x1, y1, 0);
        }
        return ExtentFromOcctBox(occt, box);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

namespace
{
// Replaces a 3D curve's geometry by an edited copy of its B-spline form.
template <class Edit>
IwStatus EditNurbs(IwCurveGeometry& geometry, Edit edit)
{
    if (geometry.curve3d.IsNull() || geometry.Nurbs().IsNull())
        return IW_ERR_GENERAL;
    try
    {
        // The edit works on a copy because Nurbs can return the very handle held in curve3d. An
        // edit that throws or returns false therefore leaves the geometry as it was.
        Handle(Geom_BSplineCurve) nurbs = Handle(Geom_BSplineCurve)::DownCast(geometry.Nurbs()->Copy());
        if (!edit(*nurbs))
            return IW_ERR_GENERAL;
        geometry.curve3d = nurbs;
        // The edited curve also replaces the kept B-spline form; otherwise Nurbs could go on
        // returning the shape from before the edit.
        geometry.nurbs.Keep(nurbs);
        // The interval is read back from the new knots so that it agrees exactly with the curve;
        // BuildNurbs compares the two without a tolerance. The change is announced last, when all
        // three members fit together.
        geometry.interval = {nurbs->FirstParameter(), nurbs->LastParameter()};
        IwGeometryChanged(geometry);
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
}

IwStatus IwCurve::Trim(const IwExtent1d& interval)
{
    const IwExtent1d current = m_geometry->interval;
    // Written as a negated comparison so that NaN bounds are refused along with empty and reversed
    // intervals. For a curve over [0, 10], [2, 5] is accepted and [2, 12] is not.
    if (!(interval.max > interval.min) || interval.min < current.min || interval.max > current.max)
        return IW_ERR_GENERAL;
    return EditNurbs(*m_geometry, [&](Geom_BSplineCurve& nurbs) {
        // Segment keeps the parameter values: after trimming to [2, 5] the curve still runs from 2
        // to 5, and t = 3 gives the same point as before.
        nurbs.Segment(interval.min, interval.max);
        return true;
    });
}

IwStatus IwCurve::EditParameterization(const IwExtent1d& interval)
{
    if (!(interval.max > interval.min))
        return IW_ERR_GENERAL;
    return EditNurbs(*m_geometry, [&](Geom_BSplineCurve& nurbs) {
        TColStd_Array1OfReal knots = nurbs.Knots();
        // The knots are mapped linearly and the poles stay, so the shape is unchanged while
        // derivatives scale. Knots 0, 2, 10 moved onto [0, 1] become 0, 0.2, 1, and first
        // derivatives grow tenfold.
        BSplCLib::Reparametrize(interval.min, interval.max, knots);
        nurbs.SetKnots(knots);
        return true;
    });
}

// The copy may belong to another context than its source. Attributes are carried over separately,
// since Clone handles geometry alone; the const_cast is there because CarryAttributesTo is called
// on a non-const source.
IwCurve* IwCurve::Copy(IwContext& context) const
{
    auto* copy = new IwCurve(context, m_geometry->Clone());
    const_cast<IwCurve*>(this)->CarryAttributesTo(*copy);
    return copy;
}

IwCurveGeometry IwCurveGeometry::Clone() const
{
    // A geometry's copy has the geometry's own type, so it needs no checked cast.
    IwCurveGeometry copy;
    if (!curve3d.IsNull())
        copy.curve3d = static_cast<Geom_Curve*>(curve3d->Copy().get());
    // A curve in a parameter plane is never changed in place (edits and general transforms make new ones, a
    // rigid move leaves it as it is, and the shapes made for OCCT share it already), so the copy shares it:
    // a B-rep's copy would otherwise copy two trim curves an edge for nothing.
    copy.curve2d = curve2d;
    // The B-spline form is not passed on; the copy makes its own when Nurbs is first asked for it.
    copy.interval = interval;
    return copy;
}

namespace
{
// A periodic curve trimmed past its first period (a circle over [2π, 3π]) is
// converted over its parameters brought back into the first period; its knots
// are moved by those periods, so that the B-spline form runs over the curve's
// own interval like every evaluation of the curve does.
void ShiftKnotsOntoInterval(TColStd_Array1OfReal& knots, const IwExtent1d& interval)
{
    const double first = knots(knots.Lower());
    const double last = knots(knots.Upper());
    // For a circle over [2π, 3π] converted with knots from 0 to π, the shift is 2π. One offset for
    // all knots keeps their spacing and therefore the shape.
    const double shift = interval.min - first;
    const double tolerance = 1e-9 * (1 + std::abs(interval.min) + std::abs(interval.max));
    // A shift can only help when both spans have the same length; knots of another span are left
    // alone.
    if (shift == 0 || std::abs((last - first) - (interval.max - interval.min)) > tolerance)
        return;
    for (int i = knots.Lower(); i <= knots.Upper(); ++i)
        knots(i) += shift;
}

Handle(Geom_BSplineCurve) BuildNurbs(const IwCurveGeometry& geometry)
{
    const IwExtent1d& interval = geometry.interval;
    if (!geometry.curve3d.IsNull())
    {
        Handle(Geom_BSplineCurve) nurbs = Handle(Geom_BSplineCurve)::DownCast(geometry.curve3d);
        // A B-spline that already covers exactly the interval is returned itself, not copied, so
        // callers must not modify the result in place.
        if (nurbs.IsNull() || nurbs->FirstParameter() != interval.min || nurbs->LastParameter() != interval.max)
        {
            nurbs = GeomConvert::CurveToBSplineCurve(
                new Geom_TrimmedCurve(geometry.curve3d, interval.min, interval.max));
            TColStd_Array1OfReal knots = nurbs->Knots();
            ShiftKnotsOntoInterval(knots, interval);
            nurbs->SetKnots(knots);
        }
        return nurbs;
    }
    // A 2D curve is shown as a planar 3D B-spline with the same data.
    Handle(Geom2d_BSplineCurve) flat = Handle(Geom2d_BSplineCurve)::DownCast(geometry.curve2d);
    bool converted = false;
    if (flat.IsNull() || flat->FirstParameter() != interval.min || flat->LastParameter() != interval.max)
    {
        flat = Geom2dConvert::CurveToBSplineCurve(
            new Geom2d_TrimmedCurve(geometry.curve2d, interval.min, interval.max));
        converted = true;
    }
    // OCCT numbers poles and knots from 1, hence the array bounds.
    TColgp_Array1OfPnt poles(1, flat->NbPoles());
    for (int i = 1; i <= flat->NbPoles(); ++i)
        poles(i) = gp_Pnt(flat->Pole(i).X(), flat->Pole(i).Y(), 0);
    TColStd_Array1OfReal weights(1, flat->NbPoles());
    // Weights are passed on in every case; OCCT fills in ones for a non-rational curve.
    flat->Weights(weights);
    TColStd_Array1OfReal knots(1, flat->NbKnots());
    flat->Knots(knots);
    // Without a conversion the ends already equal the interval exactly, so there is nothing to
    // shift.
    if (converted)
        ShiftKnotsOntoInterval(knots, interval);
    // The knots array holds each distinct value once, and the multiplicities say how often it
    // repeats; both are needed to rebuild the same curve.
    TColStd_Array1OfInteger mults(1, flat->NbKnots());
    flat->Multiplicities(mults);
    return new Geom_BSplineCurve(poles, weights, knots, mults, flat->Degree(), flat->IsPeriodic());
}
} // namespace

// Null when the geometry has no B-spline form over its interval (damaged data): callers check.
const Handle(Geom_BSplineCurve)& IwCurveGeometry::Nurbs() const
{
    // The bounds are tested before any conversion, and the comparison turns away empty and
    // reversed intervals. OCCT failures are caught inside the builder, so they reach callers as a
    // null handle and not as an exception.
    return nurbs.Get(this, [this]() -> Handle(Geom_BSplineCurve) {
        if ((curve3d.IsNull() && curve2d.IsNull()) || !std::isfinite(interval.min) ||
            !std::isfinite(interval.max) || !(interval.max > interval.min))
            return {};
        try
        {
            return BuildNurbs(*this);
        }
        catch (const Standard_Failure&)
        {
            return {};
        }
    });
}
