#include "platform/kernel/occt/OcctTrimSpans.h"

#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <algorithm>

namespace
{
constexpr double c_AbsoluteMargin = 1e-6;
constexpr double c_RelativeMargin = 1e-6;
} // namespace

bool TrimSpans::Meet(const TrimSpans& other) const
{
    if (spans.empty() || other.spans.empty() || !hull.Meets(other.hull))
        return false;
    for (const Extent& span : spans)
        if (span.Meets(other.hull))
            for (const Extent& each : other.spans)
                if (span.Meets(each))
                    return true;
    return false;
}

TrimSpans SpansOfTrim(const Geom2dAdaptor_Curve& curve, double first, double last, const Bnd_Box2d& box)
{
    TrimSpans trim;
    if (box.IsVoid())
        return trim;
    double bx0, by0, bx1, by1;
    box.Get(bx0, by0, bx1, by1);
    const double margin = c_AbsoluteMargin + c_RelativeMargin * std::max(bx1 - bx0, by1 - by0);
    std::vector<TrimSpans::Extent>& spans = trim.spans;
    if (curve.GetType() == GeomAbs_BSplineCurve)
    {
        const Handle(Geom2d_BSplineCurve) spline = curve.BSpline();
        if (!spline->IsPeriodic())
        {
            const TColStd_Array1OfReal& knots = spline->KnotSequence();
            const TColgp_Array1OfPnt2d& poles = spline->Poles();
            const int degree = spline->Degree();
            // Flat knot m and m + 1 bound the span of poles m - degree to m (counted from the arrays' starts).
            for (int m = degree; m < poles.Length(); ++m)
            {
                const double from = knots(knots.Lower() + m), to = knots(knots.Lower() + m + 1);
                if (!(from < to) || to <= first || from >= last)
                    continue;
                const gp_Pnt2d& end = poles(poles.Lower() + m);
                TrimSpans::Extent extent{end.X(), end.Y(), end.X(), end.Y()};
                for (int i = m - degree; i < m; ++i)
                {
                    const gp_Pnt2d& pole = poles(poles.Lower() + i);
                    extent = {std::min(extent.x0, pole.X()), std::min(extent.y0, pole.Y()),
                              std::max(extent.x1, pole.X()), std::max(extent.y1, pole.Y())};
                }
                spans.push_back(extent);
            }
        }
    }
    if (spans.empty())
        spans.push_back({bx0, by0, bx1, by1});
    for (TrimSpans::Extent& extent : spans)
        extent = {extent.x0 - margin, extent.y0 - margin, extent.x1 + margin, extent.y1 + margin};
    trim.hull = spans.front();
    for (const TrimSpans::Extent& extent : spans)
        trim.hull = {std::min(trim.hull.x0, extent.x0), std::min(trim.hull.y0, extent.y0),
                     std::max(trim.hull.x1, extent.x1), std::max(trim.hull.y1, extent.y1)};
    return trim;
}
