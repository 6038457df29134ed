/*
 * Finds the quadrant points of an arc, circle or ellipse segment by building a centred frame for
 * its conic and stepping one radius along each axis in both directions. A closed segment gets all
 * four. An open one is evaluated at its start, middle and end, and the chord between the ends then
 * separates the quadrants on the curve from the others. Failure at any step gives a count of 0.
 */
#include "views/QuadPoints.h"

#include "objects/CurveEvaluation.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "views/Viewport.h"

#include <algorithm>

namespace
{

// Where the four quadrants of the segment's conic lie: its centre and the two axes of the frame whose
// ends are the quadrants, with the radius along each.
struct QuadFrame
{
    BasePoint3D<double> centre;
    BasePoint3D<double> u, v;
    double ru = 0, rv = 0;
};

bool GetQuadFrame(const CurveSegment& segment, const BaseParamPlane<double>& cplane, QuadFrame& frame)
{
    const BaseParamPlane<double>& conic = segment.GetConicFrame();
    frame.centre = conic.origin;
    if (segment.GetAnalyticType() == CurveAnalytic_Ellipse)
    {
        frame.u = conic.xaxis;
        frame.v = conic.yaxis;
        frame.ru = segment.GetRadius();
        frame.rv = segment.GetRadius2();
        return true;
    }
    if (segment.GetAnalyticType() != CurveAnalytic_Arc)
        return false;
    const BasePoint3D<double>& n = conic.zaxis;
    // Crossing with the normal twice projects the construction X into the circle's plane. With
    // normal Z and X (1, 0, 0), a is (0, 1, 0) and u comes back as (1, 0, 0).
    BasePoint3D<double> a = n.Cross(cplane.xaxis);
    if (a.LengthSq() < c_ZeroLengthSq)
    {
        // X stands along the circle's normal and has no direction in its plane, so Y takes its
        // place.
        a = n.Cross(cplane.yaxis);
        if (a.LengthSq() < c_ZeroLengthSq)
            return false;
    }
    a.Normalize();
    frame.u = a.Cross(n).Normalized();
    frame.v = n.Cross(frame.u).Normalized();
    frame.ru = frame.rv = segment.GetRadius();
    return true;
}

BasePoint2D<double> InFrame(const QuadFrame& frame, const BasePoint3D<double>& point)
{
    const BasePoint3D<double> d = point - frame.centre;
    return {d.Dot(frame.u), d.Dot(frame.v)};
}

// Which side of the chord from s to e the point lies on.
bool LeftOfChord(const BasePoint2D<double>& p, const BasePoint2D<double>& s, const BasePoint2D<double>& e)
{
    // The sign of a cross product; a point exactly on the chord counts as not left.
    return 0 < (p.x - s.x) * (e.y - s.y) - (p.y - s.y) * (e.x - s.x);
}

} // namespace

int CalculateQuadPoints(const CurveSegment* segment, const Viewport* viewport, BasePoint3D<double> points[4])
{
    return viewport ? CalculateQuadPoints(segment, viewport->GetCPlane(), points) : 0;
}

int CalculateQuadPoints(const CurveSegment* segment, const BaseParamPlane<double>& cplane,
                        BasePoint3D<double> points[4])
{
    QuadFrame frame;
    if (!segment || !GetQuadFrame(*segment, cplane, frame))
        return 0;
    const BasePoint3D<double> quadrants[4] = {frame.centre + frame.u * frame.ru, frame.centre + frame.v * frame.rv,
                                              frame.centre - frame.u * frame.ru, frame.centre - frame.v * frame.rv};
    if (segment->IsClosed())
    {
        std::copy(quadrants, quadrants + 4, points);
        return 4;
    }
    if (!segment->GetCurve())
        return 0;
    const IwExtent1d domain = segment->GetDomain();
    BasePoint3D<double> start, middle, end;
    if (!EvaluateCurvePoint(segment->GetCurve(), domain.min, start) ||
        !EvaluateCurvePoint(segment->GetCurve(), (domain.min + domain.max) / 2, middle) ||
        !EvaluateCurvePoint(segment->GetCurve(), domain.max, end))
        return 0;
    const BasePoint2D<double> s = InFrame(frame, start), m = InFrame(frame, middle), e = InFrame(frame, end);
    // The middle of the curve shows on which side of the chord it runs. For a unit arc from -45 to
    // 45 degrees the middle is (1, 0), and only the first quadrant lies on that side.
    const bool middleSide = LeftOfChord(m, s, e);
    int count = 0;
    for (const BasePoint3D<double>& quadrant : quadrants)
    {
        // The end test comes first, since a quadrant at an end lies on the chord itself, where
        // rounding would decide the side.
        if ((quadrant - start).LengthSq() >= c_ZeroLengthSq && (quadrant - end).LengthSq() >= c_ZeroLengthSq &&
            LeftOfChord(InFrame(frame, quadrant), s, e) == middleSide)
            points[count++] = quadrant;
    }
    return count;
}
