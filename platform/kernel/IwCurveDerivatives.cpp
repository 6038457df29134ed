#include "platform/kernel/IwCurveDerivatives.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <algorithm>

#include <Geom2d_BSplineCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

IwStatus IwEvaluateSecondDerivative(const IwCurve& curve, double t, IwPoint3d& point, IwVector3d& first,
                                    IwVector3d& second)
{
    const IwCurveGeometry& geometry = OcctGeometry(curve);
    try
    {
        if (!geometry.curve3d.IsNull())
        {
            gp_Pnt p;
            gp_Vec d1;
            gp_Vec d2;
            geometry.curve3d->D2(t, p, d1, d2);
            point = FromOcct(p.XYZ());
            first = FromOcct(d1.XYZ());
            second = FromOcct(d2.XYZ());
            return IW_SUCCESS;
        }
        if (!geometry.curve2d.IsNull())
        {
            gp_Pnt2d p;
            gp_Vec2d d1;
            gp_Vec2d d2;
            geometry.curve2d->D2(t, p, d1, d2);
            point = {p.X(), p.Y(), 0};
            first = {d1.X(), d1.Y(), 0};
            second = {d2.X(), d2.Y(), 0};
            return IW_SUCCESS;
        }
    }
    catch (const Standard_Failure&)
    {
    }
    return IW_ERR_GENERAL;
}

namespace
{
constexpr int c_MaxDerivativeOrder = 5;

// The first knot index of the span that evaluates t: at an interior knot the span below it or the one above.
template <class BSpline> void LocateSpan(const BSpline& curve, double t, bool fromBelow, int& from, int& to)
{
    int i1 = 0, i2 = 0;
    curve.LocateU(t, Precision::PConfusion(), i1, i2);
    from = i1 == i2 && fromBelow ? i1 - 1 : i1;
    from = std::clamp(from, curve.FirstUKnotIndex(), curve.LastUKnotIndex() - 1);
    to = from + 1;
}

IwPoint3d FromOcct2d(const gp_XY& v)
{
    return {v.X(), v.Y(), 0};
}
} // namespace

IwStatus IwEvaluateDerivatives(const IwCurve& curve, double t, int order, bool fromBelow, IwPoint3d* values)
{
    if (order < 0 || order > c_MaxDerivativeOrder || !values)
        return IW_ERR_GENERAL;
    const IwCurveGeometry& geometry = OcctGeometry(curve);
    try
    {
        if (!geometry.curve3d.IsNull())
        {
            const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(geometry.curve3d);
            if (spline.IsNull())
            {
                values[0] = FromOcct(geometry.curve3d->Value(t).XYZ());
                for (int k = 1; k <= order; ++k)
                    values[k] = FromOcct(geometry.curve3d->DN(t, k).XYZ());
                return IW_SUCCESS;
            }
            int from = 0, to = 0;
            LocateSpan(*spline, t, fromBelow, from, to);
            values[0] = FromOcct(spline->LocalValue(t, from, to).XYZ());
            for (int k = 1; k <= order; ++k)
                values[k] = FromOcct(spline->LocalDN(t, from, to, k).XYZ());
            return IW_SUCCESS;
        }
        if (!geometry.curve2d.IsNull())
        {
            const Handle(Geom2d_BSplineCurve) spline = Handle(Geom2d_BSplineCurve)::DownCast(geometry.curve2d);
            if (spline.IsNull())
            {
                values[0] = FromOcct2d(geometry.curve2d->Value(t).XY());
                for (int k = 1; k <= order; ++k)
                    values[k] = FromOcct2d(geometry.curve2d->DN(t, k).XY());
                return IW_SUCCESS;
            }
            int from = 0, to = 0;
            LocateSpan(*spline, t, fromBelow, from, to);
            values[0] = FromOcct2d(spline->LocalValue(t, from, to).XY());
            for (int k = 1; k <= order; ++k)
                values[k] = FromOcct2d(spline->LocalDN(t, from, to, k).XY());
            return IW_SUCCESS;
        }
    }
    catch (const Standard_Failure&)
    {
    }
    return IW_ERR_GENERAL;
}
