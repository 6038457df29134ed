/*
 * Turns a rational Bezier span into a polyline by halving it until each piece turns little enough.
 * Linearize picks one recursive routine by order and by whether screen information is given, and
 * adds the end points itself. The routines either accept a piece without output or hand its halves
 * to Subdivide, which calls them back and appends the midpoint between the two calls, so points
 * come out in curve order.
 */
#include "kernel/LinearizeBezier.h"

#include <cassert>

namespace
{
using Point3 = BasePoint3D<double>;
using Point4 = BasePoint4D<double>;

struct RecursiveLinearizeByAngleParams
{
    const RationalBezier& bezier;
    double cosLimitSigned;
    Buffer<Point3>& points;
    Buffer<double>* params;
    Point4* scratch;
    uint32_t maxDepth;
    const LinearizeScreenInfo* screen;
};

using Recursion = void (*)(RecursiveLinearizeByAngleParams&, const Point4*, double, double, uint8_t);

void Append(RecursiveLinearizeByAngleParams& params, const Point3& point, double t)
{
    params.points.push_back(point);
    if (params.params)
    {
        params.params->push_back(t);
    }
}

// Recurses into both halves around the midpoint, or only appends the midpoint at
// the depth limit. A span so yields at most 2^maxDepth segments.
void Subdivide(RecursiveLinearizeByAngleParams& params, Recursion recurse, const Point4* left,
               const Point4* right, double t0, double t1, uint8_t depth)
{
    const double tm = (t0 + t1) / 2;
    const Point3 middle = right[0].Dehomogenize();
    // With maxDepth 14 the deepest calls are at depth 13, where the midpoint is added and no
    // further call is made, which gives the 2^14 bound.
    if (depth + 1u < params.maxDepth)
    {
        recurse(params, left, t0, tm, uint8_t(depth + 1));
        Append(params, middle, tm);
        recurse(params, right, tm, t1, uint8_t(depth + 1));
    }
    else
    {
        Append(params, middle, tm);
    }
}

void RecursiveLinearizeQuadraticByAngle(RecursiveLinearizeByAngleParams& params, const Point4* controlPoints,
                                        double t0, double t1, uint8_t depth)
{
    const Point3 p0 = controlPoints[0].Dehomogenize();
    const Point3 p1 = controlPoints[1].Dehomogenize();
    const Point3 p2 = controlPoints[2].Dehomogenize();
    // The two legs are the tangents at the ends, and a quadratic turns one way between them, so
    // their angle is the whole turn.
    if (IsWithinAngle(p1 - p0, p2 - p1, params.cosLimitSigned))
    {
        return;
    }
    Point4 left[3], right[3];
    SubdivideQuadraticBezier(controlPoints, 0.5, left, right, 1);
    Subdivide(params, RecursiveLinearizeQuadraticByAngle, left, right, t0, t1, depth);
}

void RecursiveLinearizeCubicByAngle(RecursiveLinearizeByAngleParams& params, const Point4* controlPoints,
                                    double t0, double t1, uint8_t depth)
{
    // The legs of a whole cubic can be parallel while it turns in between, so the
    // first level always splits.
    if (depth > 0)
    {
        const Point3 first = controlPoints[1].Dehomogenize() - controlPoints[0].Dehomogenize();
        const Point3 last = controlPoints[3].Dehomogenize() - controlPoints[2].Dehomogenize();
        if (IsWithinAngle(first, last, params.cosLimitSigned))
        {
            return;
        }
    }
    Point4 left[4], right[4];
    SubdivideCubicBezier(controlPoints, 0.5, left, right, 1);
    Subdivide(params, RecursiveLinearizeCubicByAngle, left, right, t0, t1, depth);
}

// Whether the chord of the span, as seen in the screen information's space, keeps
// the span's midpoint within the tolerance.
bool IsFlatOnScreen(const LinearizeScreenInfo& screen, const Point3& start, const Point3& middle,
                    const Point3& end)
{
    const bool perspective = screen.view && screen.view->GetViewVolume().perspective;
    const Point3 world[3] = {start, middle, end};
    BasePoint2D<double> projected[3];
    if (screen.transform)
    {
        for (int i = 0; i < 3; ++i)
        {
            const Point3 p = perspective ? screen.transform->Transform(world[i]).Dehomogenize()
                                         : screen.transform->TransformNoW(world[i]);
            projected[i] = {p.x, p.y};
        }
    }
    else
    {
        const ViewVolume& volume = screen.view->GetViewVolume();
        if (volume.perspective)
        {
            // A point behind the near plane has no usable projection: judge by angle alone.
            const BasePlane<double>& nearPlane = volume.planes[ViewVolume::c_NearPlane];
            for (const Point3& p : world)
            {
                if (nearPlane.a * p.x + nearPlane.b * p.y + nearPlane.c * p.z + nearPlane.d < 0)
                {
                    return true;
                }
            }
        }
        screen.view->ProjectPointsToScreen(3, world, projected);
    }
    const BasePoint2D<double> chord = projected[2] - projected[0];
    const double chordSq = chord.LengthSq();
    // The ends coincide here, so there is no chord to measure from, and the angle test that
    // already passed decides.
    if (chordSq < c_ZeroLengthSq)
    {
        return true;
    }
    // The cross product is the midpoint's distance from the chord times the chord's length, so
    // comparing squares avoids a root and a division. For chord (10, 0) and midpoint (5, 0.5) it
    // is 5, and 25 <= tolerance² · 100 holds from a tolerance of 0.5.
    const double cross = chord.Cross(projected[1] - projected[0]);
    return cross * cross <= screen.tolerance * screen.tolerance * chordSq;
}

void RecursiveLinearizeByAngle(RecursiveLinearizeByAngleParams& params, const Point4* controlPoints,
                               double t0, double t1, uint8_t depth)
{
    const uint32_t order = params.bezier.order;
    // Each level needs its own halves, because the right one is read only after the left has been
    // fully recursed; the scratch array is needed just during the split and is shared.
    Point4 left[c_MaxBezierOrder], right[c_MaxBezierOrder];
    SubdivideBezierAtMiddle(controlPoints, order, left, right, params.scratch);
    // High orders are split a few times before any test: their control polygon
    // says little about the curve.
    const bool forced = order >= 5 && (uint64_t(1) << depth) < order - 4;
    // Order 6 is forced at depth 0 only (1 < 2, then 2 < 2 fails), order 10 at depths 0 to 2 (1, 2
    // and 4 < 6), and order 5 not at all (1 < 1 fails).
    if (!forced)
    {
        const Point3 start = left[1].Dehomogenize() - left[0].Dehomogenize();
        const Point3 middle = right[1].Dehomogenize() - right[0].Dehomogenize();
        const Point3 end = right[order - 1].Dehomogenize() - right[order - 2].Dehomogenize();
        // All three pairs are compared since small turns can add up: with a limit of 10°, two
        // turns of 8° the same way pass singly but make 16° from start to end.
        const bool turnsLittle = IsWithinAngle(start, middle, params.cosLimitSigned) &&
                                 IsWithinAngle(middle, end, params.cosLimitSigned) &&
                                 IsWithinAngle(start, end, params.cosLimitSigned);
        if (turnsLittle && (!params.screen ||
                            IsFlatOnScreen(*params.screen, controlPoints[0].Dehomogenize(),
                                           right[0].Dehomogenize(), controlPoints[order - 1].Dehomogenize())))
        {
            return;
        }
    }
    Subdivide(params, RecursiveLinearizeByAngle, left, right, t0, t1, depth);
}
} // namespace

void Linearize(const RationalBezier& bezier, double cosMaxAngle, Buffer<BasePoint3D<double>>& points,
               Buffer<double>* params, bool includeStart, const LinearizeScreenInfo* screen)
{
    assert(bezier.IsCurrent());
    const uint32_t order = bezier.order;
    if (includeStart)
    {
        points.push_back(bezier.points[0].Dehomogenize());
        if (params)
        {
            params->push_back(0);
        }
    }
    if (order > 2)
    {
        Point4 scratch[c_MaxBezierOrder];
        // The signed square keeps the cosine's sign: 60° gives 0.25 and 120° gives -0.25, so
        // limits above 90° stay distinct.
        RecursiveLinearizeByAngleParams state{
            bezier, cosMaxAngle * std::abs(cosMaxAngle), points, params, scratch, 14, screen};
        Recursion recurse = RecursiveLinearizeByAngle;
        if (screen)
        {
            // Only the general routine tests flatness on screen, so it stays chosen for orders 3
            // and 4 too, and it may split deeper.
            state.maxDepth = 20;
        }
        else if (order == 3)
        {
            recurse = RecursiveLinearizeQuadraticByAngle;
        }
        else if (order == 4)
        {
            recurse = RecursiveLinearizeCubicByAngle;
        }
        recurse(state, bezier.points, 0, 1, 0);
    }
    // The recursion appends interior points only, so the end is added here, also for an order-2
    // span that skipped it.
    points.push_back(bezier.points[order - 1].Dehomogenize());
    if (params)
    {
        params->push_back(1);
    }
}
