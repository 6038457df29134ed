#include "tessellation/SeamExtension.h"

#include "kernel/KernelContext.h"
#include "kernel/NLibRecords.h"
#include "kernel/SurfaceUtilities.h"

#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/NLib.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Parameters this far (relative to the period) outside the domain count as inside.
constexpr double c_Slack = 1e-9;

// Copies of a surface repeated past its seam; more would mean trims winding
// round it that often, which no sensible face does.
constexpr long c_MaxCopies = 8;
// Whole periods a face's trims may lie away from the surface's domain; beyond it the knots would lose
// their precision when shifted, and only a damaged file puts them there.
constexpr double c_MaxShiftPeriods = 1000;

// Repeats the clamped record `copies` times along the direction (0 u, 1 v):
// each copy of the poles follows the previous one, sharing the seam's row,
// with a C0 knot at each seam and its knots shifted by the period. False,
// changing nothing, unless the first and last rows of poles are equal
// (closed, equal weights).
bool RepeatAcrossSeam(NLibSurface& record, int direction, long copies)
{
    const bool alongU = direction == 0;
    const long n = alongU ? record.countU : record.countV;
    const long m = alongU ? record.countV : record.countU;
    const long p = alongU ? record.degreeU : record.degreeV;
    std::vector<double>& knots = alongU ? record.knotsU : record.knotsV;
    // Index of pole i along the direction, row j across it, in a net of `count` poles along it.
    const auto at = [&](long i, long j, long count)
    { return 4 * (alongU ? i + count * j : j + record.countU * i); };
    for (long j = 0; j < m; ++j)
    {
        for (int c = 0; c < 4; ++c)
        {
            const double first = record.points[at(0, j, n) + c];
            const double last = record.points[at(n - 1, j, n) + c];
            if (std::abs(first - last) > 1e-9 * (1 + std::abs(first)))
                return false;
        }
    }
    const double period = knots.back() - knots.front();
    std::vector<double> repeated(knots.begin(), knots.begin() + n);
    for (long copy = 1; copy < copies; ++copy)
    {
        repeated.insert(repeated.end(), size_t(p), knots.back() + double(copy - 1) * period);
        for (long k = p + 1; k < n; ++k)
            repeated.push_back(knots[k] + double(copy) * period);
    }
    repeated.insert(repeated.end(), size_t(p + 1), knots.back() + double(copies - 1) * period);

    const long count = copies * (n - 1) + 1;
    std::vector<double> points(size_t(4 * count * m));
    for (long j = 0; j < m; ++j)
    {
        for (long i = 0; i < count; ++i)
        {
            const long source = i == 0 ? 0 : (i - 1) % (n - 1) + 1;
            std::copy_n(&record.points[at(source, j, n)], 4, &points[at(i, j, count)]);
        }
    }
    knots = std::move(repeated);
    record.points = std::move(points);
    (alongU ? record.countU : record.countV) = count;
    return true;
}
} // namespace

namespace
{
// The extent lies within the surface's natural domain, give or take the slack.
bool InsideDomain(const IwSurface* surface, const IwExtent2d& extent)
{
    const IwExtent2d natural = surface->GetNaturalUVDomain();
    const double slackU = c_Slack * natural.u.GetLength();
    const double slackV = c_Slack * natural.v.GetLength();
    return extent.u.min >= natural.u.min - slackU && extent.u.max <= natural.u.max + slackU &&
           extent.v.min >= natural.v.min - slackV && extent.v.max <= natural.v.max + slackV;
}
} // namespace

std::unique_ptr<IwBSplineSurface> ExtendAcrossSeam(const IwBSplineSurface* surface, const IwExtent2d& extent)
{
    // Most faces lie within the domain: no copy of the surface is needed to see that.
    if (InsideDomain(surface, extent))
        return nullptr;
    NLibScope scope;
    const NLibSurface* clamped = my_create_clamped_nlib_surface(surface, scope.Workspace());
    if (clamped == nullptr)
        return nullptr;
    NLibSurface record = *clamped;
    bool repeated = false;
    for (int direction = 0; direction < 2; ++direction)
    {
        std::vector<double>& knots = direction == 0 ? record.knotsU : record.knotsV;
        const IwExtent1d& wanted = direction == 0 ? extent.u : extent.v;
        const double period = knots.back() - knots.front();
        // Whole periods from the domain's start to the first copy, and copies to the last trim. A damaged
        // surface or face (no period, or a trim absurdly many periods away) is no seam to extend across.
        const double shift = std::floor((wanted.min - knots.front()) / period + c_Slack);
        const double span = std::ceil((wanted.max - knots.front()) / period - shift - c_Slack);
        if (!(period > 0) || !std::isfinite(shift) || !std::isfinite(span) ||
            std::abs(shift) > c_MaxShiftPeriods || std::abs(span) > c_MaxCopies)
            return nullptr;
        const long copies = long(span);
        if (shift == 0 && copies <= 1)
            continue;
        if (copies < 1 || copies > c_MaxCopies || !RepeatAcrossSeam(record, direction, copies))
            return nullptr;
        for (double& knot : knots)
            knot += shift * period;
        repeated = true;
    }
    if (!repeated)
        return nullptr;
    std::unique_ptr<IwBSplineSurface> copy(IwBSplineSurface::CreateFromRecord(*GetIwContext(), record));
    if (!copy)
        return nullptr;
    const IwExtent2d domain = copy->GetNaturalUVDomain();
    const IwExtent2d trim{{std::max(extent.u.min, domain.u.min), std::min(extent.u.max, domain.u.max)},
                          {std::max(extent.v.min, domain.v.min), std::min(extent.v.max, domain.v.max)}};
    if (copy->TrimWithDomain(trim) != IW_SUCCESS)
        return nullptr;
    return copy;
}

bool GetFaceMeshDomain(const IwFace* face, IwExtent2d& domain)
{
    if (!face || !face->GetSurface())
        return false;
    IwExtent2d trims;
    const bool trimmed = GetFaceTrimExtent(face, trims);
    GetFaceDomain(face, trimmed ? &trims : nullptr, domain);
    const IwSurface* surface = face->GetSurface();
    if (!surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE) || !trimmed)
        return true;
    if (const std::unique_ptr<IwBSplineSurface> extended =
            ExtendAcrossSeam(static_cast<const IwBSplineSurface*>(surface), trims))
        domain = extended->GetNaturalUVDomain();
    return true;
}
