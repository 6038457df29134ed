/*
 * Builds B-reps by sweeping kernel curves straight, along a path, to a point or with a draft
 * angle. The straight functions share Sweep and return a plain pointer for the caller to take
 * over, while the other three go through Swept and are then finished by Capped. Each sweep fills a
 * fresh B-rep whose tolerance is set from the size of the curves beforehand, and failure is
 * reported as a null result. Loading this code also installs the region extrusion that text uses.
 */
#include "factories/surfaces/Extrusion.h"

#include "factories/drawing/TextFactory.h"
#include "kernel/BrepSewing.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveRegions.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "runtime/BoundingBox.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace
{
constexpr double c_Zero = 1e-12;

IwVector3d ToIw(const BasePoint3D<double>& v)
{
    return {v.x, v.y, v.z};
}

// Text extrudes its regions through this subsystem, which builds on the drawing commands.
const bool c_Installed = [] {
    // Runs during static initialisation, so the hook is set without an explicit call; the constant
    // exists only to trigger it.
    SetRegionExtrusion([](const CurveObjectRegion& region, const BasePoint3D<double>& direction, double distance,
                          bool capEnds) { return CreateExtrusion(region, direction, distance, capEnds); });
    return true;
}();

// The kernel curves the caller keeps, deleted at the end.
struct OwnedCurves
{
    // Deleted with the struct, so it must not be copied, and the curves must not be handed to
    // anything that also deletes them.
    IwTArray<IwCurve*> curves;
    ~OwnedCurves()
    {
        for (std::size_t i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
};

bool Translate(IwCurve* curve, const BasePoint3D<double>& by)
{
    // The axes are the world's own, so the placement shifts the curve without turning it. The
    // curve is changed in place.
    const IwAxis2Placement moved({by.x, by.y, by.z}, {1, 0, 0}, {0, 1, 0});
    return curve && curve->Transform(moved, nullptr) == IW_SUCCESS;
}

// A new B-rep of the curves' size-relative tolerance, filled by the sweep; null when it fails.
template <class Sweep> std::unique_ptr<IwBrep> Swept(const IwTArray<IwCurve*>& curves, Sweep&& sweep)
{
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    if (!brep)
        return nullptr;
    // Set before the sweep, so that the new geometry is built to this tolerance.
    brep->SetTolerance(GetRelativeTolerance(curves, true), 0);
    IwPrimitiveCreation creation(brep->GetInfiniteRegion());
    if (sweep(creation) != IW_SUCCESS)
        return nullptr;
    return brep;
}

CRefPtr<BRep> Capped(std::unique_ptr<IwBrep> brep, bool capEnds)
{
    // Passes a failed sweep through as null, so callers need no test of their own; otherwise
    // ownership goes to the capped B-rep.
    return brep ? CreateCappedBRep(brep.release(), capEnds) : CRefPtr<BRep>();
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
        // Moves the caller's own curves, which therefore have to be disposable copies. With
        // distance 5 they go back by 5 and are swept by 10; with -5 they go forward by 5 and are
        // swept by -10, which covers the same span.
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
    // Tested before the loops are copied, since a sweep of no length has no walls to build.
    if (std::abs(distance) <= c_Zero)
        return nullptr;
    OwnedCurves loops;
    region.CopyOuterInnerLoopSplines(loops.curves);
    return Sweep(loops.curves, direction, distance, capEnds);
}

// Extends the curve along the direction until it passes through the whole box. The curve is
// expected to lie at the level of the given point, because the shift is measured from there.
BRep* ExtrudeThroughBox(const Curve& curve, const BoundingBox& box, const BasePoint3D<double>& point,
                        const BasePoint3D<double>& direction, bool capEnds, bool noMeshes)
{
    const double c = direction.Dot(point);
    // The corners are read directly below, so they have to be brought up to date first.
    box.UpdateBoxPoints();
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const BasePoint3D<double>& corner : box.corners)
    {
        lo = std::min(lo, direction.Dot(corner) - c);
        hi = std::max(hi, direction.Dot(corner) - c);
    }
    // A tenth of the box's extent is added at each end, so the walls clearly pass through it. With
    // the box from 0 to 10 along the direction, the length is 12, the start lies at 5 - 6 = -1 and
    // the end at 11.
    const double length = 1.2 * (hi - lo);
    if (!box.valid || length < c_Zero)
        return nullptr;
    OwnedCurves copy;
    IwBSplineCurve* spline = curve.GetJoinedSpline() ? NewIwBSplineCurve(curve.GetJoinedSpline()) : nullptr;
    if (!spline)
        return nullptr;
    // Handed to its owner before the move, so that a failed move does not leak it.
    copy.curves.Add(spline);
    if (!Translate(spline, direction * ((lo + hi) / 2 - length / 2)))
        return nullptr;
    return CreateExtrusion(copy.curves, direction, length, capEnds, false, noMeshes);
}

CRefPtr<BRep> CreatePathExtrusion(const IwTArray<IwCurve*>& curves, const IwCurve& path, bool capEnds)
{
    std::unique_ptr<IwBrep> brep = Swept(
        curves, [&](IwPrimitiveCreation& c) { return c.CreateCurveSweep(curves, path, GetTolerance(), 0); });
    // Sewn before capping, so that walls from separate curves share edges and the open ends form
    // complete loops.
    if (brep)
        SewBrep(brep.get(), false);
    return Capped(std::move(brep), capEnds);
}

CRefPtr<BRep> CreateExtrusionToPoint(const IwTArray<IwCurve*>& curves, const BasePoint3D<double>& apex, bool capEnds)
{
    std::unique_ptr<IwBrep> brep = Swept(
        curves, [&](IwPrimitiveCreation& c) { return c.CreateSweepToPoint(curves, {apex.x, apex.y, apex.z}, 0); });
    if (brep)
        SewBrep(brep.get(), true);
    return Capped(std::move(brep), capEnds);
}

CRefPtr<BRep> CreateDraftExtrusion(const IwTArray<IwCurve*>& curves, const BasePoint3D<double>& direction,
                           double distance, double angleDegrees, bool capEnds)
{
    // The draft case takes its distance from the caller like the straight one and refuses a zero
    // length in the same way, before any B-rep is created.
    if (std::abs(distance) <= c_Zero)
        return nullptr;
    const double radians = angleDegrees * std::numbers::pi / 180;
    std::unique_ptr<IwBrep> brep = Swept(curves,
                                         [&](IwPrimitiveCreation& c) {
                                             return c.CreateDraftSweep(curves, ToIw(direction), distance, radians, 1);
                                         });
    return Capped(std::move(brep), capEnds);
}
