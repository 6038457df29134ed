#include "kernel/LoftSurface.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/ClosedExtension.h"
#include "kernel/KernelContext.h"
#include "kernel/NLibRecords.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Whether two compatible section records are the same curve.
bool SameSection(const NLibCurve& a, const NLibCurve& b)
{
    if (a.points.size() != b.points.size())
        return false;
    double size = 0, gap = 0;
    for (std::size_t i = 0; i < a.points.size(); ++i)
    {
        size = std::max(size, std::abs(a.points[i]));
        gap = std::max(gap, std::abs(a.points[i] - b.points[i]));
    }
    return gap <= 1e-10 * std::max(1.0, size);
}

// Loft parameters from the sections' control nets: every control-point index
// gives a centripetal parametrization across the sections, and these are averaged.
bool NetParameters(const std::vector<const NLibCurve*>& sections, std::vector<double>& parameters)
{
    const long along = sections.front()->controlCount;
    std::vector<double> grid;
    for (const NLibCurve* s : sections)
        for (long k = 0; k < along; ++k)
        {
            const double w = s->points[4 * k + 3];
            grid.insert(grid.end(), {s->points[4 * k] / w, s->points[4 * k + 1] / w, s->points[4 * k + 2] / w});
        }
    std::vector<double> u;
    return N_fitspa(grid.data(), along, static_cast<long>(sections.size()), 2, u, parameters) == 0;
}

// The end of the range across the sections, snapped to a knot within 1e-6 of its length.
IwExtent1d SnappedRange(const std::vector<double>& knots, double t0, double t1)
{
    const double epsilon = 1e-6 * (t1 - t0);
    IwExtent1d range{t0, t1};
    for (double knot : knots)
    {
        if (std::abs(knot - t0) <= epsilon)
            range.min = knot;
        if (std::abs(knot - t1) <= epsilon)
            range.max = knot;
    }
    return range;
}
}

IwBSplineSurface* NLibLoftSurface(const std::vector<IwBSplineCurve*>& sections, long degree, bool closed,
                                  IwSurfParamType direction, const std::vector<double>* parameters)
{
    if (degree <= 0 || sections.size() < 2 || (parameters && parameters->size() != sections.size()) ||
        std::any_of(sections.begin(), sections.end(), [](auto* s) { return !s || s->IsEmpty(); }))
        return nullptr;
    NLibScope scope;
    std::vector<const NLibCurve*> records;
    for (IwBSplineCurve* section : sections)
    {
        const NLibCurve* record = my_create_nlib_curve(section, scope.Workspace());
        // Sections must share one structure: the loft interpolates their control points index by index.
        if (!record || (!records.empty() && (record->degree != records.front()->degree ||
                                             record->knots != records.front()->knots)))
            return nullptr;
        records.push_back(record);
    }
    std::vector<double> t = parameters ? *parameters : std::vector<double>();

    if (closed && !SameSection(*records.front(), *records.back()))
    {
        if (parameters)
            return nullptr;
        records.push_back(records.front());
    }
    const bool extend = closed && records.size() > 2 && degree != 1;
    const std::size_t given = records.size();
    const std::size_t extra = extend ? static_cast<std::size_t>(degree) + 2 : 0;
    if (extend)
    {
        records = ExtendClosed(records, extra);
        if (!t.empty())
            t = ExtendClosedParameters(t, extra);
    }
    degree = std::min(degree, static_cast<long>(records.size()) - 1);
    if (t.empty() && !NetParameters(records, t))
        return nullptr;

    std::vector<double> knots;
    NLibSurface* record = nullptr;
    if (N_fitkni(t, degree, knots) != 0 ||
        N_ascgsu(scope.Workspace(), records, t, knots, degree, direction == IW_SP_U ? 1 : 2, record) != 0 || !record)
        return nullptr;
    std::unique_ptr<IwBSplineSurface> surface(IwBSplineSurface::CreateFromRecord(*GetIwContext(), *record));
    if (!surface || !extend)
        return surface.release();

    IwExtent2d domain = surface->GetNaturalUVDomain();
    const IwExtent1d across = SnappedRange(knots, t[extra], t[extra + given - 1]);
    (direction == IW_SP_U ? domain.u : domain.v) = across;
    const int code = direction == IW_SP_U ? 0 : 1;
    if (surface->TrimWithDomain(domain) != IW_SUCCESS || !UnclampSurface(surface.get(), code) ||
        !MakePeriodic(surface.get(), code) || !ClampSurface(surface.get()))
        return nullptr;
    return surface.release();
}
