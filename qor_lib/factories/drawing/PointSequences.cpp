/*
 * Turns a factory's inputs into interpolated curves that break at corners. GetPointsAndCorners
 * reads the picks; Interpolate then has GetPointSequences cut them into smooth runs and fits a
 * spline to each. Neighbouring runs share their corner point, so the curves meet there.
 */
#include "factories/drawing/PointSequences.h"

#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelResults.h"
#include "objects/CurveInterpolation.h"

void GetPointsAndCorners(const GeometryFactoryBase& factory, std::vector<PointAndCorner>& points)
{
    const size_t count = factory.GetNumInputs();
    for (size_t i = 0; i < count; ++i)
    {
        PointAndCorner entry;
        if (!GetFinitePointInput(factory, i, entry.point))
            break;
        // A corner flag is an optional input right after its point: point, true, point, point
        // reads as three points, the first a corner.
        if (i + 1 < count && factory.GetBoolInput(i + 1, entry.corner))
            ++i;
        // A repeated point is dropped along with its flag.
        if (!points.empty() && (entry.point - points.back().point).LengthSq() < 1e-24)
            continue;
        points.push_back(entry);
    }
}

bool GetPointSequences(const std::vector<PointAndCorner>& points, std::vector<PointSequence>& sequences,
                       bool& closed)
{
    closed = false;
    const size_t n = points.size();
    if (n < 2)
        return false;
    sequences.clear();
    const bool pointsClosed = n >= 4 && (points.back().point - points.front().point).LengthSq() < 1e-24;
    const bool seamBreaks = !pointsClosed || points.front().corner || points.back().corner;

    auto run = [&points](size_t from, size_t to)
    {
        PointSequence sequence;
        for (size_t i = from; i <= to; ++i)
            sequence.push_back(points[i].point);
        return sequence;
    };

    size_t firstCorner = 0, previousCorner = 0;
    bool anyCorner = false;
    for (size_t i = 1; i + 1 < n; ++i)
    {
        if (!points[i].corner)
            continue;
        // With a smooth seam, the run up to the first corner is held back here and joined to the
        // last run below.
        if (anyCorner || seamBreaks)
            sequences.push_back(run(previousCorner, i));
        if (!anyCorner)
            firstCorner = i;
        anyCorner = true;
        previousCorner = i;
    }

    if (!anyCorner)
    {
        sequences.push_back(run(0, n - 1));
        closed = pointsClosed && !seamBreaks;
        return true;
    }
    // Seven points that close smoothly, with corners at 2 and 4, give the runs 2-3-4 and
    // 4-5-6-1-2.
    PointSequence last = run(previousCorner, n - 1);
    if (!seamBreaks)
    {
        // The seam lies inside the smooth run from the last corner round to the first; point 0 repeats
        // the last point.
        for (size_t i = 1; i <= firstCorner; ++i)
            last.push_back(points[i].point);
    }
    sequences.push_back(std::move(last));
    return true;
}

void Interpolate(const std::vector<PointAndCorner>& points, std::vector<IwBSplineCurve*>& curves)
{
    std::vector<PointSequence> sequences;
    bool closed = false;
    if (!GetPointSequences(points, sequences, closed))
        return;
    for (const PointSequence& sequence : sequences)
    {
        // An open run of two points becomes a straight line.
        const long degree = closed || sequence.size() > 2 ? 3 : 1;
        // A null result is skipped, so there may be fewer curves than runs; the caller takes over
        // the pointers.
        if (IwBSplineCurve* curve = KeepFiniteCurve(
                CreateInterpolatedSpline(sequence.data(), sequence.size(), degree, closed, IW_CP_CENTRIPETAL)))
            curves.push_back(curve);
    }
}
