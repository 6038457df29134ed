#include "platform/kernel/IwBlendMitre.h"

#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <algorithm>

namespace
{
// Points taken along the crossing to fit the mitre through, and checked along the fit.
constexpr int c_MitreSamples = 32;
// How far short of a vertex the crossing may stop, as a part of the mitre's chord: where the blends
// touch a face they share they are tangent to each other, and the marching loses them just before.
constexpr double c_MitreShortfall = 0.1;

// Distances from a surface, its projection set up once for all the points asked.
class SurfaceDistance
{
public:
    explicit SurfaceDistance(const Handle(Geom_Surface) & surface)
    {
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        surface->Bounds(u0, u1, v0, v1);
        m_projection.Init(surface, u0, u1, v0, v1);
    }
    double operator()(const gp_Pnt& point)
    {
        m_projection.Perform(point);
        return m_projection.NbPoints() > 0 ? m_projection.LowerDistance() : 1e300;
    }

private:
    GeomAPI_ProjectPointOnSurf m_projection;
};

// The parameter of the line's point nearest the point, its ends included (a line that stops short of the
// point has no perpendicular foot there), and the distance.
double Nearest(const gp_Pnt& point, const Handle(Geom_Curve) & line, double& distance)
{
    double best = line->FirstParameter();
    distance = point.Distance(line->Value(best));
    if (const double last = point.Distance(line->Value(line->LastParameter())); last < distance)
    {
        best = line->LastParameter();
        distance = last;
    }
    GeomAPI_ProjectPointOnCurve on(point, line);
    if (on.NbPoints() > 0 && on.LowerDistance() < distance)
    {
        best = on.LowerDistanceParameter();
        distance = on.LowerDistance();
    }
    return best;
}
} // namespace

IwStatus IwIntersectBlendsBetween(IwContext& context, const IwSurface& first, const IwSurface& second,
                                  const IwPoint3d& from, const IwPoint3d& to, double tolerance, IwCurve*& curve)
{
    curve = nullptr;
    const Handle(Geom_Surface)& a = OcctGeometry(first).surface;
    const Handle(Geom_Surface)& b = OcctGeometry(second).surface;
    const gp_Pnt start = ToOcct(from), end = ToOcct(to);
    const double chord = start.Distance(end);
    if (a.IsNull() || b.IsNull() || !(tolerance > 0) || chord <= tolerance)
        return IW_ERR_GENERAL;
    try
    {
        SurfaceDistance offA(a), offB(b);
        const auto onBoth = [&](const gp_Pnt& point) { return offA(point) <= tolerance && offB(point) <= tolerance; };
        if (!onBoth(start) || !onBoth(end))
            return IW_ERR_GENERAL;
        GeomAPI_IntSS crossing(a, b, tolerance);
        if (!crossing.IsDone())
            return IW_ERR_GENERAL;
        // The line that passes nearest both points.
        Handle(Geom_Curve) line;
        double t0 = 0, t1 = 0, worst = c_MitreShortfall * chord;
        for (int i = 1; i <= crossing.NbLines(); ++i)
        {
            double offStart = 0, offEnd = 0;
            const Handle(Geom_Curve) candidate = crossing.Line(i);
            const double s0 = Nearest(start, candidate, offStart), s1 = Nearest(end, candidate, offEnd);
            if (s0 != s1 && std::max(offStart, offEnd) <= worst)
            {
                line = candidate;
                t0 = s0;
                t1 = s1;
                worst = std::max(offStart, offEnd);
            }
        }
        if (line.IsNull())
            return IW_ERR_GENERAL;
        // Fitted through points along it from one vertex to the other, which then lies on both blends.
        TColgp_Array1OfPnt points(1, c_MitreSamples + 1);
        for (int i = 0; i <= c_MitreSamples; ++i)
            points.SetValue(i + 1, i == 0                ? start
                                   : i == c_MitreSamples ? end
                                                         : line->Value(t0 + (t1 - t0) * i / c_MitreSamples));
        GeomAPI_PointsToBSpline fit(points, 3, 8, GeomAbs_C2, tolerance / 10);
        if (!fit.IsDone())
            return IW_ERR_GENERAL;
        const Handle(Geom_BSplineCurve) mitre = fit.Curve();
        const double f = mitre->FirstParameter(), l = mitre->LastParameter();
        for (int i = 0; i <= 4 * c_MitreSamples; ++i)
        {
            const gp_Pnt point = mitre->Value(f + (l - f) * i / (4 * c_MitreSamples));
            if (!onBoth(point))
                return IW_ERR_GENERAL;
        }
        curve = MakeIwCurve(context, mitre, f, l);
        return curve ? IW_SUCCESS : IW_ERR_GENERAL;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
