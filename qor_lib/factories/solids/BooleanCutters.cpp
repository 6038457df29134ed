/*
 * Turns the curves of a boolean's list into B-reps that can cut. The curves are sorted into closed
 * regions and leftover chains, each is copied as kernel curves, and the copies are swept along a
 * normal over a length measured from the box of the objects to cut. Results go to two lists at
 * once: operands holds bare pointers, madeFromCurves the references that keep them alive, so the
 * second must outlast the use of the first. Curves that give no extrusion are skipped silently.
 */
#include "factories/solids/BooleanCutters.h"

#include "database/ObjectList.h"
#include "factories/surfaces/Extrusion.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveRegions.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurve.h"
#include "runtime/BoundingBox.h"
#include "runtime/LineAlgorithms.h"
#include "runtime/Plane.h"

#include <algorithm>
#include <list>

namespace
{
using Point3 = BasePoint3D<double>;

// The box of the objects the cutter must pass through: those of `other` (else `own`) but the cutter's own
// curves and, with a plane, the curves lying in it.
bool GatherBounds(const std::vector<Curve*>& curves, const BasePlane<double>* plane, ObjectList* own,
                  ObjectList* other, BoundingBox& box)
{
    box = BoundingBox();
    ObjectList* list = other ? other : own;
    if (!list)
        return false;
    for (const CRefPtr<GeomObjectBase>& object : list->GetItems())
    {
        if (!object)
            continue;
        if (auto* curve = dynamic_cast<Curve*>(object.Get()))
        {
            // Counting these would stretch the box to the cutter itself, even where it lies far
            // from the objects it has to pass through.
            if (std::find(curves.begin(), curves.end(), curve) != curves.end() ||
                (plane && curve->IsOnPlane(*plane)))
                continue;
        }
        BoundingBox objectBox;
        if (object->GetBoundingBox(objectBox))
            box.Union(objectBox);
    }
    box.UpdateBoxPoints();
    // False when no object added a box, for example when all were skipped.
    return box.valid;
}

void Destroy(IwTArray<IwCurve*>& curves)
{
    for (IwCurve* curve : curves)
        delete curve;
    curves.RemoveAll();
}

// Takes over the kernel curves and frees them on each path, so callers must not touch them
// afterwards.
void Extrude(IwTArray<IwCurve*>& curves, const std::vector<Curve*>& inputCurves, const Point3& point,
             const Point3& normal, ObjectList* own, ObjectList* other, std::vector<BRep*>& operands,
             std::vector<CRefPtr<BRep>>& madeFromCurves, bool cap)
{
    const Point3 n = normal.Normalized();
    const BasePlane<double> plane(point, n);
    BoundingBox box;
    if (!GatherBounds(inputCurves, &plane, own, other, box))
    {
        Destroy(curves);
        return;
    }
    double lo = plane.Value(box.corners[0]), hi = lo;
    for (const Point3& corner : box.corners)
    {
        lo = std::min(lo, plane.Value(corner));
        hi = std::max(hi, plane.Value(corner));
    }
    // With corners from -2 to 8 along the normal the length is 1.2 * 10 = 12 and the shift 3 - 6 =
    // -3, so the sweep runs from -3 to 9. The minimum of 1 gives flat objects a cutter too: at 0
    // it runs from -0.5 to 0.5.
    const double length = std::max(1.0, 1.2 * (hi - lo));
    const Point3 shift = n * ((lo + hi) / 2 - length / 2);
    const IwAxis2Placement move({shift.x, shift.y, shift.z}, {1, 0, 0}, {0, 1, 0});
    for (IwCurve* curve : curves)
        curve->Transform(move, nullptr);
    CRefPtr<BRep> made(CreateExtrusion(curves, n, length, cap, false, true));
    Destroy(curves);
    if (!made)
        return;
    madeFromCurves.push_back(made);
    operands.push_back(made.Get());
}

// The caller owns the copies; here they are passed on to Extrude, which frees them.
IwTArray<IwCurve*> Copies(const CurveCluster& chain)
{
    std::vector<IwBSplineCurve*> splines;
    chain.CopyAllSplines(splines);
    IwTArray<IwCurve*> curves;
    for (IwBSplineCurve* spline : splines)
        curves.Add(spline);
    return curves;
}
}

void AppendCuttingExtrusions(ObjectList* own, ObjectList* other, std::vector<BRep*>& operands,
                             std::vector<CRefPtr<BRep>>& madeFromCurves, bool cap)
{
    std::vector<Curve*> curves;
    if (!own || !own->GetCurves(curves))
        return;
    std::list<CurveObjectRegion> regions;
    std::list<CurveCluster> chains;
    SortCurvesIntoRegions(curves, false, true, regions, chains);
    for (const CurveObjectRegion& region : regions)
    {
        IwTArray<IwCurve*> copies;
        // Outer and inner loops are extruded together, so that holes in the region stay holes in
        // the cutter.
        region.CopyOuterInnerLoopSplines(copies);
        std::vector<Curve*> inputs;
        region.GetOriginalCurves(inputs);
        Extrude(copies, inputs, region.outer.planePoint, region.outer.planeNormal, own, other, operands,
                madeFromCurves, cap);
    }
    for (const CurveCluster& chain : chains)
    {
        std::vector<Curve*> inputs;
        chain.GetOriginalCurves(inputs);
        if (chain.planar)
        {
            IwTArray<IwCurve*> copies = Copies(chain);
            Extrude(copies, inputs, chain.planePoint, chain.planeNormal, own, other, operands, madeFromCurves, cap);
            continue;
        }
        // A single line fixes no plane of its own, so its direction is chosen below; other chains
        // that are not planar give no cutter.
        if (inputs.size() != 1 || !inputs.front()->IsLine())
            continue;
        BoundingBox box;
        // No plane is passed, as the direction it would need is not known yet.
        const bool bounded = GatherBounds(inputs, nullptr, own, other, box);
        const BaseLine3D<double> line{inputs.front()->GetStartPoint(), inputs.front()->GetEndPoint()};
        Point3 direction;
        if (!GetLineExtrudeDir(line, direction, bounded ? &box : nullptr))
            continue;
        IwTArray<IwCurve*> copies = Copies(chain);
        Extrude(copies, inputs, inputs.front()->GetStartPoint(), direction, own, other, operands, madeFromCurves,
                cap);
    }
}
