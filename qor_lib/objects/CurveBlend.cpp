/*
 * Builds blend curves between two curves and repairs or removes the joints between neighbouring
 * ones. A blend samples position and arc-length derivatives at both ends and solves for the Bezier
 * control points that reproduce them. The joint functions edit control points, which first
 * requires a free B-spline, so they take a pointer to the caller's pointer and may delete the
 * curve and put another in its place. Document curves are not edited: their segments are copied,
 * adjusted and handed to Curve::Create. Splitting goes the other way, cutting at knots where the
 * tangent turns and rejoining across a smooth seam.
 */
#include "objects/CurveBlend.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveJoin.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
using P3 = BasePoint3D<double>;

// cos 3°: joins closer to tangent than this are fused.
constexpr double c_CosThreeDegrees = 0.9986295347545738;

double CosDegrees(double degrees)
{
    return std::cos(degrees * std::numbers::pi / 180);
}

// Vectors too short to have a direction give the zero vector instead of a division by almost
// nothing.
P3 Unit(const P3& v)
{
    return v.LengthSq() < c_ZeroLengthSq ? P3{} : v / v.Length();
}

// The derivatives by arc length at t, taken from below (from above at the start of the curve): the unit
// tangent, the curvature vector and its rate of change.
struct ArcLengthFrame
{
    P3 point, tangent, curvature, curvatureRate;
};

// Reads the curve at t and t - h only. A negative h samples above t, and dividing by the signed
// step still gives the derivative the right sign.
bool CurvatureAt(const IwBSplineCurve* curve, double t, double h, P3& point, P3& tangent, P3& curvature, double& speed)
{
    P3 d1, p0, d0;
    if (!EvaluateCurve(curve, t, point, d1) || !EvaluateCurve(curve, t - h, p0, d0))
        return false;
    speed = d1.Length();
    if (speed * speed < c_ZeroLengthSq)
        return false;
    tangent = d1 / speed;
    const P3 d2 = (d1 - d0) / h;
    // Removing the part of the second derivative along the tangent and dividing by the squared
    // speed makes the result independent of the parameterisation. A circle of radius 2 run at
    // speed 2 has a second derivative of length 2, hence curvature 2 / 4 = 0.5.
    curvature = (d2 - tangent * d2.Dot(tangent)) / (speed * speed);
    return true;
}

bool EvaluateArcLengthFrame(const IwBSplineCurve* curve, double t, ArcLengthFrame& frame)
{
    // Two curvature samples, at t and t - h, need three positions on the curve: t, t - h and t -
    // 2h. On an interval of length 10 the step is 0.0001.
    const IwExtent1d range = curve->GetNaturalInterval();
    // A step from below, or from above where nothing lies below.
    const double h = (t - range.min > 1e-6 * range.GetLength() ? 1 : -1) * 1e-5 * range.GetLength();
    P3 farPoint, farTangent, farCurvature;
    double speed = 0, farSpeed = 0;
    if (!CurvatureAt(curve, t, h, frame.point, frame.tangent, frame.curvature, speed) ||
        !CurvatureAt(curve, t - h, h, farPoint, farTangent, farCurvature, farSpeed))
        return false;
    // h · speed is the signed arc length between the two samples, which turns the difference into
    // a rate per unit of length.
    frame.curvatureRate = (frame.curvature - farCurvature) / (h * speed);
    return true;
}

// The Bezier over [0, 1] of degree 2c + 1 whose point and first c derivatives at each end are given.
IwBSplineCurve* CreateFairBlendCurve(const std::vector<P3>& start, const std::vector<P3>& end)
{
    // Both lists must have the same length, c + 1. Together they fix all 2c + 2 control points: c
    // = 1 gives a cubic, c = 2 degree 5, c = 3 degree 7.
    const int c = static_cast<int>(start.size()) - 1, n = 2 * c + 1;
    std::vector<P3> points(n + 1);
    const auto binomial = [](int k, int j) {
        double r = 1;
        for (int i = 1; i <= j; ++i)
            r = r * (k - j + i) / i;
        return r;
    };
    double falling = 1; // n! / (n − k)!
    for (int k = 0; k <= c; ++k)
    {
        if (k > 0)
            falling *= n - k + 1;
        // The k-th derivative at 0 is falling × the k-th forward difference of the first points; at 1 the
        // k-th backward difference of the last points.
        P3 forward = start[k] / falling, backward = end[k] / falling;
        // Step k solves for one new point at each end from those found in earlier steps, so the
        // loop must run outward to inward. For a cubic with end derivatives D0 and D1, step 1
        // gives points[1] = points[0] + D0 / 3 and points[2] = points[3] - D1 / 3.
        for (int j = 0; j < k; ++j)
        {
            forward -= points[j] * (((k - j) % 2 ? -1.0 : 1.0) * binomial(k, j));
            backward -= points[n - j] * ((j % 2 ? -1.0 : 1.0) * binomial(k, j));
        }
        points[k] = forward;
        points[n - k] = backward * (k % 2 ? -1.0 : 1.0);
    }
    IwTArray<double> knots, weights;
    IwTArray<IwPoint3d> poles;
    for (int i = 0; i < 2 * (n + 1); ++i)
        knots.Add(i <= n ? 0 : 1);
    for (const P3& p : points)
        poles.Add({p.x, p.y, p.z});
    IwBSplineCurve* curve = nullptr;
    IwBSplineCurve::CreateFromData(*GetIwContext(), 3, n, knots, poles, weights, curve);
    return curve;
}

// The curve of the pointer replaced by a new one.
void Replace(IwBSplineCurve** curve, IwBSplineCurve* replacement)
{
    // A failed replacement keeps the old curve. On success the old one is deleted, so no other
    // copy of the pointer may be used afterwards.
    if (!replacement)
        return;
    delete *curve;
    *curve = replacement;
}

// Moving an end of such a curve would cost it its analytic form, so TrueUpEnds prefers to move the
// neighbour.
bool IsFixed(const IwBSplineCurve* curve)
{
    return curve->IsAnalytic() && !curve->IsKindOf(IW_TYPE_LINE);
}

// Gives the curve the interval [0, control-polygon length].
void ReparameterizeArcLength(IwBSplineCurve* curve)
{
    // The lower bound keeps the interval from being empty when all control points coincide.
    curve->EditParameterization({0, std::max(GetControlPolygonLength(curve), 1e-10)});
}

void MoveEnd(IwBSplineCurve** curve, const P3& point, bool atStart)
{
    if (!curve || !*curve)
        return;
    ConvertToNonAnalytic(curve);
    std::vector<P3> points;
    GetControlPoints(*curve, points);
    if (points.empty())
        return;
    // Measured after the conversion, on the curve whose points are about to be moved.
    const P3 delta = point - (atStart ? GetStartPoint(*curve) : GetEndPoint(*curve));
    // The end of a clamped curve is its end control point; an unclamped end is a blend of the first (last)
    // degree points, whose basis functions sum to 1 there.
    const size_t moved = IsClamped(*curve) ? 1 : std::min(points.size(), static_cast<size_t>((*curve)->GetDegree()));
    for (size_t k = 0; k < moved; ++k)
        points[atStart ? k : points.size() - 1 - k] += delta;
    SetControlPoints(*curve, points);
}

// Turns the handle next to the end while keeping its length and the end point itself.
void AdjustTangent(IwBSplineCurve** curve, const P3& direction, bool atStart)
{
    if (!curve || !*curve || direction.LengthSq() < c_ZeroLengthSq)
        return;
    ConvertToNonAnalytic(curve);
    const P3 d = Unit(direction);
    // A straight line's second control point is its other end, and turning it would move that end.
    // Raised to degree 2, the line from (0, 0) to (2, 0) gains a middle point (1, 0) that can turn
    // freely.
    if ((*curve)->GetDegree() == 1)
        Replace(curve, ElevateDegree(*curve, 2));
    std::vector<P3> points;
    GetControlPoints(*curve, points);
    if (points.size() < 2)
        return;
    if (atStart)
        points[1] = points[0] + d * (points[1] - points[0]).Length();
    else
    {
        const size_t n = points.size();
        // The direction is that of travel, so at the end the handle lies behind the last point,
        // hence the minus.
        points[n - 2] = points[n - 1] - d * (points[n - 1] - points[n - 2]).Length();
    }
    SetControlPoints(*curve, points);
}
} // namespace

// The flips reverse the direction in which the blend passes the point on a or b. Both curves are
// only read, and the caller owns the result.
IwBSplineCurve* CreateBlendCurve(const IwBSplineCurve* a, double ta, bool flipA, const IwBSplineCurve* b, double tb,
                                 bool flipB, int continuity, double bulge)
{
    if (continuity < 1 || continuity > 3 || !a || !b)
        return nullptr;
    ArcLengthFrame fa, fb;
    if (!EvaluateArcLengthFrame(a, ta, fa) || !EvaluateArcLengthFrame(b, tb, fb))
        return nullptr;
    // A bulge of 0.5 between points 10 apart gives speed 5, which scales the first derivative by
    // 5, the second by 25 and the third by 125. Coinciding points or a bulge that is not positive
    // give no blend.
    const double speed = bulge * (fb.point - fa.point).Length();
    if (!(speed > 0))
        return nullptr;
    // With the blend's speed constant at its ends, its derivatives are the curves' arc-length derivatives
    // scaled by powers of the speed; odd ones turn with the direction of travel.
    const double signA = flipA ? -speed : speed, signB = flipB ? -speed : speed;
    std::vector<P3> start = {fa.point, fa.tangent * signA, fa.curvature * (speed * speed),
                             fa.curvatureRate * (signA * speed * speed)};
    std::vector<P3> end = {fb.point, fb.tangent * signB, fb.curvature * (speed * speed),
                           fb.curvatureRate * (signB * speed * speed)};
    // Dropping the derivatives beyond the requested continuity also sets the degree: 3, 5 or 7 for
    // continuity 1, 2 or 3.
    start.resize(continuity + 1);
    end.resize(continuity + 1);
    return CreateFairBlendCurve(start, end);
}

// Leaves a plain B-spline untouched. Otherwise the pointer is redirected to a converted copy and
// the old curve deleted; if copying fails, the old curve stays.
void ConvertToNonAnalytic(IwBSplineCurve** curve)
{
    if (!curve || !*curve || ((*curve)->GetType() == IW_TYPE_BSPLINE_CURVE && !(*curve)->IsAnalytic()))
        return;
    IwBSplineCurve* copy = NewIwBSplineCurve(*curve);
    if (!copy)
        return;
    // Writing the control points back gives the copy its free B-spline form.
    std::vector<BasePoint4D<double>> points;
    GetControlPoints(copy, points);
    SetControlPoints(copy, points);
    Replace(curve, copy);
}

void AdjustStartTangent(IwBSplineCurve** curve, const BasePoint3D<double>& direction)
{
    AdjustTangent(curve, direction, true);
}

void AdjustEndTangent(IwBSplineCurve** curve, const BasePoint3D<double>& direction)
{
    AdjustTangent(curve, direction, false);
}

void SetStartPoint(IwBSplineCurve** curve, const BasePoint3D<double>& point)
{
    MoveEnd(curve, point, true);
}

void SetEndPoint(IwBSplineCurve** curve, const BasePoint3D<double>& point)
{
    MoveEnd(curve, point, false);
}

void TrueUpEnds(IwBSplineCurve** a, IwBSplineCurve** b, double angleDegrees)
{
    if (!a || !b || !*a || !*b)
        return;
    const P3 e = GetEndPoint(*a), s = GetStartPoint(*b), m = (e + s) / 2.0;
    // Read before any end moves, so the angle test and the alignment below use the tangents the
    // curves came with.
    const P3 ta = GetEndTangent(*a), tb = GetStartTangent(*b);
    const bool fixedA = IsFixed(*a), fixedB = IsFixed(*b);
    if (fixedA && !fixedB)
        SetStartPoint(b, e);
    else if (fixedB && !fixedA)
        SetEndPoint(a, s);
    else if ((*a)->IsRational() && !(*b)->IsRational())
        SetStartPoint(b, e);
    else if (!(*a)->IsRational() && (*b)->IsRational())
        SetEndPoint(a, s);
    else
    {
        // Neither curve has precedence here, so both give way by half the gap: ends at x = 10 and
        // x = 10.2 meet at 10.1.
        SetEndPoint(a, m);
        SetStartPoint(b, m);
    }
    // Joints already tangent need nothing, and those turning by the limit or more are kept as
    // corners. An angle of 0 stands for half a degree, so a turn of 0.3 degrees is smoothed and
    // one of 2 degrees stays.
    const double cosine = ta.Dot(tb);
    if (ta.LengthSq() < c_ZeroLengthSq || tb.LengthSq() < c_ZeroLengthSq || cosine >= 0.999999999999 ||
        cosine <= CosDegrees(angleDegrees == 0 ? 0.5 : angleDegrees))
        return;
    // The curve of degree 3 or more adapts to the one of lower degree. Two of degree 3 or more
    // both take the sum of their tangents; two of degree 2 or less keep their directions.
    const long degreeA = (*a)->GetDegree(), degreeB = (*b)->GetDegree();
    if (degreeA >= 3 && degreeB <= 2)
        AdjustEndTangent(a, tb);
    else if (degreeA <= 2 && degreeB >= 3)
        AdjustStartTangent(b, ta);
    else if (degreeA >= 3 && degreeB >= 3)
    {
        const P3 t = ta + tb;
        if (t.LengthSq() < c_ZeroLengthSq)
            return;
        AdjustEndTangent(a, t);
        AdjustStartTangent(b, t);
    }
}

// Points the caller's reference at a new curve built from adjusted copies; the old object's
// segments stay as they were.
void TrueUpSegmentEnds(CRefPtr<Curve>& curve, double angleDegrees)
{
    if (!curve)
        return;
    IwTArray<IwBSplineCurve*> copies;
    curve->CopySegments(copies);
    std::vector<IwBSplineCurve*> list;
    for (size_t i = 0; i < copies.GetSize(); ++i)
        list.push_back(copies[i]);
    // The addresses of the list entries are passed, so a curve replaced at one joint is the one
    // the next joint works on.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        TrueUpEnds(&list[i], &list[i + 1], angleDegrees);
    // The joint at the seam needs two different curves, so a single closed segment is left out.
    if (curve->IsClosed() && list.size() > 1)
        TrueUpEnds(&list.back(), &list.front(), angleDegrees);
    std::erase(list, nullptr);
    Curve::CreateOptions options;
    options.propertiesSource = curve.Get();
    CRefPtr<Curve> replacement(Curve::Create(list, options));
    if (replacement && replacement.Get() != curve.Get())
        curve = replacement;
}

// Takes over the curves passed in. On return the caller's vector lists the kernel curves now held
// by the new Curve, so the caller must not delete them.
Curve* CreateCurveFuseG1(std::vector<IwBSplineCurve*>& curves)
{
    std::erase(curves, nullptr);
    if (curves.empty())
        return nullptr;
    for (IwBSplineCurve*& c : curves)
    {
        ConvertToNonAnalytic(&c);
        ReparameterizeArcLength(c);
    }
    std::vector<IwBSplineCurve*> output = {curves.front()};
    for (size_t i = 1; i < curves.size(); ++i)
    {
        IwBSplineCurve* c = curves[i];
        // A reference to the slot in output, so assigning the joined curve below updates the list
        // itself.
        IwBSplineCurve*& last = output.back();
        const P3 endTangent = GetEndTangent(last), startTangent = GetStartTangent(c);
        // Two neighbours of degree 1 stay separate even when collinear. Tangents 2 degrees apart
        // (cosine 0.9994) allow fusing, 5 degrees (0.9962) do not.
        const bool fuse = !(last->GetDegree() == 1 && c->GetDegree() == 1) && endTangent.LengthSq() >= c_ZeroLengthSq &&
                          startTangent.LengthSq() >= c_ZeroLengthSq && endTangent.Dot(startTangent) >= c_CosThreeDegrees;
        if (fuse)
        {
            // May replace c, for instance when a line is raised to degree 2, so from here on the
            // local pointer counts and not curves[i].
            AdjustStartTangent(&c, endTangent);
            IwBSplineCurve* joined = JoinCurves({last, c}, GetTolerance());
            if (joined)
            {
                delete last;
                delete c;
                last = joined;
                continue;
            }
        }
        output.push_back(c);
    }
    curves = output;
    for (size_t i = 1; i < curves.size(); ++i)
    {
        // The curves are kept as given, so their intervals must be chained here: lengths 4 and 6
        // become 0 to 4 and 4 to 10.
        const double start = curves[i - 1]->GetNaturalInterval().max;
        curves[i]->EditParameterization({start, start + curves[i]->GetNaturalInterval().GetLength()});
    }
    Curve::CreateOptions options;
    options.keepCurvesAsGiven = true;
    std::vector<IwBSplineCurve*> handed = curves;
    return Curve::Create(handed, options);
}

bool IsG1Discontinuity(const IwBSplineCurve* curve, double t, double angleDegrees)
{
    if (!curve)
        return false;
    // The tangents on both sides of t are compared; where either vanishes there is no angle to
    // judge, and no break is reported.
    const P3 before = EvaluateTangent(curve, t, true), after = EvaluateTangent(curve, t, false);
    if (before.LengthSq() < c_ZeroLengthSq || after.LengthSq() < c_ZeroLengthSq)
        return false;
    return before.Dot(after) < CosDegrees(angleDegrees);
}

// Appends new curves that the caller owns; the source is only read.
void BreakIntoG1Segments(const IwBSplineCurve* curve, std::vector<IwBSplineCurve*>& pieces)
{
    if (!curve)
        return;
    std::vector<double> knots;
    GetKnots(curve, knots);
    // Repeated knots are equal neighbours and collapse to one value. Only interior knots are
    // tested, since within a span a polynomial piece has no sudden corner.
    knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
    std::vector<double> breaks;
    for (size_t i = 1; i + 1 < knots.size(); ++i)
        if (IsG1Discontinuity(curve, knots[i], 4))
            breaks.push_back(knots[i]);
    if (breaks.empty())
    {
        if (IwBSplineCurve* copy = CopyIwBSplineCurve(curve))
            pieces.push_back(copy);
        return;
    }
    // The last knot closes the final piece: knots 0, 1, 2 with a kink at 1 give the intervals 0 to
    // 1 and 1 to 2.
    breaks.push_back(knots.back());
    // The array may already hold pieces from earlier calls; the seam step must touch only those
    // added from this index on.
    const size_t first = pieces.size();
    double a = knots.front();
    for (double b : breaks)
    {
        // Each piece is a full copy trimmed to its interval; where trimming fails the copy is
        // deleted and that stretch is left out.
        IwBSplineCurve* piece = CopyIwBSplineCurve(curve);
        if (piece && piece->Trim({a, b}) == IW_SUCCESS)
            pieces.push_back(piece);
        else
            delete piece;
        a = b;
    }
    // A closed curve smooth across its seam: the pieces either side of the seam are one stretch.
    const bool smoothSeam = curve->IsClosed() && GetEndTangent(curve).Dot(GetStartTangent(curve)) >= CosDegrees(4);
    if (pieces.size() - first >= 2 && smoothSeam)
    {
        // The last piece runs into the first, hence this order. With kinks at 1 and 3 on a closed
        // curve over 0 to 4, the pieces 3 to 4 and 0 to 1 become one in the first slot, followed
        // by 1 to 3. If joining fails, both stay separate.
        IwBSplineCurve* joined = JoinCurves({pieces.back(), pieces[first]}, GetTolerance());
        if (joined)
        {
            delete pieces.back();
            delete pieces[first];
            pieces[first] = joined;
            pieces.pop_back();
        }
    }
}
