#include "objects/BRepBoxes.h"

#include "objects/BRepCreation.h"
#include "objects/FaceClosestPoint.h"
#include "runtime/TightBoundingBox.h"
#include "runtime/Units.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopologySolver.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
void SetFromExtent(const IwExtent3d& extent, BoundingBox& box)
{
    const BasePoint3D<double> corners[2] = {ToBasePoint(extent.min), ToBasePoint(extent.max)};
    box.Initialize(corners, 2);
}

// Joins the point of the first answer that converts to one.
bool JoinFirst(const std::vector<IwSolution>& solutions, const BaseParamPlane<double>& frame,
               BoundingBox& box)
{
    for (const IwSolution& solution : solutions)
    {
        BasePoint3D<double> point;
        if (!GetIwTopologySolverPoint(solution, point, nullptr, nullptr, nullptr))
            continue;
        const BasePoint3D<double> local = frame.ConvertCoordinateBasis(point);
        if (box.valid)
            box.Union(&local, 1);
        else
            box.Initialize(&local, 1);
        return true;
    }
    return false;
}
} // namespace

bool GetFaceBoundingBox(const IwFace* face, BoundingBox& box)
{
    IwExtent3d extent;
    if (!face || face->CalcBoundingBox(extent) != IW_SUCCESS || !extent.valid)
        return false;
    SetFromExtent(extent, box);
    return true;
}

bool CalculateAccurateTightBoundingBox(const IwBrep* brep, const IwFace* face, BoundingBox& box,
                                       const BaseParamPlane<double>& frame)
{
    IwShape shape;
    shape.brep = face ? face->GetBrep() : brep;
    if (face)
        shape.faces.Add(const_cast<IwFace*>(face));
    IwExtent3d extent;
    if (!shape.brep ||
        (face ? face->CalcBoundingBox(extent) : shape.brep->CalcBoundingBox(extent)) != IW_SUCCESS ||
        !extent.valid)
        return false;
    BoundingBox world;
    SetFromExtent(extent, world);
    const BasePoint3D<double> centre = (world.min + world.max) * 0.5;
    const double reach = 10 * world.DiagonalLength();
    const double tolerance = std::min(1e-6, GetRelativeTolerance(world) / 1000);
    BasePoint3D<double> guideCorners[8];
    for (int i = 0; i < 8; ++i)
        guideCorners[i] = frame.ConvertCoordinateBasis(world.corners[i]);
    BoundingBox guide;
    guide.Initialize(guideCorners, 8);
    guide.Grow(0.1);

    BoundingBox result;
    const BasePoint3D<double> axes[3] = {frame.xaxis, frame.yaxis, frame.zaxis};
    std::vector<IwSolution> solutions;
    for (int side = 0; side < 6; ++side)
    {
        const BasePoint3D<double> direction = axes[side / 2] * (side % 2 == 0 ? -1.0 : 1.0);
        if (IwTopologySolver::ShapePointSolve(shape, ToIwPoint(centre + direction * reach), IW_SO_MINIMIZE, 0,
                                              nullptr, solutions, tolerance, 1e20) != IW_SUCCESS ||
            !JoinFirst(solutions, frame, result))
            return false;
        BaseParamPlane<double> sideFrame;
        double width = 0, height = 0;
        GetBoundingBoxFace(frame, guide, side, sideFrame, width, height);
        const std::unique_ptr<IwBrep> plane(CreateIwPlane(sideFrame, width, height));
        if (!plane)
            continue;
        IwShape planeShape;
        planeShape.brep = plane.get();
        if (IwTopologySolver::ShapeShapeSolve(planeShape, shape, IW_SO_MINIMIZE, solutions, tolerance,
                                              1e20) == IW_SUCCESS)
            JoinFirst(solutions, frame, result);
    }
    if (!result.valid)
        return false;
    result.UpdateBoxPoints();
    box = result;
    return true;
}
