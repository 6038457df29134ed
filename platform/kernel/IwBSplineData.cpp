// Raw data access of B-spline curves and surfaces for the Bezier decomposition.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"

#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctKnotTolerance.h"

#include <Standard_Failure.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#pragma GCC diagnostic pop

#include <type_traits>

namespace
{
// Knots are indexed by distinct value, so 1 and NbKnots are the two ends; a clamped cubic has
// multiplicity 4 at both.
bool IsClamped(const Handle(Geom_BSplineCurve) & nurbs)
{
    const int ends = nurbs->Degree() + 1;
    return !nurbs->IsPeriodic() && nurbs->Multiplicity(1) == ends &&
           nurbs->Multiplicity(nurbs->NbKnots()) == ends;
}

// Both directions must be clamped at both ends; one periodic or open direction is enough to need a
// copy.
bool IsClamped(const Handle(Geom_BSplineSurface) & nurbs)
{
    const int endsU = nurbs->UDegree() + 1, endsV = nurbs->VDegree() + 1;
    return !nurbs->IsUPeriodic() && !nurbs->IsVPeriodic() && nurbs->UMultiplicity(1) == endsU &&
           nurbs->UMultiplicity(nurbs->NbUKnots()) == endsU && nurbs->VMultiplicity(1) == endsV &&
           nurbs->VMultiplicity(nurbs->NbVKnots()) == endsV;
}

// Periodic B-splines store their poles once and their knots wrapped, unclamped
// ones reach beyond their domain with their end knots; the clamped copy over the
// same domain lists them the way every caller expects. Only such curves pay for it.
template <class Nurbs> Nurbs ClampedCopy(const Nurbs& nurbs)
{
    // Works on a copy because the handle passed in is the curve's or surface's own form, which
    // must keep its knots.
    Nurbs copy = Nurbs::DownCast(nurbs->Copy());
    if constexpr (std::is_same_v<Nurbs, Handle(Geom_BSplineCurve)>)
    {
        // Dropping periodicity does nothing to a curve that is not periodic and does not by itself
        // guarantee full end knots, so the clamping is tested again before cutting.
        copy->SetNotPeriodic();
        if (!IsClamped(copy))
            copy->Segment(copy->FirstParameter(), copy->LastParameter(), KnotTolerance(copy->Knots()));
    }
    else
    {
        copy->SetUNotPeriodic();
        copy->SetVNotPeriodic();
        if (!IsClamped(copy))
        {
            double u0, u1, v0, v1;
            copy->Bounds(u0, u1, v0, v1);
            // Cutting the surface to its own bounds leaves the shape alone but gives full
            // multiplicity at the four ends.
            copy->Segment(u0, u1, v0, v1, KnotTolerance(copy->UKnots()), KnotTolerance(copy->VKnots()));
        }
    }
    return copy;
}

// Null when the net cannot be clamped (a damaged periodic net).
template <class Nurbs> Nurbs Clamped(const Nurbs& nurbs)
{
    // A form that is already clamped is returned as the same handle, without copying; null passes
    // straight through.
    if (nurbs.IsNull() || IsClamped(nurbs))
        return nurbs;
    try
    {
        return ClampedCopy(nurbs);
    }
    catch (const Standard_Failure&)
    {
        // Callers test for the null handle and then report zero points or write nothing.
        return Nurbs();
    }
}

// Writes one value per entry of the sequence; the caller's storage must hold them all.
void CopyKnots(const TColStd_Array1OfReal& sequence, double* knots)
{
    for (int i = sequence.Lower(); i <= sequence.Upper(); ++i)
        *knots++ = sequence(i);
}

// The coordinates are multiplied by the weight: pole (2, 3, 4) with weight 0.5 is stored as 1,
// 1.5, 2, 0.5.
void StoreHomogeneous(const gp_Pnt& pole, double weight, double* out)
{
    out[0] = pole.X() * weight;
    out[1] = pole.Y() * weight;
    out[2] = pole.Z() * weight;
    out[3] = weight;
}
} // namespace

// Counts the clamped form, which can have more points than the stored periodic one, so it is this
// count that sizes the buffers for CopyHomogeneousData.
long IwBSplineCurve::GetControlPointCount() const
{
    const Handle(Geom_BSplineCurve) nurbs = Clamped(Geometry().Nurbs());
    return nurbs.IsNull() ? 0 : nurbs->NbPoles();
}

void IwBSplineCurve::CopyHomogeneousData(double* knots, double* points) const
{
    // Clamps again by the same path as GetControlPointCount, so the two agree as long as the curve
    // is not changed between the calls.
    const Handle(Geom_BSplineCurve) nurbs = Clamped(Geometry().Nurbs());
    if (nurbs.IsNull())
        return;
    CopyKnots(nurbs->KnotSequence(), knots);
    const TColgp_Array1OfPnt& poles = nurbs->Poles();
    // OCCT gives a null pointer here for a non-rational curve, which is why the loop falls back to
    // 1.
    const TColStd_Array1OfReal* weights = nurbs->Weights();
    for (int i = poles.Lower(); i <= poles.Upper(); ++i, points += 4)
        StoreHomogeneous(poles(i), weights ? (*weights)(i) : 1.0, points);
}

bool IwBSplineCurve::GetStoredData(long& degree, bool& rational, std::vector<double>& knots,
                                   std::vector<double>& points) const
{
    knots.clear();
    points.clear();
    // Reads the stored form directly, without clamping, so no copy of the curve is made.
    const Handle(Geom_BSplineCurve)& nurbs = Geometry().Nurbs();
    if (nurbs.IsNull())
        return false;
    const TColStd_Array1OfReal& sequence = nurbs->KnotSequence();
    const TColgp_Array1OfPnt& poles = nurbs->Poles();
    // A cubic with 5 poles must have 9 knots to pass. The test comes before degree and rational
    // are written, so on false those two keep the caller's values.
    if (sequence.Length() != poles.Length() + nurbs->Degree() + 1)
        return false;
    degree = nurbs->Degree();
    rational = nurbs->IsRational();
    knots.resize(sequence.Length());
    CopyKnots(sequence, knots.data());
    points.resize(4 * static_cast<std::size_t>(poles.Length()));
    const TColStd_Array1OfReal* weights = nurbs->Weights();
    double* out = points.data();
    for (int i = poles.Lower(); i <= poles.Upper(); ++i, out += 4)
        StoreHomogeneous(poles(i), weights ? (*weights)(i) : 1.0, out);
    return true;
}

void IwBSplineSurface::GetControlPointCounts(long& countU, long& countV) const
{
    const Handle(Geom_BSplineSurface) nurbs = Clamped(Geometry().Nurbs());
    countU = nurbs.IsNull() ? 0 : nurbs->NbUPoles();
    countV = nurbs.IsNull() ? 0 : nurbs->NbVPoles();
}

// The buffers must be sized from GetControlPointCounts and the degrees: countU + degreeU + 1 knots
// in u, the same in v, and 4 * countU * countV doubles. Nothing is written when no clamped form
// exists.
void IwBSplineSurface::CopyHomogeneousData(double* knotsU, double* knotsV, double* points) const
{
    const Handle(Geom_BSplineSurface) nurbs = Clamped(Geometry().Nurbs());
    if (nurbs.IsNull())
        return;
    CopyKnots(nurbs->UKnotSequence(), knotsU);
    CopyKnots(nurbs->VKnotSequence(), knotsV);
    const TColgp_Array2OfPnt& poles = nurbs->Poles();
    const TColStd_Array2OfReal* weights = nurbs->Weights();
    // U runs fastest: counted from zero, point (i, j) starts at 4 * (j * countU + i).
    for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j)
        for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i, points += 4)
            StoreHomogeneous(poles(i, j), weights ? (*weights)(i, j) : 1.0, points);
}

bool IwBSplineSurface::GetStoredData(long& degreeU, long& degreeV, std::vector<double>& knotsU,
                                     std::vector<double>& knotsV, std::vector<double>& points) const
{
    knotsU.clear();
    knotsV.clear();
    points.clear();
    const Handle(Geom_BSplineSurface)& nurbs = Geometry().Nurbs();
    // Unlike GetControlPointCounts, this refuses an unclamped surface and does not convert it.
    if (nurbs.IsNull() || !IsClamped(nurbs))
        return false;
    degreeU = nurbs->UDegree();
    degreeV = nurbs->VDegree();
    knotsU.resize(nurbs->UKnotSequence().Length());
    knotsV.resize(nurbs->VKnotSequence().Length());
    // Widened before multiplying, so that a large net does not overflow int.
    points.resize(4 * static_cast<std::size_t>(nurbs->NbUPoles()) * static_cast<std::size_t>(nurbs->NbVPoles()));
    // The surface is known to be clamped here, so the call reads the very form the vectors were
    // sized from.
    CopyHomogeneousData(knotsU.data(), knotsV.data(), points.data());
    return true;
}
