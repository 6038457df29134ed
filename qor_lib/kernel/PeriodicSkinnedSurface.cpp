#include "kernel/PeriodicSkinnedSurface.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/CompatibleCurves.h"
#include "kernel/CurveDistance.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "kernel/LoftSurface.h"
#include "kernel/NLibRecords.h"
#include "kernel/OwnedCurves.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using Curve = std::unique_ptr<IwBSplineCurve>;

Curve CopyOf(const IwBSplineCurve& curve)
{
    return Curve(static_cast<IwBSplineCurve*>(curve.Copy(*GetIwContext())));
}

// The iso-curve of constant v at the lowest (or highest) v: the first (or last) control row.
Curve EdgeRow(const IwBSplineSurface& surface, bool last)
{
    NLibScope scope;
    const NLibSurface* s = my_create_clamped_nlib_surface(&surface, scope.Workspace());
    if (!s)
        return nullptr;
    NLibCurve row;
    row.controlCount = s->countU;
    row.degree = s->degreeU;
    row.knots = s->knotsU;
    row.rational = s->rational;
    const long j = last ? s->countV - 1 : 0;
    row.points.assign(s->points.begin() + 4 * s->countU * j, s->points.begin() + 4 * s->countU * (j + 1));
    return Curve(NewIwBSplineCurve(3, row));
}

// Replaces the loft's first row by the first boundary and its last row by the
// last one (either may be missing), after both have been given the loft's u
// structure: the two-row surface between the boundaries and the loft get common
// u knots.
bool FollowBoundaries(IwBSplineSurface& loft, const IwBSplineCurve* first, const IwBSplineCurve* last)
{
    const Curve a = CopyOf(first ? *first : *last), b = CopyOf(last ? *last : *first);
    const IwExtent1d across = loft.GetNaturalUVDomain().u;
    std::vector<IwBSplineCurve*> pair{a.get(), b.get()};
    if (a->EditParameterization(across) != IW_SUCCESS || !MakeCurvesCompatibleByApproximation(pair, 0, 0))
        return false;

    NLibScope scope;
    NLibSurface* s = my_create_clamped_nlib_surface(&loft, scope.Workspace());
    NLibCurve* ra = my_create_nlib_curve(a.get(), scope.Workspace());
    NLibCurve* rb = my_create_nlib_curve(b.get(), scope.Workspace());
    if (!s || !ra || !rb || N_igsccp(*ra, across.min, across.max) != 0 || N_igsccp(*rb, across.min, across.max) != 0)
        return false;
    NLibSurface* rows = S_getsur(scope.Workspace(), ra->controlCount, 2, ra->degree, 1,
                                 static_cast<long>(ra->knots.size()), 4);
    if (!rows)
        return false;
    rows->knotsU = ra->knots;
    rows->knotsV = {0, 0, 1, 1};
    rows->rational = ra->rational || rb->rational;
    std::copy(ra->points.begin(), ra->points.end(), rows->points.begin());
    std::copy(rb->points.begin(), rb->points.end(), rows->points.begin() + 4 * ra->controlCount);

    std::vector<NLibSurface*> both{s, rows};
    if (N_toosco(scope.Workspace(), both, 1) != 0)
        return false;
    const long rowSize = 4 * s->countU;
    if (first)
        std::copy(rows->points.begin(), rows->points.begin() + rowSize, s->points.begin());
    if (last)
        std::copy(rows->points.begin() + rowSize, rows->points.end(), s->points.end() - rowSize);
    s->rational = s->rational || rows->rational;
    return loft.SetFromGwNurbs(*s) == IW_SUCCESS;
}

bool SwapUV(IwBSplineSurface& surface)
{
    NLibScope scope;
    const NLibSurface* s = my_create_clamped_nlib_surface(&surface, scope.Workspace());
    if (!s)
        return false;
    NLibSurface swapped = *s;
    std::swap(swapped.countU, swapped.countV);
    std::swap(swapped.degreeU, swapped.degreeV);
    std::swap(swapped.knotsU, swapped.knotsV);
    for (long j = 0; j < s->countV; ++j)
        for (long i = 0; i < s->countU; ++i)
            std::copy_n(&s->points[4 * (i + s->countU * j)], 4, &swapped.points[4 * (j + s->countV * i)]);
    return surface.SetFromGwNurbs(swapped) == IW_SUCCESS;
}
}

IwStatus CreatePeriodicSkinnedSurface(IwContext& /*context*/, const IwTArray<IwBSplineCurve*>& sections,
                                      long compatible, long swapUV, const IwBSplineCurve* firstBoundary,
                                      const IwBSplineCurve* lastBoundary, double tolerance, long refuse,
                                      const IwTArray<double>* parameters, const void* /*reserved*/,
                                      IwBSplineSurface*& surface, long degree)
{
    if (refuse)
        return IW_ERR_GENERAL;
    OwnedCurves copies;
    for (const IwBSplineCurve* section : sections)
    {
        if (!section)
            return IW_ERR_GENERAL;
        copies.curves.push_back(static_cast<IwBSplineCurve*>(section->Copy(*GetIwContext())));
    }
    if (!compatible)
        MakeCurvesCompatibleByApproximation(copies.curves, tolerance, 0);
    const std::vector<double> given = parameters ? std::vector<double>(parameters->begin(), parameters->end())
                                                 : std::vector<double>();
    std::unique_ptr<IwBSplineSurface> loft(
        NLibLoftSurface(copies.curves, degree, true, IW_SP_U, parameters ? &given : nullptr));
    if (!loft)
        return IW_ERR_GENERAL;

    if (firstBoundary || lastBoundary)
    {
        const double t = tolerance != 0 ? tolerance : GetRelativeTolerance(loft.get());
        bool correct = false;
        for (const auto& [boundary, last] : {std::pair{firstBoundary, false}, std::pair{lastBoundary, true}})
        {
            if (!boundary)
                continue;
            const Curve edge = EdgeRow(*loft, last);
            double distance = 0;
            // A distance that cannot be measured fails like one far out of tolerance.
            if (!edge || !CurveMaxDistanceBetween(*boundary, boundary->GetNaturalInterval(), *edge,
                                                  edge->GetNaturalInterval(), 100, distance) ||
                distance >= 250 * t)
                return IW_ERR_GENERAL;
            correct |= distance >= 0.5 * t;
        }
        if (correct && !FollowBoundaries(*loft, firstBoundary, lastBoundary))
            return IW_ERR_GENERAL;
    }
    if (swapUV == 1 && !SwapUV(*loft))
        return IW_ERR_GENERAL;
    surface = loft.release();
    return IW_SUCCESS;
}
