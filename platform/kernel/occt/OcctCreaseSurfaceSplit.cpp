#include "platform/kernel/occt/OcctCreaseSurfaceSplit.h"

#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <ShapeExtend.hxx>
#include <ShapeExtend_CompositeSurface.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TColGeom_HArray2OfSurface.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HSequenceOfReal.hxx>
#include <gp.hxx>

namespace
{
// How many points OCCT's grid compares along each joint.
constexpr int c_JointSamples = 23;

// A surface's bounds as OCCT's grid samples them, infinite ones held at 10,000.
void SampledBounds(const Geom_Surface& surface, double& u1, double& u2, double& v1, double& v2)
{
    surface.Bounds(u1, u2, v1, v2);
    for (double* bound : {&u1, &u2, &v1, &v2})
        if (Precision::IsInfinite(*bound))
            *bound = *bound < 0 ? -10000. : 10000.;
}

// Whether the last patches of `patches` across one direction end where the first begin: OCCT's grid takes the
// largest distance between its points on the two sides and compares it with `precision`, so it finds the
// grid closed exactly when no pair of its points lies farther apart. The same points, in the same order and
// arithmetic, up to the first pair that does.
bool ClosesUp(const TColGeom_HArray2OfSurface& patches, bool acrossU, double precision)
{
    const int count = acrossU ? patches.ColLength() : patches.RowLength();
    const int along = acrossU ? patches.RowLength() : patches.ColLength();
    for (int k = 1; k <= along; ++k)
    {
        const Geom_Surface& last = acrossU ? *patches.Value(count, k) : *patches.Value(k, count);
        const Geom_Surface& first = acrossU ? *patches.Value(1, k) : *patches.Value(k, 1);
        double lu1 = 0, lu2 = 0, lv1 = 0, lv2 = 0, fu1 = 0, fu2 = 0, fv1 = 0, fv2 = 0;
        SampledBounds(last, lu1, lu2, lv1, lv2);
        SampledBounds(first, fu1, fu2, fv1, fv2);
        const double lastStep = (acrossU ? lv2 - lv1 : lu2 - lu1) / (c_JointSamples - 1);
        const double firstStep = (acrossU ? fv2 - fv1 : fu2 - fu1) / (c_JointSamples - 1);
        for (int sample = 0; sample < c_JointSamples; ++sample)
        {
            const gp_Pnt end = acrossU ? last.Value(lu2, lv1 + lastStep * sample)
                                       : last.Value(lu1 + lastStep * sample, lv2);
            const gp_Pnt start = acrossU ? first.Value(fu1, fv1 + firstStep * sample)
                                         : first.Value(fu1 + firstStep * sample, fv1);
            if (end.SquareDistance(start) > precision * precision)
                return false;
        }
    }
    return true;
}

// Whether OCCT's grid takes the joints as given: each at least PConfusion past the one before.
bool TakesJoints(const TColStd_Array1OfReal& joints)
{
    for (int i = joints.Lower() + 1; i <= joints.Upper(); ++i)
        if (joints(i) - joints(i - 1) < Precision::PConfusion())
            return false;
    return true;
}

// OCCT's grid with its closedness measured apart.
class GridOfKnownClosure : public ShapeExtend_CompositeSurface
{
public:
    GridOfKnownClosure(bool uClosed, bool vClosed) : m_UClosed(uClosed), m_VClosed(vClosed) {}

    Standard_Boolean IsUClosed() const override { return m_UClosed; }
    Standard_Boolean IsVClosed() const override { return m_VClosed; }

private:
    bool m_UClosed, m_VClosed;
};

// OCCT's grid of `patches` at the joints. OCCT's grid measures all its joints when it is given its patches, and
// offers no other way to take them: it is given a plane in every place, cheap to evaluate, and then the patches
// in the planes' places, its closedness measured apart. Joints OCCT's grid would not take (it then makes its own
// from the patches' bounds) go to it with the patches as they are.
Handle(ShapeExtend_CompositeSurface) Grid(const Handle(TColGeom_HArray2OfSurface)& patches,
                                          const TColStd_Array1OfReal& uJoints, const TColStd_Array1OfReal& vJoints)
{
    if (!TakesJoints(uJoints) || !TakesJoints(vJoints))
    {
        Handle(ShapeExtend_CompositeSurface) grid = new ShapeExtend_CompositeSurface;
        grid->Init(patches, uJoints, vJoints);
        return grid;
    }
    const double precision = Precision::Confusion();
    Handle(ShapeExtend_CompositeSurface) grid =
        new GridOfKnownClosure(ClosesUp(*patches, true, precision), ClosesUp(*patches, false, precision));
    const Handle(TColGeom_HArray2OfSurface) places = new TColGeom_HArray2OfSurface(
        patches->LowerRow(), patches->UpperRow(), patches->LowerCol(), patches->UpperCol(), new Geom_Plane(gp::XOY()));
    grid->Init(places, uJoints, vJoints);
    for (int row = patches->LowerRow(); row <= patches->UpperRow(); ++row)
        for (int col = patches->LowerCol(); col <= patches->UpperCol(); ++col)
            places->SetValue(row, col, patches->Value(row, col));
    return grid;
}

// OCCT's build moves each split value within PConfusion of a knot onto it, walking values and knots together.
void MoveOntoKnots(const Geom_BSplineSurface& surface, bool inU, TColStd_HSequenceOfReal& values)
{
    const int last = inU ? surface.LastUKnotIndex() : surface.LastVKnotIndex();
    int knot = inU ? surface.FirstUKnotIndex() : surface.FirstVKnotIndex();
    for (int i = 1; i <= values.Length(); ++i)
    {
        const double value = values.Value(i);
        for (; knot <= last; ++knot)
        {
            const double at = inU ? surface.UKnot(knot) : surface.VKnot(knot);
            if (value > at + Precision::PConfusion())
                continue;
            if (value < at - Precision::PConfusion())
                break;
            values.ChangeValue(i) = at;
        }
        if (knot == last)
            break;
    }
}

TColStd_Array1OfReal Joints(const TColStd_HSequenceOfReal& values)
{
    TColStd_Array1OfReal joints(1, values.Length());
    for (int i = 1; i <= values.Length(); ++i)
        joints(i) = values.Value(i);
    return joints;
}
} // namespace

bool BuildBSplinePatches(const Handle(Geom_Surface)& surface, TColStd_HSequenceOfReal& u, TColStd_HSequenceOfReal& v,
                         Standard_Integer& status, Standard_Integer& rows, Standard_Integer& cols,
                         Handle(ShapeExtend_CompositeSurface)& grid)
{
    const auto bspline = Handle(Geom_BSplineSurface)::DownCast(surface);
    if (bspline.IsNull() || (u.Length() <= 2 && v.Length() <= 2))
        return false;
    status = ShapeExtend::EncodeStatus(ShapeExtend_DONE1);
    MoveOntoKnots(*bspline, true, u);
    MoveOntoKnots(*bspline, false, v);
    rows = u.Length() - 1;
    cols = v.Length() - 1;
    const Handle(TColGeom_HArray2OfSurface) patches = new TColGeom_HArray2OfSurface(1, rows, 1, cols);
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= cols; ++col)
        {
            const double u1 = u.Value(row), u2 = u.Value(row + 1), v1 = v.Value(col), v2 = v.Value(col + 1);
            Handle(Geom_Surface) patch = Handle(Geom_Surface)::DownCast(surface->Copy());
            try
            {
                OCC_CATCH_SIGNALS
                Handle(Geom_BSplineSurface)::DownCast(patch)->Segment(u1, u2, v1, v2);
                status |= ShapeExtend::EncodeStatus(ShapeExtend_DONE3);
            }
            catch (const Standard_Failure&)
            {
                patch = new Geom_RectangularTrimmedSurface(patch, u1, u2, v1, v2);
            }
            patches->SetValue(row, col, patch);
        }
    grid = Grid(patches, Joints(u), Joints(v));
    return true;
}

OcctCreaseSurfaceSplit::OcctCreaseSurfaceSplit(GeomAbs_Shape criterion)
{
    SetCriterion(criterion);
    SetTolerance(Precision::Confusion());
}
