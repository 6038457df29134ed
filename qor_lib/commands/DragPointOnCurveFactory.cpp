#include "commands/DragPointOnCurveFactory.h"

#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "kernel/NLibShaping.h"
#include "objects/Curve.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/NLib.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_Point, L"Offset pt"}};

using CurvePtr = std::unique_ptr<IwBSplineCurve>;

// A new curve whose segments take their control points, in order, from the joined list (neighbouring
// segments share their end point).
Curve* UpdateControlPoints(const Curve& curve, const std::vector<BasePoint3D<double>>& joined)
{
    std::vector<IwBSplineCurve*> segments;
    size_t offset = 0;
    bool ok = true;
    for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
    {
        IwBSplineCurve* copy = NewIwBSplineCurve(curve.GetSegment(i)->GetCurve());
        std::vector<BasePoint3D<double>> points;
        GetControlPoints(copy, points);
        ok = ok && offset + points.size() <= joined.size();
        if (ok)
            ok = SetControlPoints(copy, joined.data() + offset, points.size());
        offset += points.empty() ? 0 : points.size() - 1;
        segments.push_back(copy);
    }
    if (!ok)
    {
        for (IwBSplineCurve* segment : segments)
            delete segment;
        return nullptr;
    }
    return CreateCurve(segments, &curve);
}

IwBSplineCurve* BuildCurve(long degree, bool rational, const std::vector<double>& knots,
                           const std::vector<BasePoint4D<double>>& points)
{
    NLibCurve record;
    record.controlCount = static_cast<long>(points.size());
    record.degree = degree;
    record.knots = knots;
    record.rational = rational;
    for (const BasePoint4D<double>& point : points)
        record.points.insert(record.points.end(), {point.x, point.y, point.z, point.w});
    return NewIwBSplineCurve(3, record);
}
} // namespace

DragPointOnCurveFactory::DragPointOnCurveFactory(const DragPointOnCurveRequest& request)
    : m_GrabbedCurve(request.curve), m_EditableCurve(request.editable), m_Segment(request.segment),
      m_Parameter(request.parameter), m_SavedSelection(request.selection)
{
    Initialize(nullptr);
}

void DragPointOnCurveFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    if (table)
        *table = c_Inputs;
    if (count)
        *count = std::size(c_Inputs);
}

void DragPointOnCurveFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    BasePoint3D<double> target;
    if (!m_Segment || !m_Segment->GetCurve() || !m_EditableCurve || !GetPointInput(0, target))
        return;
    CRefPtr<Curve> moved(m_EditableCurve->IsPeriodic()
                             ? MovePointOnPeriodicCurve(*m_Segment, m_Parameter, target, m_GrabbedCurve)
                             : MovePointOnOpenOrClosedCurve(*m_EditableCurve, *m_Segment, m_Parameter, target));
    if (!moved)
        return;
    removed.emplace_back(m_GrabbedCurve.Get());
    moved->CopySelectionFrom(m_SavedSelection);
    created.emplace_back(moved.Get());
    RelateObjects(m_GrabbedCurve.Get(), moved.Get(), Relation_Replaces);
}

Curve* MovePointOnOpenOrClosedCurve(const Curve& curve, const CurveSegment& segment, double t,
                                    const BasePoint3D<double>& target)
{
    CurvePtr copy(NewIwBSplineCurve(segment.GetCurve()));
    if (!copy || !MovePointOnCurve(copy.get(), t, target, nullptr))
        return nullptr;
    std::vector<BasePoint3D<double>> moved;
    GetControlPoints(copy.get(), moved);

    std::vector<BasePoint3D<double>> joined = curve.GetControlPoints();
    size_t offset = 0;
    for (size_t i = 0; i < curve.GetSegmentCount() && curve.GetSegment(i) != &segment; ++i)
    {
        std::vector<BasePoint3D<double>> points;
        GetControlPoints(curve.GetSegment(i)->GetCurve(), points);
        offset += points.empty() ? 0 : points.size() - 1;
    }
    if (moved.empty() || offset + moved.size() > joined.size())
        return nullptr;
    std::copy(moved.begin(), moved.end(), joined.begin() + static_cast<std::ptrdiff_t>(offset));

    if (curve.IsClosed())
    {
        const IwExtent1d domain = curve.GetDomain();
        if (t < domain.min + (domain.max - domain.min) * 0.5)
            joined.back() = joined.front();
        else
            joined.front() = joined.back();
    }
    return UpdateControlPoints(curve, joined);
}

Curve* MovePointOnPeriodicCurve(const CurveSegment& segment, double t, const BasePoint3D<double>& target,
                                const Curve* propertiesFrom)
{
    CurvePtr spline(NewIwBSplineCurve(segment.GetCurve()));
    if (!spline || !UnclampCurve(spline.get()))
        return nullptr;
    const long p = spline->GetDegree();
    std::vector<BasePoint4D<double>> q;
    GetControlPoints(spline.get(), q);
    std::vector<double> knots;
    GetKnots(spline.get(), knots);
    const long n = static_cast<long>(q.size());
    const long w = 2 * p + 2;
    if (p < 1 || n <= p || static_cast<long>(knots.size()) != n + p + 1)
        return nullptr;

    // One wrap more at the end, then at the start.
    std::vector<BasePoint4D<double>> x = q;
    for (long j = 1; j <= w; ++j)
    {
        x.push_back(x[p + j - 1]);
        knots.push_back(knots.back() + (knots[2 * p + j - 2] - knots[2 * p + j - 3]));
    }
    const long c = (n + p + 1) - 2 * p;
    for (long k = 0; k < w; ++k)
    {
        x.insert(x.begin(), x[n - p - 1]);
        knots.insert(knots.begin(), knots.front() - (knots[c + 1] - knots[c]));
    }
    CurvePtr extended(BuildCurve(p, spline->IsRational(), knots, x));
    if (!extended || !ClampCurve(extended.get()))
        return nullptr;
    std::vector<BasePoint4D<double>> reference;
    GetControlPoints(extended.get(), reference);

    // With at most p distinct control points, each is moved through one copy only: those before the span of t.
    std::vector<bool> mask;
    if (n - p < p + 1)
    {
        std::vector<double> extendedKnots;
        GetKnots(extended.get(), extendedKnots);
        const long last = static_cast<long>(reference.size()) - 1;
        const long span = std::clamp<long>(
            static_cast<long>(std::upper_bound(extendedKnots.begin(), extendedKnots.end(), t) -
                              extendedKnots.begin()) - 1,
            p, last);
        mask.assign(reference.size(), false);
        for (long i = span - (n - p); i <= span - 1; ++i)
            if (i >= 0 && i <= last)
                mask[i] = true;
    }
    if (!MovePointOnCurve(extended.get(), t, target, mask.empty() ? nullptr : &mask))
        return nullptr;
    std::vector<BasePoint4D<double>> moved;
    GetControlPoints(extended.get(), moved);
    if (moved.size() != reference.size())
        return nullptr;

    for (long j = 0; j < static_cast<long>(moved.size()); ++j)
    {
        if (moved[j] == reference[j])
            continue;
        long h = j - w;
        if (h < 0)
            h += n - p;
        else if (h >= n)
            h -= n - p;
        if (h < 0 || h >= n)
            continue;
        q[h] = moved[j];
        if (h < p)
            q[h + n - p] = moved[j];
        if (h >= n - p)
            q[h - (n - p)] = moved[j];
    }
    if (!SetControlPoints(spline.get(), q) || !ClampCurve(spline.get()))
        return nullptr;
    return CreateCurve(spline.release(), propertiesFrom);
}
