#include "platform/kernel/IwBlendMitre.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <Geom2dAPI_PointsToBSpline.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <math_Gauss.hxx>
#include <math_Matrix.hxx>
#include <math_Vector.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace
{
// Points taken along the crossing to fit the mitre through, and checked along the fit.
constexpr int c_MitreSamples = 32;
// How far short of a vertex the crossing may stop, as a part of the mitre's chord: where the blends
// touch a face they share they are tangent to each other, and the marching loses them just before.
constexpr double c_MitreShortfall = 0.1;

// Feet of points on a surface, its projection set up once for all the points asked, when first asked
// (most feet are sought near known ones, and setting it up costs as much as many of those).
class SurfaceFoot
{
public:
    explicit SurfaceFoot(const Handle(Geom_Surface) & surface) : m_geometry(surface), m_surface(surface), m_near(m_surface)
    {
    }
    // The distance of the point from the surface, and the parameters of its foot.
    double operator()(const gp_Pnt& point, gp_Pnt2d& uv)
    {
        if (!m_projection)
        {
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            m_geometry->Bounds(u0, u1, v0, v1);
            m_projection.emplace().Init(m_geometry, u0, u1, v0, v1);
        }
        m_projection->Perform(point);
        if (m_projection->NbPoints() == 0)
            return 1e300;
        double u = 0, v = 0;
        m_projection->LowerDistanceParameters(u, v);
        uv.SetCoord(u, v);
        return m_projection->LowerDistance();
    }
    // The same for a point close to one whose foot is `uv`: sought from there, a fraction of the whole
    // search's cost for points taken one after another along a curve; the whole search where that one ends
    // farther than the tolerance from the point.
    double Near(const gp_Pnt& point, double tolerance, gp_Pnt2d& uv)
    {
        m_near.Perform(point, uv.X(), uv.Y());
        if (m_near.IsDone() && m_near.SquareDistance() <= tolerance * tolerance)
        {
            double u = 0, v = 0;
            m_near.Point().Parameter(u, v);
            uv.SetCoord(u, v);
            return std::sqrt(m_near.SquareDistance());
        }
        return (*this)(point, uv);
    }

    // The same for a point lying on the surface within the tolerance (a vertex both blends share): on a
    // B-spline surface sought from the nearest of a few points across its domain, else, or where that
    // lands farther than the tolerance, by the whole search, whose grid of the surface costs hundreds of
    // times more. The points are evaluated a row across the parameter with fewer knot spans at a time, so
    // that the adaptor sets up each span's polynomial once a row rather than at nearly every point; the
    // nearest is taken in the order of the points across the domain, whatever the order they were
    // evaluated in.
    double OfVertex(const gp_Pnt& point, double tolerance, gp_Pnt2d& uv)
    {
        if (m_surface.GetType() != GeomAbs_BSplineSurface)
            return (*this)(point, uv);
        constexpr int c_Seeds = 8;
        const auto u = [&](int i)
        { return m_surface.FirstUParameter() + (m_surface.LastUParameter() - m_surface.FirstUParameter()) * i / c_Seeds; };
        const auto v = [&](int j)
        { return m_surface.FirstVParameter() + (m_surface.LastVParameter() - m_surface.FirstVParameter()) * j / c_Seeds; };
        const bool rowsAlongU = m_surface.BSpline()->NbUKnots() <= m_surface.BSpline()->NbVKnots();
        double distances[c_Seeds + 1][c_Seeds + 1];
        for (int row = 0; row <= c_Seeds; ++row)
            for (int k = 0; k <= c_Seeds; ++k)
            {
                const int i = rowsAlongU ? k : row, j = rowsAlongU ? row : k;
                distances[i][j] = m_surface.Value(u(i), v(j)).SquareDistance(point);
            }
        double nearest = 1e300;
        for (int i = 0; i <= c_Seeds; ++i)
            for (int j = 0; j <= c_Seeds; ++j)
                if (distances[i][j] < nearest)
                {
                    nearest = distances[i][j];
                    uv.SetCoord(u(i), v(j));
                }
        return Near(point, tolerance, uv);
    }

private:
    Handle(Geom_Surface) m_geometry;
    std::optional<GeomAPI_ProjectPointOnSurf> m_projection;
    GeomAdaptor_Surface m_surface;
    Extrema_GenLocateExtPS m_near;
};

// A B-spline surface cut down to the part of its parameters around two points' feet (their box grown by its
// own size, and by a twentieth of the domain at least, each way), where the crossing between them runs:
// the intersection then meshes a few of its spans only. Other surfaces as they are.
Handle(Geom_Surface) Around(const IwSurfaceGeometry& geometry, const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    if (Handle(Geom_BSplineSurface)::DownCast(geometry.surface).IsNull())
        return geometry.surface;
    const auto grown = [](double p, double q, const IwExtent1d& whole)
    {
        const double margin = std::max(std::abs(p - q), whole.GetLength() / 20);
        return IwExtent1d{std::max(whole.min, std::min(p, q) - margin), std::min(whole.max, std::max(p, q) + margin)};
    };
    const IwSurfaceGeometry part = geometry.Trimmed(
        {grown(a.X(), b.X(), geometry.domain.u), grown(a.Y(), b.Y(), geometry.domain.v)});
    return part.surface.IsNull() ? geometry.surface : part.surface;
}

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
// The point both surfaces share in the plane through `station` square to `along`, by Newton steps on both
// surfaces' parameters (`x`: u and v on the first, then on the second) from where they are given. False
// where the steps do not settle within the tolerance.
bool SharedPointAt(const Handle(Geom_Surface) surfaces[2], const gp_Pnt& station, const gp_Dir& along, double tolerance,
                   double reach, double x[4], gp_Pnt& shared)
{
    for (int step = 0; step < 50; ++step)
    {
        gp_Pnt p[2];
        gp_Vec du[2], dv[2];
        for (int k = 0; k < 2; ++k)
            surfaces[k]->D1(x[2 * k], x[2 * k + 1], p[k], du[k], dv[k]);
        const gp_Vec gap(p[1], p[0]);
        const double off = gp_Vec(station, p[0]).Dot(gp_Vec(along));
        if (gap.Magnitude() <= tolerance / 1000 && std::abs(off) <= tolerance / 1000)
        {
            shared = p[0].Translated(-0.5 * gap);
            return true;
        }
        // The gap between the two points closed, and the first point kept in the plane.
        math_Matrix jacobian(1, 4, 1, 4);
        math_Vector residual(1, 4);
        const gp_Vec columns[4] = {du[0], dv[0], -du[1], -dv[1]};
        for (int c = 0; c < 4; ++c)
        {
            jacobian(1, c + 1) = columns[c].X();
            jacobian(2, c + 1) = columns[c].Y();
            jacobian(3, c + 1) = columns[c].Z();
            jacobian(4, c + 1) = c < 2 ? columns[c].Dot(gp_Vec(along)) : 0;
        }
        residual(1) = -gap.X();
        residual(2) = -gap.Y();
        residual(3) = -gap.Z();
        residual(4) = -off;
        math_Gauss solver(jacobian);
        if (!solver.IsDone())
            return false;
        math_Vector delta(1, 4);
        solver.Solve(residual, delta);
        // Steps cut down to move neither point by more than `reach`: beside a vertex where the blends touch a
        // face they share, they are tangent to each other and the first steps would throw the points onto
        // another crossing.
        const double moved = std::max((du[0] * delta(1) + dv[0] * delta(2)).Magnitude(),
                                      (du[1] * delta(3) + dv[1] * delta(4)).Magnitude());
        const double scale = moved > reach ? reach / moved : 1;
        for (int i = 0; i < 4; ++i)
            x[i] += scale * delta(i + 1);
    }
    return false;
}

// The points the surfaces share at evenly spaced stations along the chord from `start` to `end`, each found
// from the one before, the first from the feet of the vertex it is marched from (`onStart`, `onEnd`): a
// few Newton steps each, where the intersection's marching meshes both surfaces, and the one way to trace
// blends of a chain that meet at a slight angle, which cross too flat for that marching. Marched from the
// start, or where that fails from the end: where the blends touch a face they share at a vertex, another
// crossing of theirs passes through it too, and the steps from there may take either. False where a
// station's steps do not settle both ways, or the points part by more than a few stations (the crossing
// turning back along the chord, or the steps landing on another one).
bool SharedPointsAlong(const Handle(Geom_Surface) surfaces[2], const gp_Pnt& start, const gp_Pnt& end,
                       const gp_Pnt2d onStart[2], const gp_Pnt2d onEnd[2], double tolerance, TColgp_Array1OfPnt& points)
{
    const int n = points.Length();
    const double spacing = start.Distance(end) / (n - 1);
    for (const bool fromEnd : {false, true})
    {
        const gp_Pnt& from = fromEnd ? end : start;
        const gp_Vec chord(from, fromEnd ? start : end);
        const gp_Dir along(chord);
        const gp_Pnt2d* feet = fromEnd ? onEnd : onStart;
        double x[4] = {feet[0].X(), feet[0].Y(), feet[1].X(), feet[1].Y()};
        // The points run from the start whichever way they are marched.
        const auto at = [&](int i) { return fromEnd ? n + 1 - i : i; };
        points.SetValue(at(1), from);
        bool marched = true;
        for (int i = 2; i < n && marched; ++i)
        {
            gp_Pnt point;
            marched = SharedPointAt(surfaces, from.Translated(chord * (static_cast<double>(i - 1) / (n - 1))), along,
                                    tolerance, spacing, x, point) &&
                      point.Distance(points(at(i - 1))) <= 4 * spacing;
            points.SetValue(at(i), point);
        }
        points.SetValue(at(n), fromEnd ? start : end);
        if (marched && points(at(n)).Distance(points(at(n - 1))) <= 4 * spacing)
            return true;
    }
    return false;
}

// The same points along the line of the surfaces' intersection that passes nearest both vertices (within a
// part of the chord), at even steps of its parameter. False where no such line is found.
bool PointsAlongCrossing(const Handle(Geom_Surface) parts[2], const gp_Pnt& start, const gp_Pnt& end, double tolerance,
                         TColgp_Array1OfPnt& points)
{
    GeomAPI_IntSS crossing(parts[0], parts[1], tolerance);
    if (!crossing.IsDone())
        return false;
    Handle(Geom_Curve) line;
    double t0 = 0, t1 = 0, worst = c_MitreShortfall * start.Distance(end);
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
        return false;
    const int n = points.Length();
    points.SetValue(1, start);
    for (int i = 2; i < n; ++i)
        points.SetValue(i, line->Value(t0 + (t1 - t0) * (i - 1) / (n - 1)));
    points.SetValue(n, end);
    return true;
}

// The mitre's curve fitted through the points at chord-length parameters over [0, 1], and its curves in the
// surfaces' parameter planes through their feet (on the surfaces' parts around the crossing) over the same
// parameters, each checked along its surface against the curve within the tolerance (`apart` the farthest
// found).
IwStatus FitMitre(IwContext& context, const Handle(Geom_Surface) surfaces[2], const Handle(Geom_Surface) parts[2],
                  const gp_Pnt2d onStart[2], const TColgp_Array1OfPnt& points, double tolerance, IwCurve*& curve,
                  IwCurve*& onFirst, IwCurve*& onSecond, double& apart)
{
    const int n = points.Length();
    SurfaceFoot feet[2] = {SurfaceFoot(parts[0]), SurfaceFoot(parts[1])};
    TColStd_Array1OfReal parameters(1, n);
    parameters.SetValue(1, 0);
    for (int i = 2; i <= n; ++i)
        parameters.SetValue(i, parameters(i - 1) + points(i).Distance(points(i - 1)));
    if (!(parameters(n) > 0))
        return IW_ERR_GENERAL;
    for (int i = 2; i <= n; ++i)
        parameters.SetValue(i, parameters(i) / parameters(n));
    const GeomAPI_PointsToBSpline fit(points, parameters, 3, 8, GeomAbs_C2, tolerance / 100);
    if (!fit.IsDone())
        return IW_ERR_GENERAL;
    const Handle(Geom_BSplineCurve) mitre = fit.Curve();
    Handle(Geom2d_BSplineCurve) trims[2];
    for (int k = 0; k < 2; ++k)
    {
        TColgp_Array1OfPnt2d feetOf(1, n);
        // How far the surface moves for a step in its parameters, to fit its parameter-plane curve finely
        // enough in space.
        double speed = 1e-12;
        // Each foot sought from the one before, as the surface's parameters give it, the first from the
        // start's on the whole surface (its part keeps its parameters).
        gp_Pnt2d foot = onStart[k];
        for (int i = 1; i <= n; ++i)
        {
            if (feet[k].Near(points(i), tolerance, foot) > tolerance)
                return IW_ERR_GENERAL;
            gp_Pnt2d uv = foot;
            // On a periodic surface (a cylinder the round runs out on) the feet stay on one side of its
            // seam, each in the period nearest the one before.
            if (i > 1 && surfaces[k]->IsUPeriodic())
                uv.SetX(uv.X() + surfaces[k]->UPeriod() * std::round((feetOf(i - 1).X() - uv.X()) / surfaces[k]->UPeriod()));
            if (i > 1 && surfaces[k]->IsVPeriodic())
                uv.SetY(uv.Y() + surfaces[k]->VPeriod() * std::round((feetOf(i - 1).Y() - uv.Y()) / surfaces[k]->VPeriod()));
            feetOf.SetValue(i, uv);
            gp_Pnt p;
            gp_Vec du, dv;
            surfaces[k]->D1(uv.X(), uv.Y(), p, du, dv);
            speed = std::max({speed, du.Magnitude(), dv.Magnitude()});
        }
        const Geom2dAPI_PointsToBSpline trim(feetOf, parameters, 3, 8, GeomAbs_C2, tolerance / (100 * speed));
        if (!trim.IsDone())
            return IW_ERR_GENERAL;
        trims[k] = trim.Curve();
    }
    // Checked as the edge will be: each parameter-plane curve traced on its surface runs with the curve.
    double farthest = 0;
    for (int i = 0; i <= 4 * c_MitreSamples; ++i)
    {
        const double t = static_cast<double>(i) / (4 * c_MitreSamples);
        const gp_Pnt point = mitre->Value(t);
        for (int k = 0; k < 2; ++k)
        {
            const gp_Pnt2d on = trims[k]->Value(t);
            farthest = std::max(farthest, surfaces[k]->Value(on.X(), on.Y()).Distance(point));
        }
    }
    if (farthest > tolerance)
        return IW_ERR_GENERAL;
    std::unique_ptr<IwCurve> made[3] = {std::unique_ptr<IwCurve>(MakeIwCurve(context, mitre, 0, 1)),
                                        std::unique_ptr<IwCurve>(MakeIwCurve2d(context, Handle(Geom2d_Curve)(trims[0]), 0, 1)),
                                        std::unique_ptr<IwCurve>(MakeIwCurve2d(context, Handle(Geom2d_Curve)(trims[1]), 0, 1))};
    if (!made[0] || !made[1] || !made[2])
        return IW_ERR_GENERAL;
    curve = made[0].release();
    onFirst = made[1].release();
    onSecond = made[2].release();
    apart = farthest;
    return IW_SUCCESS;
}
} // namespace

IwStatus IwIntersectBlendsBetween(IwContext& context, const IwSurface& first, const IwSurface& second,
                                  const IwPoint3d& from, const IwPoint3d& to, double tolerance, IwCurve*& curve,
                                  IwCurve*& onFirst, IwCurve*& onSecond, double& apart)
{
    curve = onFirst = onSecond = nullptr;
    const Handle(Geom_Surface) surfaces[2] = {OcctGeometry(first).surface, OcctGeometry(second).surface};
    const gp_Pnt start = ToOcct(from), end = ToOcct(to);
    const double chord = start.Distance(end);
    if (surfaces[0].IsNull() || surfaces[1].IsNull() || !(tolerance > 0) || chord <= tolerance)
        return IW_ERR_GENERAL;
    try
    {
        Handle(Geom_Surface) parts[2];
        gp_Pnt2d onStart[2], onEnd[2];
        for (int k = 0; k < 2; ++k)
        {
            SurfaceFoot foot(surfaces[k]);
            if (foot.OfVertex(start, tolerance, onStart[k]) > tolerance || foot.OfVertex(end, tolerance, onEnd[k]) > tolerance)
                return IW_ERR_GENERAL;
            parts[k] = Around(OcctGeometry(k == 0 ? first : second), onStart[k], onEnd[k]);
        }
        // Points along the crossing from one vertex to the other, to be put at chord-length parameters over
        // [0, 1], and their feet on both surfaces: the curve and its two parameter-plane curves are fitted
        // through them over the same parameters, so that they run together.
        const int n = c_MitreSamples + 1;
        TColgp_Array1OfPnt points(1, n);
        if (SharedPointsAlong(surfaces, start, end, onStart, onEnd, tolerance, points) &&
            FitMitre(context, surfaces, parts, onStart, points, tolerance, curve, onFirst, onSecond, apart) == IW_SUCCESS)
            return IW_SUCCESS;
        return PointsAlongCrossing(parts, start, end, tolerance, points)
                   ? FitMitre(context, surfaces, parts, onStart, points, tolerance, curve, onFirst, onSecond, apart)
                   : IW_ERR_GENERAL;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwCrossingNear(const IwCurve& curve, const IwSurface& surface, double reach, double tolerance, double& t)
{
    const IwCurveGeometry& geometry = OcctGeometry(curve);
    const Handle(Geom_Surface)& target = OcctGeometry(surface).surface;
    if (geometry.curve3d.IsNull() || target.IsNull() || !(tolerance > 0))
        return IW_ERR_GENERAL;
    try
    {
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        target->Bounds(u0, u1, v0, v1);
        GeomAPI_ProjectPointOnSurf foot;
        foot.Init(target, u0, u1, v0, v1);
        // Newton steps along the curve on the signed distance from the surface's tangent plane at the
        // foot of the curve's point; OCCT runs curves on past their ends by their end spans.
        const double start = t;
        for (int step = 0; step < 50; ++step)
        {
            gp_Pnt point;
            gp_Vec tangent;
            geometry.curve3d->D1(t, point, tangent);
            foot.Perform(point);
            if (foot.NbPoints() == 0)
                return IW_ERR_GENERAL;
            double u = 0, v = 0;
            foot.LowerDistanceParameters(u, v);
            gp_Pnt on;
            gp_Vec du, dv;
            target->D1(u, v, on, du, dv);
            const gp_Vec normal = du.Crossed(dv);
            if (normal.Magnitude() < 1e-12)
                return IW_ERR_GENERAL;
            const gp_Dir n(normal);
            const double distance = gp_Vec(on, point).Dot(n), rate = tangent.Dot(n);
            if (std::abs(distance) <= tolerance / 100)
                return IW_SUCCESS;
            if (std::abs(rate) < 1e-12 * tangent.Magnitude())
                return IW_ERR_GENERAL;
            t -= distance / rate;
            if (std::abs(t - start) * tangent.Magnitude() > reach)
                return IW_ERR_GENERAL;
        }
        return IW_ERR_GENERAL;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwCurvesCrossingNear(const IwCurve& first, const IwCurve& second, double reach, double tolerance, double& s,
                              double& t)
{
    const Handle(Geom_Curve)& a = OcctGeometry(first).curve3d;
    const Handle(Geom_Curve)& b = OcctGeometry(second).curve3d;
    if (a.IsNull() || b.IsNull() || !(tolerance > 0))
        return IW_ERR_GENERAL;
    try
    {
        // Gauss-Newton steps on the gap between the two points, each curve taken along its tangent.
        const double s0 = s, t0 = t;
        for (int step = 0; step < 50; ++step)
        {
            gp_Pnt p, q;
            gp_Vec dp, dq;
            a->D1(s, p, dp);
            b->D1(t, q, dq);
            const gp_Vec gap(q, p);
            const double aa = dp.Dot(dp), ab = dp.Dot(dq), bb = dq.Dot(dq);
            const double determinant = aa * bb - ab * ab;
            if (!(determinant > 1e-24 * aa * bb))
                return IW_ERR_GENERAL;
            // Solve [aa -ab; -ab bb] (ds, dt) = (-gap.dp, gap.dq).
            const double ga = -gap.Dot(dp), gb = gap.Dot(dq);
            const double ds = (bb * ga + ab * gb) / determinant, dt = (ab * ga + aa * gb) / determinant;
            s += ds;
            t += dt;
            if (std::abs(s - s0) * std::sqrt(aa) > reach || std::abs(t - t0) * std::sqrt(bb) > reach)
                return IW_ERR_GENERAL;
            if (std::abs(ds) * std::sqrt(aa) < 1e-12 * (1 + reach) && std::abs(dt) * std::sqrt(bb) < 1e-12 * (1 + reach))
                return a->Value(s).Distance(b->Value(t)) <= tolerance ? IW_SUCCESS : IW_ERR_GENERAL;
        }
        return a->Value(s).Distance(b->Value(t)) <= tolerance / 100 ? IW_SUCCESS : IW_ERR_GENERAL;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
