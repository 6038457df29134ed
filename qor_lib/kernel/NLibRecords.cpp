#include "kernel/NLibRecords.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwErrors.h"

#include <algorithm>
#include <vector>

NLibCurve* my_create_nlib_curve(const IwBSplineCurve* curve, NLibWorkspace& workspace)
{
    IwTArray<double> knots;
    curve->GetKnots(knots);
    NLibCurve* record = S_getcur(workspace, static_cast<long>(knots.GetSize()) - curve->GetDegree() - 1,
                                 curve->GetDegree(), static_cast<long>(knots.GetSize()));
    if (!record || U_curcop(*curve, *record) != 0)
    {
        iwos_ErrorMessage(IW_ERR_GENERAL, "NLib", 258, "the curve cannot be copied");
        return nullptr;
    }
    return record;
}

NLibSurface* my_create_nlib_surface(const IwBSplineSurface* surface, NLibWorkspace& workspace)
{
    // The counts of the clamped form, which is what is copied: a periodic surface has more
    // control points clamped than periodic.
    long countU = 0, countV = 0;
    surface->GetControlPointCounts(countU, countV);
    const long degreeU = surface->GetDegreeU(), degreeV = surface->GetDegreeV();
    NLibSurface* record =
        S_getsur(workspace, countU, countV, degreeU, degreeV, countU + degreeU + 1, countV + degreeV + 1);
    if (!record || U_surcop(*surface, *record) != 0)
    {
        iwos_ErrorMessage(IW_ERR_GENERAL, "NLib", 274, "the surface cannot be copied");
        return nullptr;
    }
    return record;
}

namespace
{
template <class Operation>
bool OnCurve(IwBSplineCurve* curve, Operation operation)
{
    if (!curve || curve->IsEmpty())
        return false;
    NLibScope scope;
    NLibCurve* record = my_create_nlib_curve(curve, scope.Workspace());
    return record && operation(*record) == 0 && curve->ReplaceFromRecord(*record, curve->GetDim()) == IW_SUCCESS;
}

template <class Operation>
bool OnSurface(IwBSplineSurface* surface, Operation operation)
{
    if (!surface)
        return false;
    NLibScope scope;
    NLibSurface* record = my_create_nlib_surface(surface, scope.Workspace());
    return record && operation(*record) == 0 && surface->SetFromGwNurbs(*record) == IW_SUCCESS;
}

// The interval from knot p to knot k − p − 1.
std::pair<double, double> ClampInterval(const std::vector<double>& knots, long degree)
{
    return {knots[degree], knots[knots.size() - degree - 1]};
}
}

bool UnclampCurve(IwBSplineCurve* curve)
{
    return OnCurve(curve, [](NLibCurve& record) { return N_curunc(record); });
}

bool ClampCurve(IwBSplineCurve* curve)
{
    return OnCurve(curve, [](NLibCurve& record) {
        const auto [start, end] = ClampInterval(record.knots, record.degree);
        return N_igsccp(record, start, end);
    });
}

bool UnclampSurface(IwBSplineSurface* surface, int direction)
{
    if (direction < 0 || direction > 2)
        return false;
    return OnSurface(surface, [direction](NLibSurface& record) { return N_surunc(record, direction + 1); });
}

namespace
{
int ClampRecord(NLibSurface& record)
{
    const auto [u0, u1] = ClampInterval(record.knotsU, record.degreeU);
    const auto [v0, v1] = ClampInterval(record.knotsV, record.degreeV);
    return N_igsscp(record, u0, u1, v0, v1);
}
}

bool ClampSurface(IwBSplineSurface* surface)
{
    return OnSurface(surface, ClampRecord);
}

NLibSurface* my_create_clamped_nlib_surface(const IwBSplineSurface* surface, NLibWorkspace& workspace)
{
    NLibSurface* record = my_create_nlib_surface(surface, workspace);
    return record && ClampRecord(*record) == 0 ? record : nullptr;
}

bool NLibSetEndWeightsEqual(IwBSplineCurve* curve, double weight)
{
    if (!curve)
        return false;
    const IwExtent1d interval = curve->GetNaturalInterval();
    return OnCurve(curve,
                   [&](NLibCurve& record) { return N_gprcew(record, interval.min, interval.max, weight); });
}

bool NLibSetEndWeights(IwBSplineCurve* curve, double startWeight, double endWeight)
{
    if (!curve)
        return false;
    const IwExtent1d interval = curve->GetNaturalInterval();
    return OnCurve(curve, [&](NLibCurve& record) {
        return N_gprsew(record, interval.min, interval.max, startWeight, endWeight);
    });
}

namespace
{
// Makes one line of control points periodic (degree p, last index n): the first
// p points copied over the last ones (the reverse with lastWins), the end knots
// spaced like the knots at the other end. With fewer spans than the degree the
// copies overlap; copying in order from the winning end then repeats the points
// with the period of the spans, which is still a periodic curve.
template <class PointAt>
void MakeLinePeriodic(std::vector<double>& U, long p, long n, bool lastWins, PointAt pointAt)
{
    const long spans = n - p + 1;
    for (long k = 0; k < p; ++k)
    {
        if (lastWins)
            std::copy(pointAt(p - 1 - k + spans), pointAt(p - 1 - k + spans) + 4, pointAt(p - 1 - k));
        else
            std::copy(pointAt(k), pointAt(k) + 4, pointAt(k + spans));
    }
    for (long i = 0; i < p; ++i)
    {
        U[p - 1 - i] = U[p - i] - (U[n + 1 - i] - U[n - i]);
        U[n + 2 + i] = U[n + 1 + i] + (U[p + 1 + i] - U[p + i]);
    }
}
} // namespace

bool MakePeriodic(IwBSplineCurve* curve, bool lastWins)
{
    return OnCurve(curve,
                   [lastWins](NLibCurve& record)
                   {
                       MakeLinePeriodic(record.knots, record.degree, record.controlCount - 1, lastWins,
                                        [&](long k) { return &record.points[4 * k]; });
                       return 0;
                   });
}

bool MakePeriodic(IwBSplineSurface* surface, int direction)
{
    if (direction < 0 || direction > 2)
        return false;
    return OnSurface(
        surface,
        [direction](NLibSurface& record)
        {
            const long nu = record.countU, nv = record.countV;
            // Every line edits the same knot vector in the same way; the last result is kept.
            if (direction != 1)
            {
                std::vector<double> knots;
                for (long j = 0; j < nv; ++j)
                {
                    knots = record.knotsU;
                    MakeLinePeriodic(knots, record.degreeU, nu - 1, false,
                                     [&](long i) { return &record.points[4 * (i + nu * j)]; });
                }
                record.knotsU = knots;
            }
            if (direction != 0)
            {
                std::vector<double> knots;
                for (long i = 0; i < nu; ++i)
                {
                    knots = record.knotsV;
                    MakeLinePeriodic(knots, record.degreeV, nv - 1, false,
                                     [&](long j) { return &record.points[4 * (i + nu * j)]; });
                }
                record.knotsV = knots;
            }
            return 0;
        });
}
