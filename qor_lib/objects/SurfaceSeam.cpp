#include "objects/SurfaceSeam.h"

#include "kernel/KernelContext.h"
#include "objects/CurveNurbs.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/NLib.h"

#include <algorithm>
#include <cmath>

namespace
{
// One row of the net along the direction, as a curve.
CurveNurbs Row(const NLibSurface& s, int direction, long other)
{
    CurveNurbs row;
    row.degree = direction == 0 ? s.degreeU : s.degreeV;
    row.rational = true;
    row.knots = direction == 0 ? s.knotsU : s.knotsV;
    const long count = direction == 0 ? s.countU : s.countV;
    for (long i = 0; i < count; ++i)
    {
        const long index = direction == 0 ? i + s.countU * other : other + s.countU * i;
        const double* p = &s.points[size_t(4 * index)];
        row.points.push_back({p[0], p[1], p[2], p[3]});
    }
    return row;
}

bool SameHomogeneous(const BasePoint4D<double>& a, const BasePoint4D<double>& b, double tolerance)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance && std::abs(a.w - b.w) <= tolerance;
}

// The closed row started at t: t inserted to full multiplicity, the part after t followed by the part
// before it, shifted by the period.  False when the row does not close.
bool RotateRow(CurveNurbs& row, double t, double tolerance)
{
    const long p = row.degree;
    if (!SameHomogeneous(row.points.front(), row.points.back(), tolerance))
        return false;
    while (std::count(row.knots.begin(), row.knots.end(), t) < p)
        if (!InsertCurveKnot(row, t))
            return false;
    const size_t r = size_t(std::find(row.knots.begin(), row.knots.end(), t) - row.knots.begin());
    const size_t n = row.points.size();
    const double a = row.knots[size_t(p)], b = row.knots[n];
    std::vector<BasePoint4D<double>> points(row.points.begin() + long(r) - 1, row.points.end());
    points.insert(points.end(), row.points.begin() + 1, row.points.begin() + long(r));
    std::vector<double> knots(size_t(p + 1), t);
    knots.insert(knots.end(), row.knots.begin() + long(r) + p, row.knots.begin() + long(n));
    knots.insert(knots.end(), size_t(p), b);
    for (size_t i = size_t(p) + 1; i < r; ++i)
        knots.push_back(row.knots[i] + (b - a));
    knots.insert(knots.end(), size_t(p + 1), t + (b - a));
    row.points = std::move(points);
    row.knots = std::move(knots);
    return true;
}
} // namespace

IwSurface* ChangeSurfaceSeam(const IwSurface* surface, int direction, double parameter)
{
    if (!surface || (direction != 0 && direction != 1))
        return nullptr;
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    const IwExtent1d range = direction == 0 ? domain.u : domain.v;
    if (std::abs(parameter - range.min) <= 1e-12 || std::abs(parameter - range.max) <= 1e-12)
        return surface->Copy(*GetIwContext());
    const auto* spline = dynamic_cast<const IwBSplineSurface*>(surface);
    if (!spline || !(parameter > range.min && parameter < range.max))
        return nullptr;

    NLibSurface record;
    spline->GetControlPointCounts(record.countU, record.countV);
    record.degreeU = spline->GetDegreeU();
    record.degreeV = spline->GetDegreeV();
    record.knotsU.resize(size_t(record.countU + record.degreeU + 1));
    record.knotsV.resize(size_t(record.countV + record.degreeV + 1));
    if (U_surcop(*spline, record) != 0)
        return nullptr;

    // A parameter a hair from a knot is that knot, so that no sliver span is made.
    for (double knot : direction == 0 ? record.knotsU : record.knotsV)
        if (std::abs(knot - parameter) <= 1e-10 * (range.max - range.min))
            parameter = knot;
    double size = 0;
    for (double v : record.points)
        size = std::max(size, std::abs(v));
    const double tolerance = 1e-10 * std::max(1.0, size);
    const long rows = direction == 0 ? record.countV : record.countU;
    std::vector<CurveNurbs> rotated;
    for (long other = 0; other < rows; ++other)
    {
        CurveNurbs row = Row(record, direction, other);
        if (!RotateRow(row, parameter, tolerance))
            return nullptr;
        rotated.push_back(std::move(row));
    }
    // Every row gained the same knots, so the net stays rectangular.
    const long count = long(rotated.front().points.size());
    if (direction == 0)
    {
        record.countU = count;
        record.knotsU = rotated.front().knots;
    }
    else
    {
        record.countV = count;
        record.knotsV = rotated.front().knots;
    }
    record.points.assign(size_t(4 * record.countU * record.countV), 0);
    for (long other = 0; other < rows; ++other)
        for (long i = 0; i < count; ++i)
        {
            const long index = direction == 0 ? i + record.countU * other : other + record.countU * i;
            const BasePoint4D<double>& q = rotated[size_t(other)].points[size_t(i)];
            double* p = &record.points[size_t(4 * index)];
            p[0] = q.x;
            p[1] = q.y;
            p[2] = q.z;
            p[3] = q.w;
        }
    return IwBSplineSurface::CreateFromRecord(*GetIwContext(), record);
}
