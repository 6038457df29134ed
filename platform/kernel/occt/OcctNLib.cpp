// GCC 12 misreads the row table of OCCT's two-dimensional arrays as overrun.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "platform/kernel/occt/OcctNLib.h"

#include <BSplCLib.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>

namespace
{
void PutPoint(std::vector<double>& points, std::size_t index, const gp_Pnt& p, double w)
{
    points[4 * index + 0] = p.X() * w;
    points[4 * index + 1] = p.Y() * w;
    points[4 * index + 2] = p.Z() * w;
    points[4 * index + 3] = w;
}

bool GetPoint(const std::vector<double>& points, std::size_t index, gp_Pnt& p, double& w)
{
    w = points[4 * index + 3];
    if (!(w > 0))
        return false;
    p.SetCoord(points[4 * index] / w, points[4 * index + 1] / w, points[4 * index + 2] / w);
    return true;
}

// Distinct knots and multiplicities of a full knot vector.
bool SplitKnots(const std::vector<double>& flat, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults)
{
    for (std::size_t i = 1; i < flat.size(); ++i)
    {
        if (!(flat[i] >= flat[i - 1]))
            return false;
    }
    TColStd_Array1OfReal sequence(1, static_cast<int>(flat.size()));
    for (std::size_t i = 0; i < flat.size(); ++i)
        sequence(static_cast<int>(i) + 1) = flat[i];
    const int count = BSplCLib::KnotsLength(sequence);
    knots.Resize(1, count, false);
    mults.Resize(1, count, false);
    BSplCLib::Knots(sequence, knots, mults);
    return true;
}

std::vector<double> FlatKnots(const TColStd_Array1OfReal& sequence)
{
    return std::vector<double>(sequence.begin(), sequence.end());
}

// Whether a rational form's weights spread so far that a copy of it stays rational. OCCT's copy asks its
// weights afresh, and one whose weights are all equal within its rounding is no longer rational, whatever
// flag the form itself still carries; weights that spread by a millionth of the greatest over a few
// thousand poles differ between some two neighbours by far more than that rounding.
bool CopyStaysRational(double least, double greatest, int poles)
{
    constexpr int c_FewPoles = 4096;
    return poles <= c_FewPoles && greatest - least > 1e-6 * greatest;
}

// A form is read as it is where an opened copy would read the same: it is not periodic, and either it is
// not rational (its weights read as one, as a copy's would) or a copy stays rational.
bool ReadsAsItIs(const Geom_BSplineCurve& curve)
{
    if (curve.IsPeriodic())
        return false;
    if (!curve.IsRational())
        return true;
    double least = HUGE_VAL, greatest = -HUGE_VAL;
    for (int i = 1; i <= curve.NbPoles(); ++i)
    {
        least = std::min(least, curve.Weight(i));
        greatest = std::max(greatest, curve.Weight(i));
    }
    return CopyStaysRational(least, greatest, curve.NbPoles());
}

bool ReadsAsItIs(const Geom_BSplineSurface& surface)
{
    if (surface.IsUPeriodic() || surface.IsVPeriodic())
        return false;
    if (!surface.IsURational() && !surface.IsVRational())
        return true;
    double least = HUGE_VAL, greatest = -HUGE_VAL;
    for (int j = 1; j <= surface.NbVPoles(); ++j)
        for (int i = 1; i <= surface.NbUPoles(); ++i)
        {
            least = std::min(least, surface.Weight(i, j));
            greatest = std::max(greatest, surface.Weight(i, j));
        }
    return CopyStaysRational(least, greatest, surface.NbUPoles() + surface.NbVPoles());
}
}

bool ToNLib(const Geom_BSplineCurve& source, NLibCurve& record)
{
    // The copy only opens a periodic form and settles whether the weights still differ; most forms are
    // read as they are, without one.
    Handle(Geom_BSplineCurve) copy;
    if (!ReadsAsItIs(source))
    {
        copy = Handle(Geom_BSplineCurve)::DownCast(source.Copy());
        if (copy->IsPeriodic())
            copy->SetNotPeriodic();
    }
    const Geom_BSplineCurve& curve = copy.IsNull() ? source : *copy;
    record.controlCount = curve.NbPoles();
    record.degree = curve.Degree();
    record.knots = FlatKnots(curve.KnotSequence());
    record.points.assign(4 * record.controlCount, 0);
    record.rational = curve.IsRational();
    for (int i = 1; i <= curve.NbPoles(); ++i)
        PutPoint(record.points, i - 1, curve.Pole(i), copy.IsNull() && !record.rational ? 1.0 : curve.Weight(i));
    return true;
}

bool ToNLib(const Geom_BSplineSurface& source, NLibSurface& record)
{
    Handle(Geom_BSplineSurface) copy;
    if (!ReadsAsItIs(source))
    {
        copy = Handle(Geom_BSplineSurface)::DownCast(source.Copy());
        if (copy->IsUPeriodic())
            copy->SetUNotPeriodic();
        if (copy->IsVPeriodic())
            copy->SetVNotPeriodic();
    }
    const Geom_BSplineSurface& surface = copy.IsNull() ? source : *copy;
    record.countU = surface.NbUPoles();
    record.countV = surface.NbVPoles();
    record.degreeU = surface.UDegree();
    record.degreeV = surface.VDegree();
    TColStd_Array1OfReal uKnots(1, record.countU + record.degreeU + 1), vKnots(1, record.countV + record.degreeV + 1);
    surface.UKnotSequence(uKnots);
    surface.VKnotSequence(vKnots);
    record.knotsU = FlatKnots(uKnots);
    record.knotsV = FlatKnots(vKnots);
    record.points.assign(4 * record.countU * record.countV, 0);
    record.rational = surface.IsURational() || surface.IsVRational();
    // A surface read as it is that is not rational reads with unit weights, as its copy would hold them.
    for (int j = 1; j <= record.countV; ++j)
        for (int i = 1; i <= record.countU; ++i)
            PutPoint(record.points, (i - 1) + record.countU * (j - 1), surface.Pole(i, j),
                     copy.IsNull() && !record.rational ? 1.0 : surface.Weight(i, j));
    return true;
}

Handle(Geom_BSplineCurve) FromNLib(const NLibCurve& record)
{
    if (record.degree < 1 || record.controlCount < record.degree + 1 ||
        record.knots.size() != static_cast<std::size_t>(record.controlCount + record.degree + 1) ||
        record.points.size() != static_cast<std::size_t>(4 * record.controlCount))
        return nullptr;
    try
    {
        TColStd_Array1OfReal knots(1, 1);
        TColStd_Array1OfInteger mults(1, 1);
        if (!SplitKnots(record.knots, knots, mults))
            return nullptr;
        TColgp_Array1OfPnt poles(1, static_cast<int>(record.controlCount));
        TColStd_Array1OfReal weights(1, static_cast<int>(record.controlCount));
        for (int i = 0; i < record.controlCount; ++i)
        {
            if (!GetPoint(record.points, i, poles(i + 1), weights(i + 1)))
                return nullptr;
        }
        return new Geom_BSplineCurve(poles, weights, knots, mults, static_cast<int>(record.degree));
    }
    catch (const Standard_Failure&)
    {
        return nullptr;
    }
}

Handle(Geom_BSplineSurface) FromNLib(const NLibSurface& record)
{
    if (record.degreeU < 1 || record.degreeV < 1 || record.countU < record.degreeU + 1 ||
        record.countV < record.degreeV + 1 ||
        record.knotsU.size() != static_cast<std::size_t>(record.countU + record.degreeU + 1) ||
        record.knotsV.size() != static_cast<std::size_t>(record.countV + record.degreeV + 1) ||
        record.points.size() != static_cast<std::size_t>(4 * record.countU * record.countV))
        return nullptr;
    try
    {
        TColStd_Array1OfReal uKnots(1, 1), vKnots(1, 1);
        TColStd_Array1OfInteger uMults(1, 1), vMults(1, 1);
        if (!SplitKnots(record.knotsU, uKnots, uMults) || !SplitKnots(record.knotsV, vKnots, vMults))
            return nullptr;
        const int nu = static_cast<int>(record.countU), nv = static_cast<int>(record.countV);
        TColgp_Array2OfPnt poles(1, nu, 1, nv);
        TColStd_Array2OfReal weights(1, nu, 1, nv);
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i)
            {
                if (!GetPoint(record.points, i + nu * j, poles(i + 1, j + 1), weights(i + 1, j + 1)))
                    return nullptr;
            }
        return new Geom_BSplineSurface(poles, weights, uKnots, vKnots, uMults, vMults,
                                       static_cast<int>(record.degreeU), static_cast<int>(record.degreeV));
    }
    catch (const Standard_Failure&)
    {
        return nullptr;
    }
}
