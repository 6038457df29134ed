/*
 * Turns several section curves into single splines that share one knot structure.
 * CreateAlignedCrossSections first gets its own kernel curves for the segments of each section.
 * With equal segment counts it unifies the j-th segments of all sections as a group and then joins
 * each section; otherwise it joins first and unifies the joined curves. MakeCurvesCompatible does
 * the unifying by approximation, refitting or rebuilding, and swaps its result in only when there
 * is one curve for each input. Curves travel as raw owning pointers, and an emptied result list
 * stands for failure along the way.
 */
#include "objects/CrossSections.h"

#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "objects/ArcLength.h"
#include "objects/Curve.h"
#include "objects/CurveFitServices.h"
#include "objects/CurveJoin.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>

namespace
{
// Clearing the list as well leaves no dangling pointers and lets callers test empty() for failure.
// Null entries are harmless to delete.
void DeleteCurves(std::vector<IwBSplineCurve*>& curves)
{
    for (IwBSplineCurve* curve : curves)
        delete curve;
    curves.clear();
}

std::vector<double> DistinctKnots(const IwBSplineCurve* curve)
{
    std::vector<double> knots;
    GetKnots(curve, knots);
    // std::unique drops only neighbouring repeats, which is enough because knot vectors never
    // decrease. The comparison is exact: 0 0 0 0.5 1 1 1 becomes 0 0.5 1.
    knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
    return knots;
}

// The count in mostKnots covers all the curves only when the answer is true; the loop stops at the
// first curve that is not simple.
bool AllSimple(const std::vector<IwBSplineCurve*>& curves, size_t& mostKnots)
{
    mostKnots = 0;
    for (const IwBSplineCurve* curve : curves)
    {
        if (!HasSimpleKnotStructure(curve, 0))
            return false;
        mostKnots = std::max(mostKnots, DistinctKnots(curve).size());
    }
    return true;
}

bool Refit(const std::vector<IwBSplineCurve*>& curves, double tolerance, std::vector<IwBSplineCurve*>& result)
{
    auto refit = GetCurveFitServices().refitCurves;
    // A service that is not installed counts as a failed refit.
    return refit && refit(curves, tolerance, 10 * tolerance, result);
}

// Through the same number of points at one common parameterization, so that the rebuilt sections share
// their knots exactly: each rebuilt at its own chord lengths differs from the next by rounding at least.
void Rebuild(const std::vector<IwBSplineCurve*>& curves, int pointCount, std::vector<IwBSplineCurve*>& result)
{
    // Fewer than five points, negative counts included, become 4 before the conversion to
    // unsigned: -1 and 3 give 4, while 6 stays 6.
    const uint32_t n = pointCount < 5 ? 4 : uint32_t(pointCount);
    std::vector<bool> closed;
    for (const IwBSplineCurve* curve : curves)
        closed.push_back(curve->IsPeriodic());
    for (IwBSplineCurve* rebuilt :
         RebuildTogetherByInterpolation(std::vector<const IwBSplineCurve*>(curves.begin(), curves.end()), n, closed))
    {
        // A curve that is missing or cannot be put on [0, 1] is left out, so the result comes out
        // shorter than the input and MakeCurvesCompatible rejects it.
        if (rebuilt && rebuilt->EditParameterization({0, 1}) == IW_SUCCESS)
            result.push_back(rebuilt);
        else
            delete rebuilt;
    }
}

// Copies made compatible by approximation; empty when that fails.
std::vector<IwBSplineCurve*> Approximated(const std::vector<IwBSplineCurve*>& curves, double tolerance)
{
    std::vector<IwBSplineCurve*> copies;
    CopyCurves(curves, copies);
    // The service works in place on the copies, so the input curves survive a failure and can
    // still be refitted.
    if (!GetCurveFitServices().makeCurvesCompatibleByApproximation(copies, tolerance, 1))
        DeleteCurves(copies);
    return copies;
}
} // namespace

MakeCompatible_Type ParseMakeCompatibleType(const QString& text)
{
    if (text.compare(QStringLiteral("Exact"), Qt::CaseInsensitive) == 0)
        return MakeCompatible_Exact;
    if (text.compare(QStringLiteral("Refit"), Qt::CaseInsensitive) == 0)
        return MakeCompatible_Refit;
    if (text.compare(QStringLiteral("NumPoints"), Qt::CaseInsensitive) == 0)
        return MakeCompatible_NumPoints;
    return MakeCompatible_Auto;
}

bool MakeCurvesCompatible(std::vector<IwBSplineCurve*>& curves, double tolerance, MakeCompatible_Type type,
                          int pointCount)
{
    // Nothing needs matching here, so a lone curve stays as it is even when a point count was
    // asked for.
    if (curves.size() < 2)
        return true;
    std::vector<IwBSplineCurve*> result;
    bool refit = type == MakeCompatible_Refit;
    if (type == MakeCompatible_Auto)
    {
        size_t mostKnots = 0;
        if (AllSimple(curves, mostKnots))
            result = Approximated(curves, tolerance);
        // Matching may pile up the knots of all sections. If the richest input has 4 distinct
        // knots, a result with more than 12 is dropped in favour of a refit. The first curve
        // speaks for all, since they share their knots by now.
        if (!result.empty() && !HasSimpleKnotStructure(result.front(), 3 * mostKnots))
            DeleteCurves(result);
        refit = result.empty();
    }
    else if (type == MakeCompatible_NumPoints)
    {
        Rebuild(curves, pointCount, result);
    }
    else if (type == MakeCompatible_Exact)
    {
        result = Approximated(curves, tolerance);
        refit = result.empty();
    }
    // A refit that fails may already have added some curves, so they are freed here.
    if (refit && !Refit(curves, tolerance, result))
        DeleteCurves(result);
    if (result.empty() || result.size() != curves.size())
    {
        DeleteCurves(result);
        return false;
    }
    // The old curves go only once a full replacement exists. Pointers to them held elsewhere
    // dangle from here on.
    DeleteCurves(curves);
    curves = std::move(result);
    return true;
}

void CopyCurves(const std::vector<IwBSplineCurve*>& source, std::vector<IwBSplineCurve*>& destination)
{
    // The two lists must be different ones, because the destination is emptied before the source
    // is read.
    DeleteCurves(destination);
    for (const IwBSplineCurve* curve : source)
        destination.push_back(NewIwBSplineCurve(curve));
}

bool HasSimpleKnotStructure(const IwBSplineCurve* curve, size_t maxKnots)
{
    if (!curve)
        return false;
    const std::vector<double> knots = DistinctKnots(curve);
    if ((maxKnots != 0 && knots.size() > maxKnots) || HasInteriorFullyMultipleKnots(curve))
        return false;
    if (knots.size() < 2)
        return true;
    const IwExtent1d interval = curve->GetNaturalInterval();
    // On an interval from 0 to 10 the smallest allowed gap is 0.01, so distinct knots at 5 and
    // 5.005 fail.
    const double gap = (interval.max - interval.min) * 0.001;
    for (size_t i = 1; i < knots.size(); ++i)
        if (knots[i] - knots[i - 1] < gap)
            return false;
    return true;
}

bool CreateAlignedCrossSections(const std::vector<const Curve*>& sections,
                                const std::vector<CurveOrientationData>& records, double tolerance,
                                MakeCompatible_Type type, int pointCount, std::vector<IwBSplineCurve*>& curves,
                                std::vector<double>& params)
{
    std::vector<std::vector<IwBSplineCurve*>> lists(sections.size());
    for (size_t i = 0; i < sections.size(); ++i)
    {
        // Orientation records count only when there is one for each section; otherwise the
        // segments are copied in their own order and direction.
        if (records.size() == sections.size())
            CreateOrientedSegments(sections[i], records[i], lists[i]);
        else
            for (size_t s = 0; s < sections[i]->GetSegmentCount(); ++s)
                lists[i].push_back(CopyIwBSplineCurve(sections[i]->GetSegment(s)->GetCurve()));
    }

    const size_t m = lists.empty() ? 0 : lists.front().size();
    // Sections of 3, 3 and 3 segments are matched piece by piece; 3, 2 and 3 are not, nor are
    // sections of one segment each.
    const bool segmentWise =
        m >= 2 && std::all_of(lists.begin(), lists.end(), [m](const auto& list) { return list.size() == m; });
    // The flag stands to the right of && below, so the remaining groups are still processed after
    // one has failed.
    bool compatible = true;
    if (segmentWise)
    {
        for (size_t j = 0; j < m; ++j)
        {
            std::vector<IwBSplineCurve*> group;
            for (const auto& list : lists)
                group.push_back(list[j]);
            // A group that cannot be made compatible keeps its curves; the whole answer is then false.
            compatible = MakeCurvesCompatible(group, tolerance, type, pointCount) && compatible;
            for (size_t i = 0; i < lists.size(); ++i)
            {
                // The group is written back because a successful call has deleted the curves the
                // list pointed to. Segment j then spans [j, j + 1] in every section, which puts
                // the joints at the same parameters.
                lists[i][j] = group[i];
                group[i]->EditParameterization({double(j), double(j + 1)});
            }
        }
    }

    bool joined = true;
    for (size_t i = 0; i < lists.size(); ++i)
    {
        auto& list = lists[i];
        if (sections[i]->IsClosed() && list.size() >= 2)
            for (IwBSplineCurve* curve : list)
                if (curve && curve->IsRational())
                    NLibSetEndWeightsEqual(curve, 1);
        IwBSplineCurve* curve = nullptr;
        if (!list.empty() && std::find(list.begin(), list.end(), nullptr) == list.end())
            curve = JoinCurves(std::vector<const IwBSplineCurve*>(list.begin(), list.end()),
                               GetRelativeTolerance(sections[i]));
        // A null is stored for a section that could not be joined, so that curves stays parallel
        // to sections.
        curves.push_back(curve);
        joined = joined && curve;
        DeleteCurves(list);
    }
    if (!joined)
        return false;

    if (segmentWise)
    {
        for (size_t j = 1; j < m; ++j)
            params.push_back(double(j));
        // One rational curve is enough to convert them all, so that the sections share one form.
        // No entry is null at this point.
        if (std::any_of(curves.begin(), curves.end(), [](const IwBSplineCurve* c) { return c->IsRational(); }))
            for (IwBSplineCurve* curve : curves)
                ConvertToRational(curve);
        return compatible;
    }
    return MakeCurvesCompatible(curves, tolerance, type, pointCount);
}
