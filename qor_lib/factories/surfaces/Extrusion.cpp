#include "factories/surfaces/Extrusion.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveRegions.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "runtime/BoundingBox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr double c_Zero = 1e-12;

IwVector3d ToIw(const BasePoint3D<double>& v)
{
    return {v.x, v.y, v.z};
}

// The kernel curves the caller keeps, deleted at the end.
struct OwnedCurves
{
    IwTArray<IwCurve*> curves;
    ~OwnedCurves()
    {
        for (std::size_t i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
};

bool Translate(IwCurve* curve, const BasePoint3D<double>& by)
{
    const IwAxis2Placement moved({by.x, by.y, by.z}, {1, 0, 0}, {0, 1, 0});
    return curve && curve->Transform(moved, nullptr) == IW_SUCCESS;
}

// The linear sweep in a new B-rep of the curves' size-relative tolerance; null when it fails.
IwBrep* Sweep(const IwTArray<IwCurve*>& curves, const BasePoint3D<double>& direction, double distance, bool capEnds)
{
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    if (!brep)
        return nullptr;
    brep->SetTolerance(GetRelativeTolerance(curves, true), 0);
    IwPrimitiveCreation sweep(brep->GetInfiniteRegion());
    if (sweep.CreateLinearSweep(curves, ToIw(direction), distance, 1, capEnds) != IW_SUCCESS)
        return nullptr;
    return brep.release();
}
} // namespace

BRep* CreateExtrusion(IwTArray<IwCurve*>& curves, const BasePoint3D<double>& direction, double distance,
                      bool capEnds, bool bothSides, bool noMeshes)
{
    if (std::abs(distance) <= c_Zero)
        return nullptr;
    if (bothSides)
    {
        for (std::size_t i = 0; i < curves.GetSize(); ++i)
            if (!Translate(curves[i], direction * -distance))
                return nullptr;
        distance *= 2;
    }
    IwBrep* brep = Sweep(curves, direction, distance, capEnds);
    if (!brep)
        return nullptr;
    BRep::CreateOptions options;
    options.noMeshes = noMeshes;
    return BRep::Create(brep, options);
}

IwBrep* CreateExtrusion(const CurveObjectRegion& region, const BasePoint3D<double>& direction, double distance,
                        bool capEnds)
{
    if (std::abs(distance) <= c_Zero)
        return nullptr;
    OwnedCurves loops;
    region.CopyOuterInnerLoopSplines(loops.curves);
    return Sweep(loops.curves, direction, distance, capEnds);
}

BRep* ExtrudeThroughBox(const Curve& curve, const BoundingBox& box, const BasePoint3D<double>& point,
                        const BasePoint3D<double>& direction, bool capEnds, bool noMeshes)
{
    const double c = direction.Dot(point);
    box.UpdateBoxPoints();
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const BasePoint3D<double>& corner : box.corners)
    {
        lo = std::min(lo, direction.Dot(corner) - c);
        hi = std::max(hi, direction.Dot(corner) - c);
    }
    const double length = 1.2 * (hi - lo);
    if (!box.valid || length < c_Zero)
        return nullptr;
    OwnedCurves copy;
    IwBSplineCurve* spline = curve.GetJoinedSpline() ? NewIwBSplineCurve(curve.GetJoinedSpline()) : nullptr;
    if (!spline)
        return nullptr;
    copy.curves.Add(spline);
    if (!Translate(spline, direction * ((lo + hi) / 2 - length / 2)))
        return nullptr;
    return CreateExtrusion(copy.curves, direction, length, capEnds, false, noMeshes);
}
