#include "fileio/ONRevSurfaceConversion.h"

#include "fileio/ONCurveConversion.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwSurfOfRevolution.h"
#include "platform/kernel/IwSurface.h"
#include "platform/opennurbs/ON_Geometry.h"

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
