#include "kernel/GordonSurface.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "kernel/LoftSurface.h"
#include "kernel/NLibFitting.h"
#include "kernel/NLibRecords.h"
#include "kernel/OwnedCurves.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using Point = BasePoint3D<double>;

Point At(const IwCurve& curve, double t)
{
    IwPoint3d p;
    curve.EvaluatePoint(t, p);
    return {p.x, p.y, p.z};
}

// Tolerances of a family: the first and last of an open family get the boundary tolerance.
std::vector<double> FamilyTolerances(std::size_t count, bool closed, double boundary, double interior)
{
    std::vector<double> tolerances(count, interior);
    if (!closed)
        tolerances.front() = tolerances.back() = boundary;
    return tolerances;
}

// Knots within 1e-8 of the list's range from one of its values take that value,
// so that the three surfaces' knots at the network's parameters agree exactly.
void SnapKnots(std::vector<double>& knots, const std::vector<double>& values)
{
    const double epsilon = 1e-8 * std::abs(values.back() - values.front());
    for (double& k : knots)
        for (double v : values)
            if (std::abs(k - v) <= epsilon)
                k = v;
}
}

IwBSplineSurface* NLibCreateGordonSurface(const std::vector<IwBSplineCurve*>& profiles,
                                          const std::vector<IwBSplineCurve*>& guides,
                                          const std::vector<double>& profileParameters,
                                          const std::vector<double>& guideParameters, bool closedV, bool closedU,
                                          RefitCurveGridMode_t mode, double boundaryTolerance,
                                          double interiorTolerance, uint64_t uniformCount,
                                          GordonSurfaceStatus* status)
{
    GordonSurfaceStatus ignored;
    GordonSurfaceStatus& result = status ? *status : ignored;
    const std::size_t m = profiles.size(), n = guides.size();
    auto missing = [](const IwBSplineCurve* c) { return !c || c->IsEmpty(); };
    result = GordonSurfaceStatus::BadNetwork;
    if (m < 2 || n < 2 || profileParameters.size() != m * n || guideParameters.size() != m * n ||
        std::any_of(profiles.begin(), profiles.end(), missing) || std::any_of(guides.begin(), guides.end(), missing))
        return nullptr;

    const std::vector<double> profileTolerances =
        FamilyTolerances(m, closedU, boundaryTolerance, interiorTolerance);
    const std::vector<double> guideTolerances = FamilyTolerances(n, closedV, boundaryTolerance, interiorTolerance);

    // The crossing points are the midpoints of profile and guide; each curve may
    // move by half their gap, so a gap beyond twice the smaller tolerance (or the
    // network's own size-relative tolerance) means the curves do not meet.
    std::vector<IwBSplineCurve*> all(profiles);
    all.insert(all.end(), guides.begin(), guides.end());
    const double floor = GetRelativeTolerance(all, false);
    std::vector<Point> grid(m * n);
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i)
        {
            const Point p = At(*profiles[i], profileParameters[j * m + i]);
            const Point g = At(*guides[j], guideParameters[j * m + i]);
            const double limit = std::max(2 * std::min(profileTolerances[i], guideTolerances[j]), floor);
            if (p.DistanceTo(g) > limit)
            {
                result = GordonSurfaceStatus::CurvesDoNotMeet;
                return nullptr;
            }
            grid[j * m + i] = (p + g) * 0.5;
        }

    // Profiles: row i holds profile i's crossings in guide order.
    std::vector<double> profileGrid(m * n);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < n; ++j)
            profileGrid[i * n + j] = profileParameters[j * m + i];
    OwnedCurves refitProfiles, refitGuides;
    std::vector<double> vParameters, uParameters;
    result = GordonSurfaceStatus::RefitFailed;
    if (!RefitCurveGrid(profiles, profileGrid.data(), n, m, mode, profileTolerances.data(), uniformCount, false,
                        vParameters, refitProfiles.curves) ||
        !RefitCurveGrid(guides, guideParameters.data(), m, n, mode, guideTolerances.data(), uniformCount, false,
                        uParameters, refitGuides.curves))
        return nullptr;

    result = GordonSurfaceStatus::SurfaceFailed;
    const std::unique_ptr<IwBSplineSurface> profileLoft(
        NLibLoftSurface(refitProfiles.curves, 3, closedU, IW_SP_U, &uParameters));
    const std::unique_ptr<IwBSplineSurface> guideLoft(
        NLibLoftSurface(refitGuides.curves, 3, closedV, IW_SP_V, &vParameters));
    const std::unique_ptr<IwBSplineSurface> crossings(
        NLibInterpolatePoints(grid.data(), m, n, 3, 3, closedU, closedV, &uParameters, &vParameters, nullptr));
    if (!profileLoft || !guideLoft || !crossings)
        return nullptr;

    NLibScope scope;
    std::vector<NLibSurface*> records;
    for (const IwBSplineSurface* s : {profileLoft.get(), guideLoft.get(), crossings.get()})
    {
        NLibSurface* record = my_create_clamped_nlib_surface(s, scope.Workspace());
        if (!record)
            return nullptr;
        SnapKnots(record->knotsU, uParameters);
        SnapKnots(record->knotsV, vParameters);
        records.push_back(record);
    }
    if (N_toosco(scope.Workspace(), records, 3) != 0)
        return nullptr;
    NLibSurface sum = *records[0];
    for (std::size_t k = 0; k < sum.points.size(); ++k)
        sum.points[k] += records[1]->points[k] - records[2]->points[k];
    IwBSplineSurface* gordon = IwBSplineSurface::CreateFromRecord(*GetIwContext(), sum);
    if (gordon)
        result = GordonSurfaceStatus::Built;
    return gordon;
}
