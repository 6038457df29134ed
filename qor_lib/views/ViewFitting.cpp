// Zoom extents: the box of the bounding points in the camera's own frame, then the scale (parallel) or the
// eye distance (perspective) that shows all of it, the perspective distance shrunk while everything stays in
// view.

#include "database/SceneQueries.h"
#include "runtime/BoundingBox.h"
#include "views/BoundingBoxProviders.h"
#include "views/ClippingHelper.h"
#include "views/View.h"

#include <algorithm>
#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;
using Planes = std::vector<BasePlane<double>>;
using Points = std::vector<P3>;

// What lies inside this share of each screen dimension counts as visible.
constexpr double c_FitMargin = 1.15;
constexpr double c_ParallelEyeDistance = 10;
constexpr double c_DegenerateExtent = 1e-10;
constexpr double c_ShrinkStep = 0.8;
constexpr int c_ShrinkSteps = 5;
constexpr int c_BisectSteps = 5;
constexpr double c_DepthLimitFactor = 4;

// Collects points in the camera's frame, so the box is aligned with the screen: x runs right, y is
// depth along the view direction and z runs up.
class AlignedBoundsGatherer : public ClippingHelper
{
public:
    AlignedBoundsGatherer(const BaseParamPlane<double>& frame, const Planes* planes)
        : ClippingHelper(planes), m_Frame(frame)
    {
    }
    bool AddPointsNoClipping(const P3* points, uint64_t count) override
    {
        for (uint64_t i = 0; i < count; ++i)
        {
            const P3 p = m_Frame.ConvertCoordinateBasis(points[i]);
            box.Union(&p, 1);
        }
        return true;
    }
    BoundingBox box;

private:
    BaseParamPlane<double> m_Frame;
};

// Tests points against the view as it stands at the moment of the call. The result latches: after
// one failure later points are skipped, and with no points at all it stays true.
class VisibilityTester : public ClippingHelper
{
public:
    VisibilityTester(const View& view, const Planes* planes) : ClippingHelper(planes), m_View(view)
    {
        // Splits the share outside the margin evenly between both sides: 1 / 1.15 is about 0.87,
        // so on a screen 1000 pixels wide x must lie between about 65 and 935.
        const double inside = 1 / c_FitMargin;
        m_MarginX = (1 - inside) / 2 * view.ScreenWidth;
        m_MarginY = (1 - inside) / 2 * view.ScreenHeight;
    }
    bool AddPointsNoClipping(const P3* points, uint64_t count) override
    {
        for (uint64_t i = 0; i < count && visible; ++i)
        {
            BasePoint2D<double> s;
            // Tested before projecting, since a point at or behind the eye has no meaningful
            // screen position in perspective.
            if (m_View.EyePlanes[0].Value(points[i]) <= 0)
                visible = false;
            else
            {
                m_View.ProjectPointToScreen(points[i], s);
                visible = s.x >= m_MarginX && s.x <= m_View.ScreenWidth - m_MarginX && s.y >= m_MarginY &&
                          s.y <= m_View.ScreenHeight - m_MarginY;
            }
        }
        return visible;
    }
    bool visible = true;

private:
    const View& m_View;
    double m_MarginX = 0, m_MarginY = 0;
};

BoundingBox GetAlignedBounds(const View& view, const BaseParamPlane<double>& frame, bool selectedOnly,
                             const Planes* planes, const Points* points)
{
    AlignedBoundsGatherer gatherer(frame, planes);
    GetBoundingPoints(view, selectedOnly, &gatherer);
    // The extra points go straight to the unclipped entry, so the planes do not cut them.
    if (points)
        gatherer.AddPointsNoClipping(points->data(), points->size());
    if (!selectedOnly)
        FeedBoundingBoxProviderPoints(&gatherer);
    return gatherer.box;
}

// The second parameter of the original signature, a tolerance, is not read and is left out.
bool IsGeometryAllVisible(const View& view, bool selectedOnly, const Planes* planes, const Points* points)
{
    VisibilityTester tester(view, planes);
    GetBoundingPoints(view, selectedOnly, &tester);
    if (points && tester.visible)
        tester.AddPointsNoClipping(points->data(), points->size());
    return tester.visible;
}
} // namespace

bool View::FitToGeometry(bool selectedOnly, bool keepTarget, bool limitDepth, P3& target, double distance,
                         const Planes* planes, const Points* points, bool* cameraMoved)
{
    if (cameraMoved)
        *cameraMoved = false;
    // A copy taken before any camera move, so the box and the target keep one reference while the
    // eye is shifted below.
    const BaseParamPlane<double> frame(Camera.IsFinite() ? Camera : P3{0, 0, 0}, RightAxis, DirectionAxis,
                                       TrueUpAxis);
    const bool depthLimited = Perspective && limitDepth;
    BoundingBox box;
    if (depthLimited)
    {
        Planes limited = planes ? *planes : Planes();
        // The plane faces back to the eye and so keeps what is nearer: with a distance of 10,
        // points deeper than 40 are cut off.
        const P3 far = Camera + DirectionAxis * (c_DepthLimitFactor * distance);
        limited.emplace_back(far, NegDirectionAxis);
        box = GetAlignedBounds(*this, frame, selectedOnly, &limited, points);
        // Nothing lies within the depth limit, so the fit falls back to the geometry at any depth.
        if (!box.valid)
            box = GetAlignedBounds(*this, frame, selectedOnly, planes, points);
    }
    else
        box = GetAlignedBounds(*this, frame, selectedOnly, planes, points);
    if (!box.valid)
        return false;

    if (!keepTarget)
    {
        // With the depth limit on, the pivot goes to the front of the box instead of its middle.
        const double depth = depthLimited ? box.min.y : (box.min.y + box.max.y) / 2;
        target = frame.origin + RightAxis * ((box.min.x + box.max.x) / 2) +
                 TrueUpAxis * ((box.min.z + box.max.z) / 2) + DirectionAxis * depth;
    }
    const P3 t = frame.ConvertCoordinateBasis(target);
    // The target will be at the centre of the screen, so the larger side counts twice. If the box
    // reaches 1 to the left of the target and 5 to the right, the width to show is 10, not 6.
    double up = 2 * std::max(box.max.z - t.z, t.z - box.min.z);
    double across = 2 * std::max(box.max.x - t.x, t.x - box.min.x);
    // Scale spans the smaller screen dimension, so the size along the larger one is converted to
    // it: on a 1600 by 800 screen, a width of 20 needs only 10.
    if (ScreenWidth > ScreenHeight)
        across *= ScreenHeight / ScreenWidth;
    else
        up *= ScreenWidth / ScreenHeight;
    const double extent = std::max(up, across) * c_FitMargin;

    // As seen on the screen the geometry is a single point, which gives no size to fit. Scale is
    // left alone and only the eye moves.
    if (extent < c_DegenerateExtent)
    {
        SetCamera(target - DirectionAxis * (Perspective ? distance : c_ParallelEyeDistance), false);
        if (cameraMoved)
            *cameraMoved = true;
        return true;
    }
    if (!Perspective)
    {
        SetScale(extent);
        SetCamera(target - DirectionAxis * c_ParallelEyeDistance, false);
        return true;
    }

    // Scale is the full lens angle, and extent / Scale is a little more than the exact (extent /
    // 2) / tan(Scale / 2): for 11.5 and 0.48 it gives 23.96 instead of 23.50. The first term makes
    // this the distance to the front of the box rather than to the target.
    const double d = std::abs(box.min.y - t.y) + extent / Scale;
    SetCamera(target - DirectionAxis * d, false);
    // Move in while everything stays inside the margin; at the first failure narrow the step down between the
    // last distance that showed everything and the one that did not.
    double good = 1;
    // The factors tried are 0.8, 0.64, 0.512, 0.41 and 0.33 of d, so the eye ends no nearer than
    // about a third of it. After a failure at 0.8, five halvings narrow the gap of 0.2 to about
    // 0.006. The camera is really moved for each trial because the tester projects through this
    // view.
    for (int step = 0; step < c_ShrinkSteps; ++step)
    {
        double bad = good * c_ShrinkStep;
        SetCamera(target - DirectionAxis * (d * bad), false);
        if (IsGeometryAllVisible(*this, selectedOnly, planes, points))
        {
            good = bad;
            continue;
        }
        for (int i = 0; i < c_BisectSteps; ++i)
        {
            const double mid = (good + bad) / 2;
            SetCamera(target - DirectionAxis * (d * mid), false);
            (IsGeometryAllVisible(*this, selectedOnly, planes, points) ? good : bad) = mid;
        }
        break;
    }
    // The last trial may have been one that failed, so the camera is put back to the last accepted
    // distance.
    SetCamera(target - DirectionAxis * (d * good), false);
    return true;
}
