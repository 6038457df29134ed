// Line segments rewritten: runs of collinear lines merged into one, and lines given their plain
// two-point form.

#include "objects/Curve.h"
#include "kernel/KernelConstruction.h"
#include "kernel/OwnedCurves.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/LineAlgorithms.h"

Curve* Curve::MergeLines() const
{
    const size_t n = m_Segments.size();
    std::vector<bool> taken(n, false);
    auto lineOf = [this](size_t i) {
        return BaseLine3D<double>{m_Segments[i]->GetStartPoint(), m_Segments[i]->GetEndPoint()};
    };
    OwnedCurves parts;
    auto emit = [&parts](IwBSplineCurve* curve) {
        parts.curves.push_back(curve);
        return curve != nullptr;
    };

    // A closed curve whose seam lies inside a run of collinear lines starts at the start of that run.
    if (m_Closed && n >= 2 && m_Segments.front()->IsLine() && m_Segments.back()->IsLine() &&
        AreLineSegmentsMergeable(lineOf(n - 1), lineOf(0)))
    {
        taken[0] = taken[n - 1] = true;
        BaseLine3D<double> merged{lineOf(n - 1).start, lineOf(0).end};
        for (size_t i = n - 2; i > 0 && !taken[i] && m_Segments[i]->IsLine() &&
                               AreLineSegmentsMergeable(lineOf(i), merged);
             --i)
        {
            taken[i] = true;
            merged.start = lineOf(i).start;
        }
        for (size_t i = 1; i < n && !taken[i] && m_Segments[i]->IsLine() && AreLineSegmentsMergeable(merged, lineOf(i));
             ++i)
        {
            taken[i] = true;
            merged.end = lineOf(i).end;
        }
        if (!emit(NewLine(merged.start, merged.end, 3)))
            return nullptr;
    }

    for (size_t i = 0; i < n; ++i)
    {
        if (taken[i])
            continue;
        if (!m_Segments[i]->IsLine())
        {
            if (!emit(CopyIwBSplineCurve(m_Segments[i]->GetCurve())))
                return nullptr;
            continue;
        }
        BaseLine3D<double> run = lineOf(i);
        while (i + 1 < n && !taken[i + 1] && m_Segments[i + 1]->IsLine() &&
               AreLineSegmentsMergeable(run, lineOf(i + 1)))
            run.end = lineOf(++i).end;
        if (!emit(NewLine(run.start, run.end, 3)))
            return nullptr;
    }
    return CreateCurve(parts.curves, this);
}

Curve* Curve::SimplifyLines() const
{
    OwnedCurves parts;
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        const IwBSplineCurve* own = segment->GetCurve();
        const bool plain = own->GetDegree() == 1 && own->GetControlPointCount() == 2;
        IwBSplineCurve* part = nullptr;
        if (!segment->IsLine() || plain)
            part = NewIwBSplineCurve(own);
        else
        {
            part = NewLine(segment->GetStartPoint(), segment->GetEndPoint(), 3);
            if (part && part->EditParameterization(segment->GetDomain()) != IW_SUCCESS)
            {
                delete part;
                part = nullptr;
            }
        }
        if (!part)
            return nullptr;
        parts.curves.push_back(part);
    }
    return CreateCurve(parts.curves, this);
}
