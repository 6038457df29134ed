#include "runtime/LineAlgorithms.h"

#include "runtime/ActiveCPlane.h"
#include "runtime/Planarity.h"

namespace
{

struct SelectedNormals
{
    BasePoint3D<double> normals[3];
    int count = 0;
};

// The normals, in the order z, x, y of the frame, whose planes through the frame's
// origin the line keeps a constant offset from.
SelectedNormals SelectParallelPlanes(const BaseLine3D<double>& line, const BaseParamPlane<double>& frame)
{
    SelectedNormals selected;
    const BasePoint3D<double> ends[2] = {line.start, line.end};
    for (const BasePoint3D<double>& normal : {frame.zaxis, frame.xaxis, frame.yaxis})
    {
        if (ArePointsOnParallelPlane(BasePlane<double>(frame.origin, normal), ends))
        {
            selected.normals[selected.count++] = normal;
        }
    }
    return selected;
}

bool PlaneThroughLineCutsBox(const BasePoint3D<double>& normal, const BaseLine3D<double>& line,
                             const BoundingBox& box)
{
    bool below = false;
    bool above = false;
    const double offset = normal.Dot(line.start);
    for (const BasePoint3D<double>& corner : box.corners)
    {
        const double value = normal.Dot(corner) - offset;
        below = below || value < 0;
        above = above || value > 0;
    }
    return below && above;
}

} // namespace

bool AreLineSegmentsMergeable(const BaseLine3D<double>& first, const BaseLine3D<double>& second)
{
    if (first.DistanceSq(second.start) > c_ZeroLengthSq || first.DistanceSq(second.end) > c_ZeroLengthSq)
    {
        return false;
    }
    if ((second.start - first.end).LengthSq() > c_ZeroLengthSq)
    {
        return false;
    }
    if ((first.end - first.start).LengthSq() < c_ZeroLengthSq)
    {
        return false;
    }
    const BasePoint3D<double> u = first.GetDir();
    return u.Dot(second.end) - u.Dot(first.end) > 0;
}

bool GetLineExtrudeDir(const BaseLine3D<double>& line, BasePoint3D<double>& dir, const BoundingBox* box)
{
    SelectedNormals selected = SelectParallelPlanes(line, GetActiveCPlane());
    if (selected.count == 0)
    {
        selected = SelectParallelPlanes(line, c_WorldPlane);
    }
    switch (selected.count)
    {
    case 1:
        dir = selected.normals[0];
        return true;
    case 2:
        dir = selected.normals[0];
        if (box)
        {
            const bool firstCuts = PlaneThroughLineCutsBox(selected.normals[0], line, *box);
            const bool secondCuts = PlaneThroughLineCutsBox(selected.normals[1], line, *box);
            if (secondCuts && !firstCuts)
            {
                dir = selected.normals[1];
            }
        }
        return true;
    default:
        return false;
    }
}

bool DoLineSegmentsIntersect(const BaseLine2D<double>& first, const BaseLine2D<double>& second)
{
    double t = 0;
    double s = 0;
    return first.Intersect(second, nullptr, &t, &s) && t >= 0 && t <= 1 && s >= 0 && s <= 1;
}
