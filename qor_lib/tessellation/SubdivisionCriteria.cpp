// The refinement of a face's kd-tree: every cell is tested and, when it is not
// flat enough, cut in two at the middle of its domain, and both halves are tested
// in turn.

#include "tessellation/SubdivisionCriteria.h"

#include "kernel/LinearizeBezier.h"
#include "tessellation/NurbsRecord.h"
#include "tessellation/UVKdTree.h"

#include "platform/kernel/IwParallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr uint64_t c_BezierDepthLimit = 10;
constexpr uint64_t c_BezierScreenDepthLimit = 20;
constexpr uint64_t c_NurbsDepthLimit = 15;
// The fewest cells in a face's initial grid that are refined on several threads: below it the workers' start
// (milliseconds on a busy machine) costs more than it saves.
constexpr uint64_t c_ParallelCellsLeast = 64;
constexpr double c_LegLengthSqMin = 1e-18;
constexpr double c_InflectionLimit = 1e-12;
// Every line that reaches a right angle turns by more than this.
constexpr double c_BelowRightAngle = 1.57;

BasePoint3D<double> NetPoint(const BezierPatch& patch, uint32_t i, uint32_t j)
{
    return patch.points[j * patch.orderU + i].Dehomogenize();
}

// The first and the last leg of the boundary polygon along u (a row) or v (a column) at line.
BasePoint3D<double> FirstLeg(const BezierPatch& patch, bool alongU, uint32_t line)
{
    return alongU ? NetPoint(patch, 1, line) - NetPoint(patch, 0, line)
                  : NetPoint(patch, line, 1) - NetPoint(patch, line, 0);
}

BasePoint3D<double> LastLeg(const BezierPatch& patch, bool alongU, uint32_t line)
{
    const uint32_t n = alongU ? patch.orderU : patch.orderV;
    return alongU ? NetPoint(patch, n - 1, line) - NetPoint(patch, n - 2, line)
                  : NetPoint(patch, line, n - 1) - NetPoint(patch, line, n - 2);
}

// Whether a polygon with first leg a and last leg b turns by more than the surface angle between
// them. Degenerate legs pass.
bool BoundaryTurns(const BasePoint3D<double>& a, const BasePoint3D<double>& b, double cosSq)
{
    const double aa = a.LengthSq();
    const double bb = b.LengthSq();
    if (aa < c_LegLengthSqMin || bb < c_LegLengthSqMin)
    {
        return false;
    }
    const double dot = a.Dot(b);
    return dot * std::abs(dot) < aa * bb * cosSq;
}

// Whether the polygon turns in opposite senses at its two ends (or not at one of them).
bool HasInflection(const BezierPatch& patch, bool alongU, uint32_t line)
{
    const uint32_t n = alongU ? patch.orderU : patch.orderV;
    auto at = [&](uint32_t k) { return alongU ? NetPoint(patch, k, line) : NetPoint(patch, line, k); };
    const BasePoint3D<double> a = at(1) - at(0);
    const BasePoint3D<double> c = at(n - 2) - at(1);
    const BasePoint3D<double> b = at(n - 1) - at(n - 2);
    return a.Cross(c).Dot(c.Cross(b)) < c_InflectionLimit;
}

// The perpendicular distance on screen of the middle point from the chord; ends
// closer than 1e-12 pass.
bool WithinOnScreen(const BasePoint2D<double>& start, const BasePoint2D<double>& middle,
                    const BasePoint2D<double>& end, double tolerance)
{
    const BasePoint2D<double> chord = end - start;
    const double lengthSq = chord.LengthSq();
    if (lengthSq < 1e-24)
    {
        return true;
    }
    const double cross = chord.Cross(middle - start);
    return cross * cross <= tolerance * tolerance * lengthSq;
}

// The turning of the control polygons of one direction (rows along u or
// columns along v): the cosine of the largest one, or that it reaches a right
// angle; its angle in radians once a test needs it.
struct Turning
{
    double cosine;
    // The angle is then not yet summed.
    bool beyondRightAngle;
    // NaN until needed.
    double angle = std::numeric_limits<double>::quiet_NaN();
};
// Calls visit(cosine) for each counted angle of one line of the net until it
// returns false; legs shorter than a tenth of the tolerance are not counted.
template <typename F>
void WalkPolygonAngles(const BasePoint3D<double>* net, uint64_t nU, uint64_t nV, bool alongU,
                       double tolerance, uint64_t line, F&& visit)
{
    const uint64_t count = alongU ? nU : nV;
    const double countedSq = (tolerance / 10) * (tolerance / 10);
    auto at = [&](uint64_t k) { return alongU ? net[line * nU + k] : net[k * nU + line]; };
    BasePoint3D<double> previous;
    double previousSq = 0;
    bool havePrevious = false;
    for (uint64_t k = 1; k < count; ++k)
    {
        const BasePoint3D<double> leg = at(k) - at(k - 1);
        const double legSq = leg.LengthSq();
        if (legSq <= c_ZeroLengthSq)
        {
            continue;
        }
        if (havePrevious && previousSq > countedSq && legSq > countedSq)
        {
            const double c = std::clamp(previous.Dot(leg) / std::sqrt(previousSq * legSq), -1.0, 1.0);
            if (!visit(c))
            {
                return;
            }
        }
        previous = leg;
        previousSq = legSq;
        havePrevious = true;
    }
}

// The largest turning of a line, accumulated as a cosine; a line that reaches
// a right angle ends the walk.
Turning PolygonTurning(const BasePoint3D<double>* net, uint64_t nU, uint64_t nV, bool alongU,
                       double tolerance)
{
    const uint64_t lines = alongU ? nV : nU;
    auto root = [](double x) { return x > 0 ? std::sqrt(x) : 0.0; };
    double smallestCos = 1;
    for (uint64_t line = 0; line < lines; ++line)
    {
        double s = 1;
        bool reachedRightAngle = false;
        WalkPolygonAngles(net, nU, nV, alongU, tolerance, line,
                          [&](double c)
                          {
                              s = c * s - root(1 - c * c) * root(1 - s * s);
                              reachedRightAngle = c < 1e-12 || s < 1e-12;
                              return !reachedRightAngle;
                          });
        if (reachedRightAngle)
        {
            return {0, true};
        }
        smallestCos = std::min(smallestCos, s);
    }
    return {smallestCos, false};
}

// The largest turning of a line summed exactly from arc cosines.
double SummedPolygonTurning(const BasePoint3D<double>* net, uint64_t nU, uint64_t nV, bool alongU,
                            double tolerance)
{
    const uint64_t lines = alongU ? nV : nU;
    double largest = 0;
    for (uint64_t line = 0; line < lines; ++line)
    {
        double sum = 0;
        WalkPolygonAngles(net, nU, nV, alongU, tolerance, line,
                          [&](double c)
                          {
                              sum += std::acos(c);
                              return true;
                          });
        largest = std::max(largest, sum);
    }
    return largest;
}

// The largest and smallest polygon length of the rows (along u) or columns.
void PolygonLengths(const BasePoint3D<double>* net, uint64_t nU, uint64_t nV, bool alongU, double& largest,
                    double& smallest)
{
    const uint64_t lines = alongU ? nV : nU;
    const uint64_t count = alongU ? nU : nV;
    largest = 0;
    smallest = HUGE_VAL;
    for (uint64_t line = 0; line < lines; ++line)
    {
        double length = 0;
        for (uint64_t k = 1; k < count; ++k)
        {
            const BasePoint3D<double> a = alongU ? net[line * nU + k - 1] : net[(k - 1) * nU + line];
            const BasePoint3D<double> b = alongU ? net[line * nU + k] : net[k * nU + line];
            length += (b - a).Length();
        }
        largest = std::max(largest, length);
        smallest = std::min(smallest, length);
    }
}

// Whether acos(cosine) > limit, decided from the cosines where they are
// clearly apart (the arc cosine's slope is at least 1 in magnitude) and from the
// angle itself near the limit, so that the decision is the angle's.
bool AngleExceeds(double cosine, double limit, double limitCos, double& angle)
{
    constexpr double c_Margin = 1e-9;
    if (limit < std::numbers::pi)
    {
        if (cosine < limitCos - c_Margin)
        {
            return true;
        }
        if (cosine > limitCos + c_Margin)
        {
            return false;
        }
    }
    angle = std::acos(cosine);
    return angle > limit;
}
} // namespace

bool TestIsInScreenSpaceTolerance(const RationalBezierSurface& patch, const LinearizeScreenInfo* info,
                                  bool& splitU, bool& splitV)
{
    splitU = false;
    splitV = false;
    const uint32_t nu = patch.orderU;
    const uint32_t nv = patch.orderV;
    BasePoint3D<double> points[9];
    for (int j = 0; j < 3; ++j)
    {
        for (int i = 0; i < 3; ++i)
        {
            BasePoint3D<double>& p = points[3 * j + i];
            if (i != 1 && j != 1)
            {
                p = patch.points[(j == 0 ? 0 : (nv - 1) * nu) + (i == 0 ? 0 : nu - 1)].Dehomogenize();
            }
            else
            {
                patch.Evaluate(0.5 * i, 0.5 * j, p);
            }
        }
    }
    const ViewVolume& volume = info->view->GetViewVolume();
    if (volume.perspective)
    {
        const BasePlane<double>& nearPlane = volume.planes[ViewVolume::c_NearPlane];
        for (const BasePoint3D<double>& p : points)
        {
            if (nearPlane.Value(p) < 0)
            {
                return true;
            }
        }
    }
    BasePoint2D<double> screen[9];
    info->view->ProjectPointsToScreen(9, points, screen);
    const double tolerance = info->tolerance;
    bool rowsWithin = true;
    for (int j = 0; j < 3 && rowsWithin; ++j)
    {
        rowsWithin = WithinOnScreen(screen[3 * j], screen[3 * j + 1], screen[3 * j + 2], tolerance);
    }
    bool columnsWithin = true;
    for (int i = 0; i < 3 && columnsWithin; ++i)
    {
        columnsWithin = WithinOnScreen(screen[i], screen[i + 3], screen[i + 6], tolerance);
    }
    splitU = !rowsWithin && columnsWithin;
    splitV = rowsWithin && !columnsWithin;
    return rowsWithin && columnsWithin;
}

void UVKdTree::Subdivide()
{
    if (root == nullptr)
    {
        return;
    }
    // The screen test reads the view, which stays on its thread.
    if (!useNURBSNodes && screenInfo == nullptr && IwThreadParallelism() > 1 && root->kind == 1 &&
        CellCount() >= c_ParallelCellsLeast)
    {
        SubdivideInParallel();
    }
    else if (root->kind == 1)
    {
        RecursiveSubdivideSplitNode(static_cast<SplitNode*>(root));
    }
    else
    {
        RecursiveSubdivideSrfNode(static_cast<SurfaceNode*>(root));
    }
}

void UVKdTree::RecursiveSubdivideSplitNode(SplitNode* node)
{
    for (;;)
    {
        if (node->low->kind == 1)
        {
            RecursiveSubdivideSplitNode(static_cast<SplitNode*>(node->low));
        }
        else
        {
            RecursiveSubdivideSrfNode(static_cast<SurfaceNode*>(node->low));
        }
        if (node->high->kind != 1)
        {
            RecursiveSubdivideSrfNode(static_cast<SurfaceNode*>(node->high));
            return;
        }
        node = static_cast<SplitNode*>(node->high);
    }
}

void UVKdTree::RecursiveSubdivideSrfNode(SurfaceNode* cell)
{
    if (useNURBSNodes)
    {
        RecursiveSubdivideSrfNode(static_cast<NURBSNode*>(cell));
    }
    else
    {
        RecursiveSubdivideSrfNode(static_cast<BezierNode*>(cell));
    }
}

// The library's functions can be interposed, so the compiler inlines none of them: the recursion calls
// these internal forms, which it inlines.
namespace
{
bool CellNeedsSplit(const UVKdTree& tree, const BezierPatch& patch, const BasePoint3D<double>& normal0,
                    const BasePoint3D<double>& normal3, const CornerLegs& legs, uint64_t uSplitCount,
                    uint64_t vSplitCount, SplitDir_Type& dir)
{
    constexpr BasePoint3D<double> zero{0, 0, 0};
    if (normal0 == zero || normal3 == zero)
    {
        return false;
    }
    const uint32_t n = patch.orderU;
    const uint32_t m = patch.orderV;
    const double cosSq = tree.srfAngleCosSq;
    // The boundary polygons' legs at corner 0 start its row and column, those at corner 3 end its own.
    const bool at0 = legs.corner == 0;
    const bool at3 = legs.corner == 3;
    const auto rowsTurn = [&]
    {
        return BoundaryTurns(at0 ? legs.alongU : FirstLeg(patch, true, 0), LastLeg(patch, true, 0), cosSq) ||
               BoundaryTurns(FirstLeg(patch, true, m - 1), at3 ? legs.alongU : LastLeg(patch, true, m - 1),
                             cosSq);
    };
    const auto columnsTurn = [&]
    {
        return BoundaryTurns(at0 ? legs.alongV : FirstLeg(patch, false, 0), LastLeg(patch, false, 0),
                             cosSq) ||
               BoundaryTurns(FirstLeg(patch, false, n - 1), at3 ? legs.alongV : LastLeg(patch, false, n - 1),
                             cosSq);
    };
    bool split = normal0.Dot(normal3) <= tree.srfAngleCos;
    if (split)
    {
        // A patch straight along one direction (a cylinder's, a cone's, an extrusion's) whose boundary
        // polygons turn too far across it is cut across them: cuts along its straight lines would only
        // make its cells thinner, as often as the cuts that halve the turning. Its cells' long sides stay
        // straight, so thin cells do not fold; where those polygons are within the angle and the normals
        // still turn (a twisted ruling), the cuts alternate.
        if (m == 2 && n > 2 && rowsTurn())
        {
            dir = SplitDir_U;
        }
        else if (n == 2 && m > 2 && columnsTurn())
        {
            dir = SplitDir_V;
        }
    }
    else
    {
        // Boundary polygons that turn too far are halved along themselves when
        // only one direction's do. A cut across them would leave their turning
        // as it is and only make the cell thinner; a cell thinner than the bulge
        // of its long sides folds when it is fanned around its centre.
        const bool rows = rowsTurn();
        const bool columns = columnsTurn();
        split = rows || columns;
        if (rows != columns)
        {
            dir = rows ? SplitDir_U : SplitDir_V;
        }
    }
    if (!split && tree.doDetailedInflections)
    {
        if (n >= 4 && (uint64_t(1) << uSplitCount) <= n - 2 &&
            (HasInflection(patch, true, 0) || HasInflection(patch, true, m - 1)))
        {
            split = true;
            dir = SplitDir_U;
        }
        else if (m >= 4 && (uint64_t(1) << vSplitCount) <= m - 2 &&
                 (HasInflection(patch, false, 0) || HasInflection(patch, false, n - 1)))
        {
            split = true;
            dir = SplitDir_V;
        }
    }
    if (!split && tree.screenInfo != nullptr)
    {
        bool splitU = false, splitV = false;
        split = !TestIsInScreenSpaceTolerance(BorrowedBezierSurface(patch), tree.screenInfo, splitU, splitV);
        if (splitU)
        {
            dir = SplitDir_U;
        }
        else if (splitV)
        {
            dir = SplitDir_V;
        }
    }
    return split;
}

SplitDir_Type DefaultDirection(const SurfaceNode* cell)
{
    if (cell->parent != nullptr)
    {
        return SplitDir_Type(1 - static_cast<const SplitNode*>(cell->parent)->dir);
    }
    const UVDomain& d = cell->domain;
    return (d.uMax - d.uMin) > (d.vMax - d.vMin) ? SplitDir_U : SplitDir_V;
}

uint64_t DepthLimit(const UVKdTree& tree)
{
    return tree.screenInfo != nullptr ? c_BezierScreenDepthLimit : c_BezierDepthLimit;
}
} // namespace

bool UVKdTree::BezierCellNeedsSplit(const BezierPatch& patch, const BasePoint3D<double>& normal0,
                                    const BasePoint3D<double>& normal3, const CornerLegs& legs,
                                    uint64_t uSplitCount, uint64_t vSplitCount, SplitDir_Type& dir) const
{
    return CellNeedsSplit(*this, patch, normal0, normal3, legs, uSplitCount, vSplitCount, dir);
}

SplitDir_Type UVKdTree::DefaultSplitDirection(const SurfaceNode* cell)
{
    return DefaultDirection(cell);
}

uint64_t UVKdTree::BezierDepthLimit() const
{
    return DepthLimit(*this);
}

// The criteria are inlined into the recursion, which calls them for every cell.
[[gnu::flatten]] void UVKdTree::RecursiveSubdivideSrfNode(BezierNode* cell)
{
    SplitDir_Type dir = DefaultDirection(cell);
    if (!CellNeedsSplit(*this, cell->patch, cell->cornerNormal0, cell->cornerNormal3, cell->legs,
                        cell->uSplitCount, cell->vSplitCount, dir))
    {
        return;
    }
    const UVDomain& d = cell->domain;
    const double middle = dir == SplitDir_U ? 0.5 * (d.uMin + d.uMax) : 0.5 * (d.vMin + d.vMax);
    SplitNode* node = SubdivideSrfNode(cell, dir, 0.5, middle);
    if (node != nullptr && depth < DepthLimit(*this))
    {
        ++depth;
        RecursiveSubdivideSrfNode(static_cast<BezierNode*>(node->low));
        RecursiveSubdivideSrfNode(static_cast<BezierNode*>(node->high));
        --depth;
    }
}

double UVKdTree::LimitCosine(double limit)
{
    for (const AngleCosine& known : limitCosines)
    {
        if (known.angle == limit)
        {
            return known.cosine;
        }
    }
    AngleCosine& slot = limitCosines[nextLimitCosine];
    nextLimitCosine = (nextLimitCosine + 1) % std::size(limitCosines);
    slot = {limit, std::cos(limit)};
    return slot.cosine;
}

void UVKdTree::RecursiveSubdivideSrfNode(NURBSNode* cell)
{
    const NurbsRecordView view(cell->surface.header);
    const uint64_t nU = view.countU;
    const uint64_t nV = view.countV;
    std::vector<BasePoint3D<double>>& net = vars.alignedPoints;
    if (net.size() < nU * nV)
    {
        net.resize(std::max<uint64_t>(500, 2 * nU * nV));
    }
    for (uint64_t i = 0; i < nU * nV; ++i)
    {
        net[i] = view.points[i].Dehomogenize();
    }
    double uLenMax, uLenMin, vLenMax, vLenMin;
    PolygonLengths(net.data(), nU, nV, true, uLenMax, uLenMin);
    PolygonLengths(net.data(), nU, nV, false, vLenMax, vLenMin);
    Turning uTurn =
        uLenMax > tolerance ? PolygonTurning(net.data(), nU, nV, true, tolerance) : Turning{1, false};
    Turning vTurn =
        vLenMax > tolerance ? PolygonTurning(net.data(), nU, nV, false, tolerance) : Turning{1, false};
    // A turning beyond a right angle is summed only where a limit near one or
    // the other direction's turning needs its value.
    auto angle = [&](Turning& turning, bool alongU)
    {
        if (std::isnan(turning.angle))
        {
            turning.angle = turning.beyondRightAngle
                                ? SummedPolygonTurning(net.data(), nU, nV, alongU, tolerance)
                                : std::acos(turning.cosine);
        }
        return turning.angle;
    };
    auto exceeds = [&](Turning& turning, bool alongU, double limit)
    {
        if (turning.beyondRightAngle)
        {
            return limit < c_BelowRightAngle || angle(turning, alongU) > limit;
        }
        return AngleExceeds(turning.cosine, limit, LimitCosine(limit), turning.angle);
    };
    double uLimit = srfAngle;
    double vLimit = srfAngle;
    if (minEdgeLength > 0)
    {
        uLimit = uLenMax < minEdgeLength ? std::max(srfAngle, roughAngle) : srfAngle;
        vLimit = vLenMax < minEdgeLength ? std::max(srfAngle, roughAngle) : srfAngle;
    }

    bool split = false;
    SplitDir_Type dir = SplitDir_U;
    const bool uExceeds = exceeds(uTurn, true, uLimit);
    const bool vExceeds = exceeds(vTurn, false, vLimit);
    if (uExceeds || vExceeds)
    {
        split = true;
        dir = uExceeds && (!vExceeds || angle(uTurn, true) > angle(vTurn, false)) ? SplitDir_U : SplitDir_V;
    }
    else if (MaxEdgeLengthApplies(maxEdgeLengthApplyTo, isPlanar) && maxEdgeLength > 0 &&
             (uLenMax - 1e-12 > maxEdgeLength || vLenMax - 1e-12 > maxEdgeLength))
    {
        split = true;
        dir = uLenMax > vLenMax ? SplitDir_U : SplitDir_V;
    }
    else if (uLenMax > tolerance && vLenMax > tolerance)
    {
        const double longer = std::max(uLenMax, vLenMax);
        const double shorter = std::min(uLenMax, vLenMax);
        const double e = std::min(0.001 * tolerance, 1e-4 * longer);
        if (uLenMin > e && vLenMin > e)
        {
            const double ratio = longer / shorter;
            const double halvedRatio = std::max(longer / 2, shorter) / std::min(longer / 2, shorter);
            if (ratio > maxAspectRatio && maxAspectRatio >= 1 && 0.9 * ratio > halvedRatio)
            {
                split = true;
                dir = uLenMax > vLenMax ? SplitDir_U : SplitDir_V;
            }
        }
    }
    if (!split)
    {
        return;
    }
    const UVDomain& d = cell->domain;
    const double middle = dir == SplitDir_U ? 0.5 * (d.uMin + d.uMax) : 0.5 * (d.vMin + d.vMax);
    SplitNode* node = SubdivideSrfNode(cell, dir, 0.5, middle);
    if (node != nullptr && depth <= c_NurbsDepthLimit)
    {
        ++depth;
        RecursiveSubdivideSrfNode(static_cast<NURBSNode*>(static_cast<SurfaceNode*>(node->low)));
        RecursiveSubdivideSrfNode(static_cast<NURBSNode*>(static_cast<SurfaceNode*>(node->high)));
        --depth;
    }
}
