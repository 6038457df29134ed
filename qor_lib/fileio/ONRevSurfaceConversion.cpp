#include "fileio/ONRevSurfaceConversion.h"

#include "fileio/ONCurveConversion.h"
#include "fileio/ONObjectWriter.h"
#include "kernel/KernelContext.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCircleForm.h"
#include "platform/kernel/IwSurfOfRevolution.h"
#include "platform/kernel/IwSurface.h"
#include "platform/opennurbs/ON_Geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The profile with parameters onto which the 3DM curve's map linearly, as the face's trims need along it:
// lines and arcs in their exact form, other curves through a NURBS form of the same pace.
std::unique_ptr<IwCurve> KernelProfile(IwContext& context, const ON_Curve& curve)
{
    if (IwBSplineCurve* exact = CreateExactIwCurve(&curve))
        return std::unique_ptr<IwCurve>(exact);
    ON_NurbsCurve nurbs;
    if (curve.GetNurbForm(nurbs) != 1)
        return nullptr;
    return std::unique_ptr<IwCurve>(CreateIwBSplineFromNurbsForm(context, nurbs));
}

ON_3dVector ONVector(const IwVector3d& v)
{
    return {v.x, v.y, v.z};
}

// The profile as a 3DM curve running as the kernel's does: a circle as an arc over its angles, any other
// curve through its NURBS form where that keeps the curve's parameters (checked along it).
std::unique_ptr<ON_Curve> ONProfile(const IwCurve& profile)
{
    const IwExtent1d interval = profile.GetNaturalInterval();
    IwAxis2Placement frame;
    double radius = 0;
    if (IwGetCircle(profile, frame, radius))
    {
        auto arc = std::make_unique<ON_ArcCurve>();
        const IwPoint3d& o = frame.GetOrigin();
        arc->m_plane = ON_Plane({o.x, o.y, o.z}, ONVector(frame.GetXAxis()), ONVector(frame.GetYAxis()));
        arc->m_radius = radius;
        arc->m_angle = {interval.min, interval.max};
        arc->m_t = arc->m_angle;
        return arc;
    }
    if (!profile.IsKindOf(IW_TYPE_BSPLINE_CURVE))
        return nullptr;
    std::unique_ptr<ON_NurbsCurve> nurbs(CreateOpenNURBSSplineFromIw(static_cast<const IwBSplineCurve*>(&profile)));
    if (!nurbs || nurbs->Domain() != ON_Interval(interval.min, interval.max))
        return nullptr;
    constexpr int c_Checks = 8;
    for (int i = 1; i < c_Checks; ++i)
    {
        const double t = interval.min + interval.GetLength() * i / c_Checks;
        IwPoint3d p;
        if (profile.EvaluatePoint(t, p) != IW_SUCCESS)
            return nullptr;
        const ON_3dPoint q = nurbs->PointAt(t);
        if (p.DistanceBetween({q.x, q.y, q.z}) > 1e-12 * std::max({1.0, std::abs(p.x), std::abs(p.y), std::abs(p.z)}))
            return nullptr;
    }
    return nurbs;
}
} // namespace

// The kernel's surface turns the profile by its u in radians, while the 3DM surface's angle parameter runs
// over m_t as the angle runs over m_angle: the map takes one onto the other, and the 3DM profile's domain
// onto the kernel profile's interval. A transposed surface has them the other way round, which turns the plane over; turning over (or
// undoing that turn) runs the angle the other way about the reversed axis.
IwSurface* CreateKernelRevSurface(IwContext& context, const ON_RevSurface& r, bool turnOver, ONParameterMap& map,
                                  std::string& why)
{
    ON_3dVector axis = r.m_axis_to - r.m_axis_from;
    if (!(axis.Length() >= 1e-12) || !axis.Unitize())
    {
        why = "surface of revolution without an axis";
        return nullptr;
    }
    if (!r.m_curve || !r.m_curve->Domain().IsIncreasing())
    {
        why = "surface of revolution without a profile";
        return nullptr;
    }
    if (!r.m_t.IsIncreasing() || !r.m_angle.IsIncreasing())
    {
        why = "surface of revolution with angles not increasing";
        return nullptr;
    }
    const std::unique_ptr<IwCurve> profile = KernelProfile(context, *r.m_curve);
    if (!profile)
    {
        why = "profile of a surface of revolution not converted at its own pace";
        return nullptr;
    }
    const bool reversed = turnOver != r.m_bTransposed;
    const double sign = reversed ? -1 : 1;
    map.swapped = r.m_bTransposed;
    map.scaleU = sign * r.m_angle.Length() / r.m_t.Length();
    map.offsetU = sign * r.m_angle[0] - map.scaleU * r.m_t[0];
    const ON_Interval along = r.m_curve->Domain();
    const IwExtent1d interval = profile->GetNaturalInterval();
    map.scaleV = interval.GetLength() / along.Length();
    map.offsetV = interval.min - map.scaleV * along[0];
    const IwExtent1d angles =
        reversed ? IwExtent1d{-r.m_angle[1], -r.m_angle[0]} : IwExtent1d{r.m_angle[0], r.m_angle[1]};
    IwSurface* surface = nullptr;
    if (IwSurfOfRevolution::CreateCanonical(context, *profile, {r.m_axis_from.x, r.m_axis_from.y, r.m_axis_from.z},
                                            {sign * axis.x, sign * axis.y, sign * axis.z}, angles,
                                            surface) != IW_SUCCESS)
        why = "surface of revolution refused by the kernel";
    return surface;
}

ON_RevSurface* CreateONRevSurface(const IwSurface& surface)
{
    IwCurve* rawProfile = nullptr;
    IwPoint3d axisPoint;
    IwVector3d axisDirection;
    IwExtent1d angles;
    if (IwSurfOfRevolution::GetProfile(*GetIwContext(), surface, rawProfile, axisPoint, axisDirection, angles) !=
        IW_SUCCESS)
        return nullptr;
    const std::unique_ptr<IwCurve> profile(rawProfile);
    std::unique_ptr<ON_Curve> curve = ONProfile(*profile);
    if (!curve)
        return nullptr;
    auto r = std::make_unique<ON_RevSurface>();
    r->m_curve = std::move(curve);
    r->m_axis_from = {axisPoint.x, axisPoint.y, axisPoint.z};
    r->m_axis_to = r->m_axis_from + ONVector(axisDirection);
    r->m_angle = {angles.min, angles.max};
    r->m_t = r->m_angle;
    return r.release();
}
