/*
 * Grows a caller's box by what a view draws at a view-dependent size, and works out how long a
 * number of pixels is in the world. GetViewDependentBounds takes background-image grips, the
 * object frame and annotations through the links table, skipping entries that are not installed,
 * and handles the screen-scaled lines itself. For a line set, CalculateScreenScaledLinesSize picks
 * one reference point and CalculateScreenScaledLines3DSize converts the pixels there, so the lines
 * of a set share one length.
 */
#include "views/ViewDependentBounds.h"

#include "database/DisplayExtras.h"
#include "runtime/BoundingBox.h"
#include "views/ScreenScaledLines.h"
#include "views/Viewport.h"

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

constexpr double c_InFrontDistance = 1e-12;
constexpr double c_MaxLength = 1e100;

void Unite(BoundingBox& box, const BoundingBox& other)
{
    if (other.valid)
        box.Union(other);
}

P3 Moved(const P3& point, const BaseMatrix<double>* matrix)
{
    return matrix ? matrix->TransformNoW(point) : point;
}

// The bool exists to run the lambda during static initialization. The installed function adds
// start points only, because the ends depend on a view that it is not given.
const bool s_Installed = []
{
    GetDisplayExtrasServices().uniteScreenScaledLinePoints = [](const ScreenScaledLines& lines, BoundingBox& box)
    {
        for (const ScreenScaledLines::LineInfo& line : lines.lines)
            box.Union(&line.start, 1);
    };
    return true;
}();
} // namespace

ViewDependentBoundsLinks& GetViewDependentBoundsLinks()
{
    // Built on the first call, so static initializers elsewhere can install entries in whatever
    // order they run.
    static ViewDependentBoundsLinks links;
    return links;
}

bool GetViewDependentBounds(Viewport& viewport, BoundingBox& box, const BaseMatrix<double>* matrix)
{
    const ViewDependentBoundsLinks& links = GetViewDependentBoundsLinks();
    const View& view = viewport.GetView();
    if (links.uniteBackgroundImageGripBounds)
        links.uniteBackgroundImageGripBounds(view, box, matrix);
    BoundingBox frame;
    if (links.getObjectFrameBoundingBox && links.getObjectFrameBoundingBox(viewport, frame, matrix))
        Unite(box, frame);
    for (const std::shared_ptr<ScreenScaledLines>& set : GetScreenScaledLines())
    {
        const double length = CalculateScreenScaledLinesSize(view, *set, matrix);
        for (const ScreenScaledLines::LineInfo& line : set->lines)
        {
            P3 start = line.start, end = line.end;
            if (matrix)
            {
                start = matrix->TransformNoW(start);
                end = matrix->TransformNoW(end);
                // The matrix may scale, so the direction is brought back to unit length before the
                // world length is applied: with a scaling of 3 and a length of 2, the line spans
                // 2, not 6.
                end = start + (end - start).Normalized();
            }
            const P3 ends[2] = {start, start + (end - start) * length};
            box.Union(ends, 2);
        }
    }
    BoundingBox annotations;
    if (links.getAnnotationsViewDependentBoundingBox &&
        links.getAnnotationsViewDependentBoundingBox(view, annotations, matrix))
        Unite(box, annotations);
    if (box.valid)
        box.UpdateBoxPoints();
    // Tells whether the whole box is valid, so it is also true when the caller passed a valid box
    // and nothing was added.
    return box.valid;
}

double CalculateScreenScaledLinesSize(const View& view, ScreenScaledLines& lines, const BaseMatrix<double>* matrix)
{
    double length = 0;
    if (!view.Perspective)
        length = CalculateScreenScaledLines3DSize(view, P3{0, 0, 0}, lines.lengthPixels, nullptr);
    else
    {
        P3 sum{0, 0, 0};
        int count = 0;
        for (const ScreenScaledLines::LineInfo& line : lines.lines)
        {
            const P3 start = Moved(line.start, matrix);
            if (view.EyePlanes[0].Value(start) > c_InFrontDistance)
            {
                sum = sum + start;
                ++count;
            }
        }
        // The average is built from points that were already moved; passing the matrix on would
        // move it twice. With no start point in front of the eye the length stays 0.
        if (count)
            length = CalculateScreenScaledLines3DSize(view, sum * (1.0 / count), lines.lengthPixels, nullptr);
    }
    lines.worldLength = length;
    return length;
}

double CalculateScreenScaledLines3DSize(const View& view, const P3& point, double pixels,
                                        const BaseMatrix<double>* matrix)
{
    // Depth does not matter here: with a PixelSize of 0.05, 20 pixels give 1.
    if (!view.Perspective)
        return pixels * view.PixelSize;
    const P3 p = Moved(point, matrix);
    if (view.EyePlanes[0].Value(p) <= c_InFrontDistance)
        return 0;
    BasePoint2D<double> screen, right;
    if (!view.ProjectVectorToScreen(p, view.RightAxis, screen, right))
        return 0;
    BaseLine3D<double> ray;
    // Steps the pixels along the projected right axis and casts a ray back onto the plane through
    // the point, perpendicular to the view direction. The offset of the crossing along the right
    // axis is the length.
    view.CreateScreenRay(screen.x + pixels * right.x, screen.y + pixels * right.y, ray);
    P3 crossing;
    if (!BasePlane<double>(p, view.DirectionAxis).IntersectLine(ray, crossing))
        return 0;
    const double length = view.RightAxis.Dot(crossing - p);
    return std::abs(length) > c_MaxLength ? 0 : length;
}
