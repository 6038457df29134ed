/*
 * Finds the circle that touches two or three picked curves, or touches two and passes through a
 * point. The inputs become picks and a common plane, and each pick becomes both a kernel curve
 * with a parameter and an argument for the kernel's solver. A typed radius goes straight to that
 * solver. Otherwise a parallel-lines construction is tried first, then closed forms for lines and
 * circles, and for other curves an iterative search refined by Newton steps. The caller may keep a
 * vector of curve parameters between calls, which gives a later search a better start.
 */
#include "factories/drawing/CircleTangent.h"

#include "factories/drawing/DrawingFactory.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveInterpolation.h"
#include "objects/CurveIterativeSolve.h"
#include "objects/CurvePlanarity.h"
#include "objects/CurveSegment.h"
#include "objects/PointObject.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwTangentCircles.h"
#include "runtime/BoundingBox.h"
#include "script/CoordinateFrameOM.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
using Point3 = BasePoint3D<double>;

// The cosine of the angle between each curve and the radius of the circle through the curves' points (and
// the fixed point) at the parameters: zero where the circle touches. False where it cannot be evaluated.
bool TangencyCosines(const std::vector<IwBSplineCurve*>& curves, const std::vector<double>& parameters,
                     const Point3* fixed, std::vector<double>& cosines, BaseParamPlane<double>& frame, double& radius,
                     std::vector<Point3>& points)
{
    std::vector<Point3> tangents;
    points.clear();
    for (size_t i = 0; i < curves.size(); ++i)
    {
        IwPoint3d point;
        IwVector3d derivative;
        if (curves[i]->Evaluate(parameters[i], point, derivative) != IW_SUCCESS)
            return false;
        points.push_back({point.x, point.y, point.z});
        tangents.push_back(Point3{derivative.x, derivative.y, derivative.z});
    }
    // The third point is the fixed one or that of the third curve, so the caller must give at
    // least two curves with a fixed point and three without.
    if (!CircleFrom3Points(points[0], points[1], fixed ? *fixed : points[2], frame, radius))
        return false;
    cosines.clear();
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const Point3 out = points[i] - frame.origin;
        // Neither vector has a direction when its length is almost zero, so the cosine would be
        // undefined.
        if (out.LengthSq() < 1e-24 || tangents[i].LengthSq() < 1e-24)
            return false;
        // The sign is kept because Newton's method needs a value that passes through zero. At
        // (1,0) on a circle about the origin, the tangent (0,1) gives 0 and (1,1) gives about
        // 0.707.
        cosines.push_back(tangents[i].Normalized().Dot(out.Normalized()));
    }
    return true;
}

// The sum of the angles between the curves and the circle through their points (and the fixed point, when
// there is one) measures how far the circle is from touching them; within one degree in all the search
// accepts it, and Newton steps then make it touch exactly.
class TangentCircleMeasure : public ICurveIterationFunc
{
public:
    explicit TangentCircleMeasure(const Point3* fixed = nullptr) : m_Fixed(fixed ? *fixed : Point3{}), m_HasFixed(fixed) {}

    double Evaluate(const std::vector<IwBSplineCurve*>& curves, const std::vector<double>& parameters) override
    {
        return Measure(curves, parameters);
    }
    bool IsFinished(const std::vector<IwBSplineCurve*>& curves, const std::vector<double>& parameters) override
    {
        return Measure(curves, parameters) <= 0.017453292519943295;
    }

    // The circle of the latest measurement, left here for the caller to read once the search ends.
    // Each further measurement overwrites it.
    BaseParamPlane<double> frame;
    double radius = 0;
    std::vector<Point3> points;

private:
    double Measure(const std::vector<IwBSplineCurve*>& curves, const std::vector<double>& parameters)
    {
        std::vector<double> cosines;
        std::vector<Point3> p;
        // Where no circle exists the largest double is returned, so such parameters rank behind
        // any real measurement and can't count as finished.
        if (!TangencyCosines(curves, parameters, m_HasFixed ? &m_Fixed : nullptr, cosines, frame, radius, p))
            return std::numeric_limits<double>::max();
        double sum = 0;
        // The arcsine turns the cosine into the angle between curve and circle: 0 gives 0 and 0.5
        // gives 30 degrees in radians. The cap at 1 keeps rounding from pushing the argument out
        // of range, and the absolute value stops opposite signs from cancelling.
        for (double cosine : cosines)
            sum += std::asin(std::min(1.0, std::abs(cosine)));
        points = p;
        return sum;
    }

    Point3 m_Fixed;
    bool m_HasFixed;
};

// The kernel curve a pick's object gives and the pick's parameter on it: a segment's whole curve, or a
// construction line made finite over the box (then owned by `made`).  Null for a plain point.
IwBSplineCurve* PickCurve(const CircleTangentPt& pick, const BoundingBox& box, std::unique_ptr<IwBSplineCurve>& made,
                          double& parameter)
{
    parameter = pick.parameter;
    // The segment's curve is only borrowed, and its parameter is used unchanged. A segment without
    // a parent curve also gives null, which the caller tells from a plain point by the pick's
    // object.
    if (const auto* segment = dynamic_cast<const CurveSegment*>(pick.object.Get()))
        return segment->GetParentCurve() ? segment->GetParentCurve()->GetJoinedSpline() : nullptr;
    if (const auto* line = dynamic_cast<const ConstructionLine*>(pick.object.Get()))
    {
        FitLineParameterization fit;
        // The box must already cover all picks and segments, since it determines the finite piece
        // that replaces the endless line.
        made.reset(FitLineAroundBox(line->GetLine(), false, box, fit, 15));
        // The finite curve has its own parameterization, so the pick's value on the endless line
        // must be converted before it is used.
        if (made)
            parameter = ConvertParameterFromOriginalLineToFitLine(parameter, fit);
        return made.get();
    }
    return nullptr;
}

bool PickLine(const CircleTangentPt& pick, BaseLine3D<double>& line)
{
    if (const auto* construction = dynamic_cast<const ConstructionLine*>(pick.object.Get()))
    {
        line = construction->GetLine();
        return true;
    }
    const auto* segment = dynamic_cast<const CurveSegment*>(pick.object.Get());
    // A segment counts only if it is straight, and the second call then fills in the line.
    return segment && segment->IsLine() && segment->IsLine(line);
}

// Two parallel lines and one across them: the circle of half their spacing touching all three, on the side
// of the picks.
bool CircleBetweenParallels(const std::vector<CircleTangentPt>& picks, BaseParamPlane<double>& frame, double& radius,
                            std::vector<Point3>& points)
{
    std::array<BaseLine3D<double>, 3> lines;
    for (size_t i = 0; i < 3; ++i)
        if (!PickLine(picks[i], lines[i]))
            return false;
    constexpr size_t c_Pairs[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    for (const auto& [first, second, across] : c_Pairs)
    {
        const Point3 d1 = lines[first].GetDir(), d2 = lines[second].GetDir(), dt = lines[across].GetDir();
        // The absolute value accepts lines that run in opposite directions. Only a pair that is
        // not parallel moves on to the next combination; once a parallel pair is found, any later
        // failure ends the attempt.
        if (!(std::abs(d1.Dot(d2)) > c_CosOneDegree))
            continue;
        Point3 r, q;
        if (!(std::abs(dt.Dot(d1)) < c_SinOneDegree && std::abs(dt.Dot(d2)) < c_SinOneDegree) ||
            !lines[across].Intersect(lines[first], 1e-10, &r) || !lines[across].Intersect(lines[second], 1e-10, &q))
            return false;
        // With lines y = 0 and y = 4 crossed by x = 0, r is (0,0), q is (0,4) and the radius is 2.
        radius = (q - r).Length() / 2;
        if (radius < 1e-10)
            return false;
        const Point3 offset = d1 * radius;
        // The circle can lie on either side of the crossing line. In the same example picks at
        // (3,0) and (3,4) give 2 for plus and 10 for minus, so it goes to the right. Both ends use
        // the first line's direction, so it does not matter which way the second runs.
        const double plus = (r + offset).DistanceTo(picks[first].point) + (q + offset).DistanceTo(picks[second].point);
        const double minus = (r - offset).DistanceTo(picks[first].point) + (q - offset).DistanceTo(picks[second].point);
        const Point3 side = plus < minus ? offset : -offset;
        const Point3 middle = (r + q) * 0.5;
        // The points are stored by pick index, not in the order of the pair. The example gives
        // (2,0), (2,4) and (0,2).
        points.assign(3, {});
        points[first] = r + side;
        points[second] = q + side;
        points[across] = middle;
        if (!CircleFrom3Points(points[0], points[1], points[2], frame, radius))
            return false;
        // The three points supply the plane; centre and radius are then set from the construction
        // itself, here (2,2) and 2, replacing the values computed through the points.
        frame.origin = middle + side;
        radius = (q - r).Length() / 2;
        return true;
    }
    return false;
}

IwTangentArgument PointArgument(const Point3& point)
{
    IwTangentArgument argument;
    argument.kind = IwTangentArgument::Point;
    argument.point = {point.x, point.y, point.z};
    return argument;
}

// The pick as an argument of the kernel's tangent-circle solver: lines and circles exactly, other curves
// as their kernel curve near the pick's parameter, a plain pick as its point.
bool ToArgument(const CircleTangentPt& pick, IwBSplineCurve* curve, double parameter, IwTangentArgument& argument)
{
    argument = PointArgument(pick.point);
    // The picked position is saved before the point is replaced by a line's start or a circle's
    // centre.
    argument.near = argument.point;
    BaseLine3D<double> line;
    BaseParamPlane<double> circle;
    double radius = 0;
    const auto* segment = dynamic_cast<const CurveSegment*>(pick.object.Get());
    // A pick without an object stays a point that the circle must pass through.
    if (!pick.object)
        return true;
    // Lines and circles are tested before the general curve, because one argument of the curve
    // kind rules out the closed-form solution.
    if (PickLine(pick, line))
    {
        const Point3 direction = line.GetDir();
        argument.kind = IwTangentArgument::Line;
        argument.point = {line.start.x, line.start.y, line.start.z};
        argument.direction = {direction.x, direction.y, direction.z};
    }
    else if (segment && segment->IsCircle(&circle, &radius))
    {
        argument.kind = IwTangentArgument::Circle;
        argument.point = {circle.origin.x, circle.origin.y, circle.origin.z};
        argument.radius = radius;
    }
    else if (curve)
    {
        argument.kind = IwTangentArgument::Curve;
        argument.curve = curve;
        argument.parameter = parameter;
    }
    else
        return false;
    return true;
}

bool IsExact(const IwTangentArgument& argument)
{
    return argument.kind != IwTangentArgument::Curve;
}

Point3 ToPoint(const IwPoint3d& p)
{
    return {p.x, p.y, p.z};
}

// The kernel's solutions for the arguments, the one touching nearest the picks made the circle:
// frame (origin the centre, z the plane's normal), radius and the touching points. False without one.
bool SolveExactly(const std::vector<IwTangentArgument>& arguments, double radius, const Point3& planePoint,
                  const Point3& planeNormal, const std::vector<CircleTangentPt>& picks, BaseParamPlane<double>& frame,
                  double& made, std::vector<Point3>& points)
{
    std::vector<IwTangentCircle> solutions;
    if (IwSolveTangentCircles({planePoint.x, planePoint.y, planePoint.z}, {planeNormal.x, planeNormal.y, planeNormal.z},
                              arguments, radius, solutions) != IW_SUCCESS ||
        solutions.empty())
        return false;
    // Plain points are left out of the sum since the pick itself is the point passed through. The
    // loop stops at the shorter list, because with a typed radius there may be three picks but
    // only two touches.
    const auto distance = [&picks](const IwTangentCircle& solution)
    {
        double sum = 0;
        for (size_t i = 0; i < solution.touches.size() && i < picks.size(); ++i)
            if (picks[i].object)
                sum += ToPoint(solution.touches[i]).DistanceTo(picks[i].point);
        return sum;
    };
    const IwTangentCircle* best = &solutions.front();
    // The strict comparison keeps the earlier solution on a tie.
    for (const IwTangentCircle& solution : solutions)
        if (distance(solution) < distance(*best))
            best = &solution;
    frame = BaseParamPlane<double>(ToPoint(best->centre), planeNormal);
    // The wanted radius came in by value, so the caller may pass the same variable for both the
    // wanted and the resulting radius.
    made = best->radius;
    points.clear();
    // Points the circle merely passes through are not touching points, so they get no label later.
    for (size_t i = 0; i < best->touches.size(); ++i)
        if (arguments[i].kind != IwTangentArgument::Point)
            points.push_back(ToPoint(best->touches[i]));
    return true;
}

// The circle that touches exactly, from one that touches within the iterative solve's degree: Newton's
// method on the curves' parameters (`parameters`, updated), the derivatives by central differences.
// False, with nothing changed, when it does not converge.
bool PolishTangency(const std::vector<IwBSplineCurve*>& curves, std::vector<double>& parameters, const Point3* fixed,
                    BaseParamPlane<double>& frame, double& radius, std::vector<Point3>& points)
{
    constexpr int c_Steps = 30;
    constexpr double c_Converged = 1e-15;
    const size_t n = curves.size();
    // All work is done on copies, and the caller's values are replaced only on success. A failed
    // refinement therefore leaves the circle of the search intact.
    std::vector<double> t = parameters, g, moved;
    BaseParamPlane<double> circle;
    double r = 0;
    std::vector<Point3> touches;
    for (int step = 0; step < c_Steps; ++step)
    {
        if (!TangencyCosines(curves, t, fixed, g, circle, r, touches))
            return false;
        if (std::all_of(g.begin(), g.end(), [](double v) { return std::abs(v) < c_Converged; }))
        {
            parameters = t, frame = circle, radius = r, points = touches;
            return true;
        }
        // J·d = −g, by elimination with partial pivoting.
        std::vector<std::vector<double>> J(n, std::vector<double>(n + 1));
        for (size_t k = 0; k < n; ++k)
        {
            const IwExtent1d interval = curves[k]->GetNaturalInterval();
            // The step scales with the curve's parameter range: a range of 10 gives 0.00001. The
            // lower bound keeps it above zero for a curve with almost no range, as it is divided
            // by below.
            const double h = 1e-6 * std::max(1e-9, interval.max - interval.min);
            std::vector<double> plus = t, minus = t;
            plus[k] += h, minus[k] -= h;
            std::vector<double> gPlus, gMinus;
            BaseParamPlane<double> ignored;
            double ignoredRadius = 0;
            std::vector<Point3> ignoredPoints;
            if (!TangencyCosines(curves, plus, fixed, gPlus, ignored, ignoredRadius, ignoredPoints) ||
                !TangencyCosines(curves, minus, fixed, gMinus, ignored, ignoredRadius, ignoredPoints))
                return false;
            // Column k says how each cosine changes when only parameter k moves, because moving
            // one point changes the whole circle and so the angles at the other curves too.
            for (size_t i = 0; i < n; ++i)
                J[i][k] = (gPlus[i] - gMinus[i]) / (2 * h);
        }
        // With a single curve, a cosine of 0.01 and a slope of 2 would give a move of -0.005.
        for (size_t i = 0; i < n; ++i)
            J[i][n] = -g[i];
        for (size_t c = 0; c < n; ++c)
        {
            // The largest remaining entry becomes the divisor, which limits rounding errors.
            size_t pivot = c;
            for (size_t i = c + 1; i < n; ++i)
                if (std::abs(J[i][c]) > std::abs(J[pivot][c]))
                    pivot = i;
            // Written as a negated comparison so that a NaN pivot is refused along with a
            // vanishing one.
            if (!(std::abs(J[pivot][c]) > 1e-300))
                return false;
            std::swap(J[c], J[pivot]);
            for (size_t i = c + 1; i < n; ++i)
            {
                const double f = J[i][c] / J[c][c];
                for (size_t j = c; j <= n; ++j)
                    J[i][j] -= f * J[c][j];
            }
        }
        std::vector<double> d(n);
        // Solves from the last row up. The test and decrement in one expression let the unsigned
        // index reach 0 without wrapping round.
        for (size_t i = n; i-- > 0;)
        {
            double sum = J[i][n];
            for (size_t j = i + 1; j < n; ++j)
                sum -= J[i][j] * d[j];
            d[i] = sum / J[i][i];
        }
        double largest = 0;
        for (size_t k = 0; k < n; ++k)
        {
            t[k] += d[k];
            largest = std::max(largest, std::abs(d[k]));
        }
        if (!std::isfinite(largest))
            return false;
    }
    // Rounding may keep the cosines just above the limit: accept a last step that no longer moves.
    if (!TangencyCosines(curves, t, fixed, g, circle, r, touches) ||
        !std::all_of(g.begin(), g.end(), [](double v) { return std::abs(v) < 1e-12; }))
        return false;
    parameters = t, frame = circle, radius = r, points = touches;
    return true;
}
} // namespace

bool GetCircleTangentParams(const GeometryFactoryBase& factory, std::vector<CircleTangentPt>& picks, double& radius,
                            Point3& planePoint, Point3& planeNormal)
{
    picks.clear();
    radius = 0;
    // The first two points are required and must lie on curves. The third may be missing, which
    // leaves two picks, or lie off any curve, which leaves a pick without an object.
    for (size_t i = 1; i <= 3; ++i)
    {
        CircleTangentPt pick;
        if (!GetFinitePointInput(factory, i, pick.point))
        {
            if (i < 3)
                return false;
            continue;
        }
        if (!factory.GetOnCurveOsnap(i, pick.object, pick.parameter) && i < 3)
            return false;
        picks.push_back(pick);
    }
    // The plane comes from the first two curves alone; the third pick is not checked against it
    // here.
    if (!picks[0].object || !picks[1].object ||
        !AreCurvesCoplanar(picks[0].object.Get(), picks[1].object.Get(), planePoint, planeNormal))
        return false;
    double typed = 0;
    // A typed 0 counts as no radius and leaves the result at 0, which the caller takes as a
    // request to find the radius itself. A typed 10 with "Is radius" false gives 5.
    if (GetFiniteDoubleInput(factory, 4, typed) && typed != 0)
    {
        bool isRadius = true;
        factory.GetBoolInput(0, isRadius);
        radius = isRadius ? typed : typed / 2;
    }
    return true;
}

bool GetCircleTangentPlane(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame)
{
    std::vector<CircleTangentPt> picks;
    double radius = 0;
    Point3 point, normal;
    if (!GetCircleTangentParams(factory, picks, radius, point, normal))
        return false;
    // The origin is the point of the plane nearest the world's origin, so it does not depend on
    // where the curves were picked. A plane through (3,4,5) with normal (0,0,1) gets origin
    // (0,0,5).
    frame = BaseParamPlane<double>(normal * point.Dot(normal), normal);
    return true;
}

bool CalculateCircleTangent(GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& radius,
                            std::vector<double>* remembered, std::vector<Point3>* tangentPoints)
{
    std::vector<CircleTangentPt> picks;
    Point3 planePoint, planeNormal;
    if (!GetCircleTangentParams(factory, picks, radius, planePoint, planeNormal))
        return false;
    // Two tangencies without a radius leave the circle undetermined. Past this check, a missing
    // radius means that three picks are present, and the code below reads the third without
    // testing again.
    if (radius <= 1e-12 && picks.size() < 3)
        return false;

    // Construction lines add only their picked point, since they are endless and are themselves
    // cut to this box. It must be complete before the first curve is made.
    BoundingBox box;
    for (const CircleTangentPt& pick : picks)
    {
        box.Union(&pick.point, 1);
        BoundingBox objectBox;
        if (dynamic_cast<const CurveSegment*>(pick.object.Get()) && pick.object->GetBoundingBox(objectBox))
            box.Union(objectBox);
    }
    // Owns the finite curves made from construction lines, while the list below holds plain
    // pointers to them. It must therefore live until the solving is done.
    std::array<std::unique_ptr<IwBSplineCurve>, 3> made;
    std::vector<IwBSplineCurve*> curves;
    std::vector<double> parameters;
    std::vector<IwTangentArgument> arguments(picks.size());
    for (size_t i = 0; i < picks.size(); ++i)
    {
        double parameter = 0;
        IwBSplineCurve* curve = PickCurve(picks[i], box, made[i], parameter);
        if (!curve && picks[i].object)
            return false;
        if (!ToArgument(picks[i], curve, parameter, arguments[i]))
            return false;
        // Plain points add no curve, so three curves here means that all three picks lie on
        // curves.
        if (curve)
            curves.push_back(curve), parameters.push_back(parameter);
    }

    std::vector<Point3> points;
    // A typed radius: the kernel's solver alone decides, the circle touching nearest the picks.
    if (radius > 1e-12)
    {
        // Radius and two tangencies already fix the circle, so a third pick is dropped from the
        // solver's arguments.
        arguments.resize(2);
        if (!SolveExactly(arguments, radius, planePoint, planeNormal, picks, frame, radius, points))
            return false;
    }
    else if (!(curves.size() == 3 && CircleBetweenParallels(picks, frame, radius, points)))
    {
        const bool exact = std::all_of(arguments.begin(), arguments.end(), IsExact);
        bool solved = false;
        if (exact)
        {
            // Lines, circles and a point have their circles in closed form: the one touching nearest the
            // picks; without one the circle through the third pick's point is tried as below.
            solved = SolveExactly(arguments, 0, planePoint, planeNormal, picks, frame, radius, points);
            if (!solved && picks[2].object)
            {
                // The third curve is given up and its picked point takes its place, so the circle
                // touches the first two and passes through the point.
                arguments[2] = PointArgument(picks[2].point);
                solved = SolveExactly(arguments, 0, planePoint, planeNormal, picks, frame, radius, points);
            }
            // The closed forms need no starting values, and old ones would belong to an earlier
            // set of curves.
            if (remembered)
                remembered->clear();
            if (!solved)
                return false;
        }
        else if (curves.size() == 3)
        {
            TangentCircleMeasure measure;
            // The search works on a copy, so the picks' own parameters remain for a second attempt
            // or for the two-curve search.
            std::vector<double> start = parameters;
            solved = IterativeCurveSolve(curves, start, measure);
            if (!solved && remembered && !remembered->empty() && remembered->size() <= 2)
            {
                start = parameters;
                // Remembered values replace the first parameters and the rest stay as picked: two
                // remembered values give a start made of both and the third pick's parameter.
                std::copy(remembered->begin(), remembered->end(), start.begin());
                solved = IterativeCurveSolve(curves, start, measure);
            }
            if (solved)
            {
                frame = measure.frame, radius = measure.radius, points = measure.points;
                // The result is not checked, because a refinement that fails leaves the search's
                // circle, which is already within one degree.
                PolishTangency(curves, start, nullptr, frame, radius, points);
            }
        }
        // Reached when a plain point was picked third or when the search on three curves failed.
        // In the second case the third curve counts only through its picked point.
        if (!solved)
        {
            // Two curves and the third pick's point.
            curves.resize(2);
            parameters.resize(2);
            // Starting from the last solution helps the circle follow small changes of the picks
            // without jumping to another one. The size must match the two curves.
            if (remembered && remembered->size() == 2)
                parameters = *remembered;
            TangentCircleMeasure measure(&picks[2].point);
            solved = IterativeCurveSolve(curves, parameters, measure);
            if (solved)
            {
                frame = measure.frame, radius = measure.radius, points = measure.points;
                PolishTangency(curves, parameters, &picks[2].point, frame, radius, points);
            }
            if (!solved)
            {
                // Cleared so that the next call starts from the picks instead of from values that
                // led nowhere.
                if (remembered)
                    remembered->clear();
                return false;
            }
            // Stored after the refinement, so the next call starts from the best parameters found.
            if (remembered)
                *remembered = parameters;
        }
    }

    // Every method that succeeds ends here, so the labels and the optional list of points are
    // produced in the same way for all of them.
    for (const Point3& point : points)
        factory.AddUIObject(CreateLabelPointObject(point, L"Tan"), true);
    if (tangentPoints)
        *tangentPoints = points;
    return true;
}

QorVariant GetCircleTangentFrameValue(const GeometryFactoryBase& factory)
{
    BaseParamPlane<double> frame;
    // Needs only the picks and their common plane, so a script can get the frame before any circle
    // can be solved. Without a plane it gets a null object.
    if (!GetCircleTangentPlane(factory, frame))
        return static_cast<QorScriptable*>(nullptr);
    return static_cast<QorScriptable*>(CreateCoordinateFrame(frame));
}
