// The projective target of the surface flow: lines along the base surface's normals are shot at the target
// B-rep, the nearest hit of each taken, holes where nothing was hit filled, one interpolating bicubic surface
// fitted through the grid, and the grid refined where that surface strays from the B-rep.

#include "factories/deform/FlowSurfaceSpaceDeformer.h"

#include "kernel/KernelTolerance.h"
#include "kernel/NLibFitting.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepLineIntersector.h"
#include "platform/kernel/IwBrepPointLocator.h"
#include "runtime/BoundingBox.h"
#include "runtime/Units.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// NotShot marks the nodes that a pass still has to shoot, so lines from earlier passes are not
// shot again. A node given a point by FillMissedNodes stays Missed, which keeps it out of the
// tolerance checks.
enum PointRay_Type : uint8_t
{
    PointRay_NotShot = 0,
    PointRay_Hit = 1,
    PointRay_Missed = 2,
};

constexpr int c_ProjectivePasses = 6;
// A grid with more nodes than this is still fitted, but not refined again. Splitting every
// interval takes 20 by 20 nodes to 39 by 39 = 1521, then to 77 by 77 = 5929, which may still be
// refined, and then to 153 by 153 = 23409, which ends the loop.
constexpr size_t c_ProjectiveMaxNodes = 6400;
constexpr int c_ProjectiveStartNodes = 20;

// U and V hold the base surface's parameters of the grid lines, in rising order. points and status
// have one entry per node; uDone and vDone have one per interval, so one fewer than the lines, and
// mark intervals that need no more checks of their own.
struct ProjectiveGrid
{
    std::vector<double> U, V;
    std::vector<BasePoint3D<double>> points;
    std::vector<uint8_t> status;
    std::vector<bool> uDone, vDone;

    // u runs fastest: with 20 values in U, node (3, 2) is at 3 + 2 * 20 = 43. The fitting calls
    // are handed the points in this layout, and the copy into a refined grid uses the same
    // formula.
    size_t Index(size_t i, size_t j) const { return i + j * U.size(); }
    bool Hit(size_t i, size_t j) const { return status[Index(i, j)] == PointRay_Hit; }
};

bool BasePointAndNormal(const IwBSplineSurface* surface, double u, double v, BasePoint3D<double>& point,
                        BasePoint3D<double>& normal)
{
    const IwExtent2d d = surface->GetNaturalUVDomain();
    const IwPoint2d uv{std::clamp(u, d.u.min, d.u.max), std::clamp(v, d.v.min, d.v.max)};
    IwPoint3d p;
    IwVector3d n;
    if (surface->EvaluatePoint(uv, p) != IW_SUCCESS || surface->EvaluateNormal(uv, n) != IW_SUCCESS)
        return false;
    point = {p.x, p.y, p.z};
    normal = BasePoint3D<double>{n.x, n.y, n.z}.Normalized();
    // A point without a usable normal counts as a failure, since no line can be shot from it and
    // no height measured along it.
    return normal.LengthSq() > 0;
}

// How far either way along the line through p the target's box reaches, widened as a fitted line is.
double ReachAcrossBox(const BoundingBox& box, const BasePoint3D<double>& p,
                      const BasePoint3D<double>& direction)
{
    // Projects the eight box corners onto the direction; lo and hi are the signed distances from p
    // of the nearest and farthest along it.
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (int k = 0; k < 8; ++k)
    {
        const BasePoint3D<double> corner{(k & 4) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                                         (k & 1) ? box.max.z : box.min.z};
        const double t = (corner - p).Dot(direction);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    // A box that is flat or thin along the line is widened, so that the reach keeps a margin
    // around it.
    if (hi - lo < 1)
        lo -= 1, hi += 1;
    const double span = hi - lo;
    // With lo = 2 and hi = 6 the span is 4 and the reach 6 + 2 = 8. A flat box at 3 is first
    // widened to 2 and 4, which gives 4 + 1 = 5.
    return std::max(std::abs(lo), std::abs(hi)) + span / 2;
}

// Nodes that were not hit, in 4-connected regions, take the height (along the base normal at the centre)
// of the larger magnitude among the hits bordering the regions filled so far, at their own base points.
void FillMissedNodes(ProjectiveGrid& grid, const IwBSplineSurface* base)
{
    BasePoint3D<double> centre, centreNormal;
    if (!BasePointAndNormal(base, 0.5, 0.5, centre, centreNormal))
        return;
    const size_t nu = grid.U.size(), nv = grid.V.size();
    std::vector<bool> visited(nu * nv, false);
    // Declared outside the loops, so the range carries over from one region to the next. The
    // caller makes sure that the grid has a hit, and a region of missed nodes in a connected grid
    // then borders at least one, so both values are set before a height is taken.
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    for (size_t i = 0; i < nu; ++i)
        for (size_t j = 0; j < nv; ++j)
        {
            if (grid.Hit(i, j) || visited[grid.Index(i, j)])
                continue;
            std::vector<std::pair<size_t, size_t>> region;
            std::deque<std::pair<size_t, size_t>> queue{{i, j}};
            visited[grid.Index(i, j)] = true;
            while (!queue.empty())
            {
                const auto [a, b] = queue.front();
                queue.pop_front();
                region.emplace_back(a, b);
                const std::pair<long, long> steps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& [da, db] : steps)
                {
                    const long na = static_cast<long>(a) + da, nb = static_cast<long>(b) + db;
                    if (na < 0 || nb < 0 || na >= static_cast<long>(nu) || nb >= static_cast<long>(nv))
                        continue;
                    const size_t index = grid.Index(na, nb);
                    if (grid.Hit(na, nb))
                    {
                        // The signed height of the hit over the plane through the base centre, not
                        // over the hit's own base point.
                        const double d = centreNormal.Dot(grid.points[index]) - centreNormal.Dot(centre);
                        lo = std::min(lo, d);
                        hi = std::max(hi, d);
                    }
                    else if (!visited[index])
                    {
                        visited[index] = true;
                        queue.emplace_back(na, nb);
                    }
                }
            }
            // Bordering heights of -5 and 3 give -5; on equal magnitudes hi is taken.
            const double height = std::abs(hi) < std::abs(lo) ? lo : hi;
            for (const auto& [a, b] : region)
            {
                BasePoint3D<double> p, n;
                if (BasePointAndNormal(base, grid.U[a], grid.V[b], p, n))
                    grid.points[grid.Index(a, b)] = p + height * n;
            }
        }
}

// Whether the fitted surface at (u, v) lies closer than the tolerance to the target.
bool CheckTolerance(const IwBSplineSurface* surface, IwBrepPointLocator& target, double tolerance, double u,
                    double v)
{
    IwPoint3d point;
    if (surface->EvaluatePoint({u, v}, point) != IW_SUCCESS)
        return false;
    std::vector<IwSolution> solutions;
    // A failed evaluation or search counts as out of tolerance, so it asks for refinement rather
    // than accepting the fit there.
    if (target.Locate(point, solutions, tolerance) != IW_SUCCESS)
        return false;
    for (const IwSolution& solution : solutions)
        if (solution.distance < tolerance)
            return true;
    return false;
}

// The new parameters with a midpoint inserted into every split interval, and where each old one went.
std::vector<double> Refined(const std::vector<double>& values, const std::vector<bool>& split,
                            std::vector<size_t>& oldToNew)
{
    // Values 0, 0.5, 1 with only the first interval split become 0, 0.25, 0.5, 1, and oldToNew is
    // 0, 2, 3. The old values are kept exactly, so their nodes can be carried over without a new
    // shot.
    std::vector<double> refined;
    oldToNew.assign(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i)
    {
        oldToNew[i] = refined.size();
        refined.push_back(values[i]);
        if (i + 1 < values.size() && split[i])
            refined.push_back((values[i] + values[i + 1]) / 2);
    }
    return refined;
}

// Carries the done flags over to the refined intervals. Both halves of a split interval start
// unchecked, and an unsplit one is done only if none of its checks failed: splits {true, false}
// with fails {2, 0} give {false, false, true}. The result has one flag per new interval, as the
// next pass expects.
std::vector<bool> RefinedDone(const std::vector<bool>& split, const std::vector<int>& fails)
{
    std::vector<bool> done;
    for (size_t i = 0; i < split.size(); ++i)
    {
        if (split[i])
            done.insert(done.end(), {false, false});
        else
            done.push_back(fails[i] == 0);
    }
    return done;
}
} // namespace

// Builds targetSurface by passes of shooting, filling, fitting and checking, each on a finer grid
// than the last. The base must yield a B-spline surface and the target a B-rep with a box.
// targetSurface is replaced only once a fit has succeeded.
bool FlowSurfaceSpaceDeformer::InitializeProjective(Face* base, BRep* target)
{
    if (!base || !target || !target->GetIwBrep())
        return false;
    baseFace = base;
    SetBaseSurface(InitializeSurface(base));
    if (!baseSurface)
        return false;
    IwBrep* brep = target->GetIwBrep();
    BoundingBox box;
    if (!GetBRepBoundingBox(brep, box))
        return false;
    const double tolerance = GetRelativeTolerance(box);
    IwBrepLineIntersector lines(*brep, GetRelativeTolerance(brep, false));
    IwBrepPointLocator closest(*brep, tolerance);
    if (!lines.IsReady())
        return false;

    ProjectiveGrid grid;
    // Evenly spaced from 0 to 1 with both ends included, which matches the unit square that
    // InitializeSurface gives the base.
    for (int k = 0; k < c_ProjectiveStartNodes; ++k)
    {
        grid.U.push_back(k / double(c_ProjectiveStartNodes - 1));
        grid.V.push_back(k / double(c_ProjectiveStartNodes - 1));
    }
    grid.points.assign(grid.U.size() * grid.V.size(), {0, 0, 0});
    grid.status.assign(grid.points.size(), PointRay_NotShot);

    std::unique_ptr<IwBSplineSurface> fit;
    projectivePasses = 0;
    for (int pass = 0; pass < c_ProjectivePasses; ++pass)
    {
        fit.reset();
        projectivePasses = pass + 1;
        const size_t nu = grid.U.size(), nv = grid.V.size();
        for (size_t i = 0; i < nu; ++i)
            for (size_t j = 0; j < nv; ++j)
            {
                uint8_t& status = grid.status[grid.Index(i, j)];
                if (status != PointRay_NotShot)
                    continue;
                // Set before the shot, so a node whose base normal cannot be evaluated also counts
                // as missed.
                status = PointRay_Missed;
                BasePoint3D<double> P, N;
                if (!BasePointAndNormal(baseSurface.get(), grid.U[i], grid.V[j], P, N))
                    continue;
                IwPoint3d hit;
                if (lines.NearestHit({P.x, P.y, P.z}, {N.x, N.y, N.z}, ReachAcrossBox(box, P, N), hit))
                {
                    grid.points[grid.Index(i, j)] = {hit.x, hit.y, hit.z};
                    status = PointRay_Hit;
                }
            }
        // Without a single hit there is no height to fill from and nothing to fit. fit stays null,
        // and the function ends up returning false.
        if (std::none_of(grid.status.begin(), grid.status.end(), [](uint8_t s) { return s == PointRay_Hit; }))
            continue;

        // Runs again in each pass, because new hits can change the heights and split intervals
        // bring new missed nodes.
        FillMissedNodes(grid, baseSurface.get());
        projectiveNodes = nu * nv;
        // The fit has its own parameters, spaced by the points rather than by grid.U and grid.V.
        // The checks below therefore evaluate it at uParams and vParams, while the base is
        // evaluated at the grid values.
        std::vector<double> uParams, vParams;
        if (!ParameterizeGrid(grid.points.data(), nu, nv, IW_CP_CENTRIPETAL, uParams, vParams))
            continue;
        fit.reset(NLibInterpolatePoints(grid.points.data(), nu, nv, 3, 3, false, false, &uParams, &vParams,
                                        nullptr));
        if (!fit)
            continue;
        // Leaves before any refinement, so the fit that is kept always belongs to the current
        // grid.
        if (pass == c_ProjectivePasses - 1 || nu * nv > c_ProjectiveMaxNodes)
            break;

        // Checks at the middles of the intervals' edges and cells whose nodes were all hit.
        const size_t a = nu - 1, b = nv - 1;
        // The sizes differ only before the first refinement; after that RefinedDone supplies flags
        // of the right length.
        if (grid.uDone.size() != a || grid.vDone.size() != b)
        {
            grid.uDone.assign(a, false);
            grid.vDone.assign(b, false);
        }
        // E[j] holds the checks at the middle of v interval j: even columns 2i lie on grid line i,
        // odd columns 2i + 1 at the centre of cell (i, j). F is its counterpart for u, with even
        // rows 2j on line j and odd rows at the centres. All start as true, so a point that is not
        // checked counts as passed.
        std::vector<std::vector<bool>> E(b, std::vector<bool>(2 * nu - 1, true));
        std::vector<std::vector<bool>> F(2 * nv - 1, std::vector<bool>(a, true));
        for (size_t j = 0; j < b; ++j)
        {
            if (grid.vDone[j])
                continue;
            const double vm = (vParams[j] + vParams[j + 1]) / 2;
            for (size_t i = 0; i < nu; ++i)
                if (grid.Hit(i, j) && grid.Hit(i, j + 1))
                    E[j][2 * i] = CheckTolerance(fit.get(), closest, tolerance, uParams[i], vm);
        }
        for (size_t i = 0; i < a; ++i)
        {
            if (grid.uDone[i])
                continue;
            const double um = (uParams[i] + uParams[i + 1]) / 2;
            for (size_t j = 0; j < nv; ++j)
                if (grid.Hit(i, j) && grid.Hit(i + 1, j))
                    F[2 * j][i] = CheckTolerance(fit.get(), closest, tolerance, um, vParams[j]);
        }
        auto cornersHit = [&](size_t i, size_t j)
        { return grid.Hit(i, j) && grid.Hit(i + 1, j) && grid.Hit(i, j + 1) && grid.Hit(i + 1, j + 1); };
        for (size_t i = 0; i < a; ++i)
            for (size_t j = 0; j < b; ++j)
            {
                // A centre is left out only when both of its intervals are done, so a new u
                // interval is still checked across a finished v interval. Cells at the rim of a
                // hole are left out as well, since their filled corners are not points of the
                // target.
                if ((grid.uDone[i] && grid.vDone[j]) || !cornersHit(i, j))
                    continue;
                const bool c =
                    CheckTolerance(fit.get(), closest, tolerance, (uParams[i] + uParams[i + 1]) / 2,
                                   (vParams[j] + vParams[j + 1]) / 2);
                E[j][2 * i + 1] = c;
                F[2 * j + 1][i] = c;
            }
        // Counts the failures along the whole strip of each interval, to tell which direction
        // needs more lines.
        std::vector<int> vFail(b, 0), uFail(a, 0);
        for (size_t j = 0; j < b; ++j)
            vFail[j] = static_cast<int>(std::count(E[j].begin(), E[j].end(), false));
        for (size_t i = 0; i < a; ++i)
            for (size_t row = 0; row < F.size(); ++row)
                uFail[i] += F[row][i] ? 0 : 1;

        std::vector<bool> splitU(a, false), splitV(b, false);
        bool anySplit = false;
        for (size_t i = 0; i < a; ++i)
            for (size_t j = 0; j < b; ++j)
            {
                if (!cornersHit(i, j))
                    continue;
                const bool failed = !E[j][2 * i] || !E[j][2 * i + 1] || !E[j][2 * i + 2] || !F[2 * j][i] ||
                                    !F[2 * j + 1][i] || !F[2 * j + 2][i];
                if (!failed)
                    continue;
                anySplit = true;
                // Each failing cell splits one direction, the one whose strip has more failures: 3
                // in v against 1 in u splits v interval j, and a tie splits u. The new line runs
                // across the whole grid, so one split serves all the cells of that strip.
                if (vFail[j] > uFail[i])
                    splitV[j] = true;
                else
                    splitU[i] = true;
            }
        // Every cell with four hit corners passed, so the current fit is final.
        if (!anySplit)
            break;

        std::vector<size_t> uMap, vMap;
        const std::vector<double> newU = Refined(grid.U, splitU, uMap);
        const std::vector<double> newV = Refined(grid.V, splitV, vMap);
        std::vector<BasePoint3D<double>> points(newU.size() * newV.size(), {0, 0, 0});
        // Only the nodes copied below lose NotShot; the next pass shoots just the newly inserted
        // ones.
        std::vector<uint8_t> status(points.size(), PointRay_NotShot);
        for (size_t i = 0; i < nu; ++i)
            for (size_t j = 0; j < nv; ++j)
            {
                const size_t to = uMap[i] + vMap[j] * newU.size();
                points[to] = grid.points[grid.Index(i, j)];
                status[to] = grid.status[grid.Index(i, j)];
            }
        grid.uDone = RefinedDone(splitU, uFail);
        grid.vDone = RefinedDone(splitV, vFail);
        grid.U = newU;
        grid.V = newV;
        grid.points = std::move(points);
        grid.status = std::move(status);
    }
    // Brings the fit's own domain to the unit square that MapParameters and the edge test in
    // DeformPointDer work with.
    if (!fit || fit->Reparameterize({{0, 1}, {0, 1}}) != IW_SUCCESS)
        return false;
    targetSurface = std::move(fit);
    // An extension made from an earlier target must not be used with this one.
    extendedTarget.reset();
    // Makes DeformPointDer leave the faces' orientations out of the height and the frames, since
    // the fitted surface belongs to no face.
    projective = true;
    return true;
}
