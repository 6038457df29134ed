/*
 * Changes the knots and the degree of a 3D curve in place. Each operation checks its arguments and
 * hands a small edit to EditNurbs, which runs it on a copy of the B-spline form and swaps that
 * copy in only if the edit succeeded. A refused or failed edit therefore leaves the curve as it
 * was, and 2D curves are answered with an error.
 */
#include "platform/kernel/IwBSplineCurve.h"

#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>

#include <cmath>

namespace
{
// Edits a copy of the 3D B-spline form and puts it in place of the curve's geometry when the edit worked;
// the curve keeps its interval.
template <class F>
IwStatus EditNurbs(IwCurve& curve, F&& edit)
{
    IwCurveGeometry& geometry = OcctGeometry(curve);
    if (geometry.curve3d.IsNull() || geometry.Nurbs().IsNull())
        return IW_ERR_GENERAL;
    Handle(Geom_BSplineCurve) copy = Handle(Geom_BSplineCurve)::DownCast(geometry.Nurbs()->Copy());
    try
    {
        if (!edit(copy))
            return IW_ERR_GENERAL;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
    // The curve and its kept B-spline form must be the same object, or later readers would see the
    // knots from before the edit. The notice comes last, when both are in place.
    geometry.curve3d = copy;
    geometry.nurbs.Keep(copy);
    IwGeometryChanged(geometry);
    return IW_SUCCESS;
}
}

IwStatus IwBSplineCurve::RemoveExtraKnots(double tolerance)
{
    // The negated comparison turns away NaN, and the second test infinity.
    if (!(tolerance >= 0) || !std::isfinite(tolerance))
        return IW_ERR_GENERAL;
    return EditNurbs(*this,
                     [tolerance](Handle(Geom_BSplineCurve)& nurbs)
                     {
                         // A removal renumbers the knots after it, so a knot removed entirely is followed
                         // by looking at the same index again; passes go on until one removes nothing.
                         for (bool removed = true; removed;)
                         {
                             removed = false;
                             // Starts after the first knot of the domain and stops before the
                             // last, so the end knots are kept.
                             for (int i = nurbs->FirstUKnotIndex() + 1; i < nurbs->LastUKnotIndex();)
                             {
                                 const int multiplicity = nurbs->Multiplicity(i);
                                 int target = 0;
                                 // Tries the largest reduction first: a knot of multiplicity 3 is
                                 // tried at 0, then 1, then 2, and the first that stays within the
                                 // tolerance is taken. If target reaches 3, nothing was removed.
                                 while (target < multiplicity && !nurbs->RemoveKnot(i, target, tolerance))
                                     ++target;
                                 removed |= target < multiplicity;
                                 if (target != 0)
                                     ++i;
                             }
                         }
                         return true;
                     });
}

IwStatus IwBSplineCurve::InsertOneKnot(double value, long multiplicity)
{
    if (multiplicity < 1 || !std::isfinite(value))
        return IW_ERR_GENERAL;
    return EditNurbs(*this,
                     [value, multiplicity](Handle(Geom_BSplineCurve)& nurbs)
                     {
                         // The ends are refused as well, since only interior knots may be raised.
                         if (value <= nurbs->FirstParameter() || value >= nurbs->LastParameter())
                             return false;
                         // The last argument makes the count add to an existing multiplicity: a
                         // knot of multiplicity 1 raised by 2 ends at 3.
                         nurbs->InsertKnot(value, static_cast<int>(multiplicity), 0.0, true);
                         return true;
                     });
}

IwStatus IwBSplineCurve::RaiseDegree(long degree)
{
    if (degree < 1 || degree > Geom_BSplineCurve::MaxDegree())
        return IW_ERR_GENERAL;
    return EditNurbs(*this,
                     [degree](Handle(Geom_BSplineCurve)& nurbs)
                     {
                         // A degree that is not higher still counts as success.
                         if (degree > nurbs->Degree())
                             nurbs->IncreaseDegree(static_cast<int>(degree));
                         return true;
                     });
}
