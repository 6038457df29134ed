#include "platform/kernel/IwBlendCorner.h"

#include "platform/kernel/IwBlendCornerChecks.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctGridInterpolation.h"
#include "platform/kernel/occt/OcctPointTrim.h"

#include <Adaptor3d_CurveOnSurface.hxx>
#include <Bnd_Box.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepFill_CurveConstraint.hxx>
#include <BRepLProp_SLProps.hxx>
#include <GeomPlate_BuildPlateSurface.hxx>
#include <GeomPlate_MakeApprox.hxx>
#include <GeomPlate_PlateG1Criterion.hxx>
#include <GeomPlate_Surface.hxx>
#include <gp_Ax2d.hxx>
#include <gp_Trsf2d.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_SequenceOfXY.hxx>
#include <TColgp_SequenceOfXYZ.hxx>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using IwBlendCorners::c_CurvatureShare;
using IwBlendCorners::c_NormalRadians;
using IwBlendCorners::FacingAsBefore;

// The points a plate is held to on each side of its patch. At 30 its normals met the faces across within
// 0.0036 degrees at them, at 15 within 0.009 and within 0.025 between them: the bicubics through it then
// keep as close to the blends, for three quarters of the cost.
constexpr int c_PlatePoints = 15;
// The points a fill is checked at along each side, ten between each two of a plate's of 30 points a side,
// twenty of one of 15.
constexpr int c_SidePoints = 291;

// One side of a corner patch: its edge as it lies on the face across it, with that face's largest principal
// curvature at the edge's middle, and the patch's edge it stands for.
struct Side
{
    TopoDS_Edge edge;
    TopoDS_Face across;
    double curvature = 0;
    const IwEdge* source = nullptr;
};

// The patch's sides; none when one is not an edge between the patch and another face with its curve there.
// The patch's own curves on its edges do not take part: they belong to the surface being replaced.
std::vector<Side> Sides(const IwFace& patch, double tolerance)
{
    // A side's curve ends within its edge's tolerance of the vertices (a crossing cut on an enlarged copy
    // ends some rounding steps off them): each vertex allows for every edge it takes.
    std::map<const IwVertex*, TopoDS_Vertex> vertices;
    const BRep_Builder builder;
    const auto vertex = [&](const IwVertex* v, double within)
    {
        auto [at, added] = vertices.try_emplace(v);
        const double allowed = std::max(v->GetTolerance(), within);
        if (added)
        {
            const IwPoint3d& p = v->GetPoint();
            builder.MakeVertex(at->second, gp_Pnt(p.x, p.y, p.z), allowed);
        }
        else if (allowed > BRep_Tool::Tolerance(at->second))
            builder.UpdateVertex(at->second, allowed);
        return at->second;
    };
    std::vector<Side> sides;
    IwTArray<IwEdge*> edges;
    patch.GetEdges(edges);
    for (const IwEdge* edge : edges)
    {
        // A side shrunk to a point (a pole) is held by the sides it joins.
        if (edge->IsDegenerate())
            continue;
        IwTArray<IwEdgeuse*> uses;
        edge->GetEdgeuses(uses);
        const IwEdgeuse* use = nullptr;
        for (const IwEdgeuse* candidate : uses)
            if (IwBlendCorners::FaceOf(candidate) && IwBlendCorners::FaceOf(candidate) != &patch && candidate->GetParameterSpaceCurve())
                use = candidate;
        if (!use || !edge->GetStartVertex() || !edge->GetEndVertex())
            return {};
        const IwSurfaceGeometry& surface = OcctGeometry(*IwBlendCorners::FaceOf(use)->GetSurface());
        const Handle(Geom2d_Curve) trim = OcctGeometry(*use->GetParameterSpaceCurve()).curve2d;
        const Handle(Geom_Curve) curve = OcctGeometry(*edge->GetCurve()).curve3d;
        if (surface.surface.IsNull() || trim.IsNull() || curve.IsNull())
            return {};
        const IwExtent1d interval = edge->GetInterval();
        const TopoDS_Face across = BRepBuilderAPI_MakeFace(surface.surface, surface.domain.u.min, surface.domain.u.max,
                                                           surface.domain.v.min, surface.domain.v.max, tolerance);
        BRepBuilderAPI_MakeEdge made(curve, vertex(edge->GetStartVertex(), edge->GetTolerance()),
                                     vertex(edge->GetEndVertex(), edge->GetTolerance()), interval.min, interval.max);
        if (!made.IsDone())
            return {};
        const TopoDS_Edge side = made.Edge();
        builder.UpdateEdge(side, trim, across, std::max(edge->GetTolerance(), tolerance));

        const gp_Pnt2d uv = trim->Value((interval.min + interval.max) / 2);
        BRepLProp_SLProps props(BRepAdaptor_Surface(across), uv.X(), uv.Y(), 2, 1e-9);
        const double curvature =
            props.IsCurvatureDefined() ? std::max(std::abs(props.MaxCurvature()), std::abs(props.MinCurvature())) : 0;
        sides.push_back({side, across, curvature, edge});
    }
    return sides.size() >= 2 ? sides : std::vector<Side>();
}

// A curve of a fill's boundary in its surface's parameter plane, over its edge's range.
struct FillTrim
{
    Handle(Geom2d_Curve) curve;
    double first = 0, last = 0;
};

// A patch's new surface, how far its boundary may lie off it, and the fill's own curves of that boundary on
// it.
struct Filled
{
    Handle(Geom_Surface) surface;
    double deviation = 0;
    std::vector<FillTrim> trims;
};

// The fill's boundary curves in the parameter plane of its surface as given to the patch: where the surface
// was turned to face as before, mirrored as its u was, about the middle of its range.
std::vector<FillTrim> TrimsOf(const GeomPlate_BuildPlateSurface& plate, int count, const Handle(Geom_Surface)& surface,
                              bool turned)
{
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    surface->Bounds(u0, u1, v0, v1);
    gp_Trsf2d mirror;
    mirror.SetMirror(gp_Ax2d(gp_Pnt2d(0.5 * (u0 + u1), 0), gp_Dir2d(0, 1)));
    std::vector<FillTrim> trims;
    for (int i = 1; i <= count; ++i)
    {
        const Handle(GeomPlate_CurveConstraint) constraint = plate.CurveConstraint(i);
        FillTrim trim{constraint->Curve2dOnSurf(), constraint->FirstParameter(), constraint->LastParameter()};
        if (trim.curve.IsNull())
            continue;
        if (turned)
        {
            trim.curve = Handle(Geom2d_Curve)::DownCast(trim.curve->Copy());
            trim.curve->Transform(mirror);
        }
        trims.push_back(trim);
    }
    return trims;
}

// The fill's own curve along the edge, where one runs over the edge's interval within `within` of the edge's
// curve: the fill made it as it fitted the edge, and projecting the edge onto the fill again would cost as
// much as a good part of the fit. Null where none does, for the edge to be projected.
IwCurve* TrimAlong(IwContext& context, const std::vector<FillTrim>& trims, const Handle(Geom_Surface)& surface,
                   const IwEdge& edge, double within)
{
    const IwExtent1d interval = edge.GetInterval();
    const Handle(Geom_Curve) curve = OcctGeometry(*edge.GetCurve()).curve3d;
    const double slack = Precision::PConfusion() * std::max({1.0, std::abs(interval.min), std::abs(interval.max)});
    for (const FillTrim& trim : trims)
    {
        if (curve.IsNull() || std::abs(trim.first - interval.min) > slack || std::abs(trim.last - interval.max) > slack)
            continue;
        bool along = true;
        constexpr int c_Checks = 16;
        for (int m = 0; m <= c_Checks && along; ++m)
        {
            const double t = interval.min + interval.GetLength() * m / c_Checks;
            const gp_Pnt2d uv = trim.curve->Value(t);
            along = surface->Value(uv.X(), uv.Y()).Distance(curve->Value(t)) <= within;
        }
        if (along)
            return MakeIwCurve2d(context, trim.curve, interval.min, interval.max);
    }
    return nullptr;
}

// Where the fill's curves put the vertex: the end of theirs nearest to it, from which its foot is sought.
std::optional<gp_Pnt2d> NearVertex(const std::vector<FillTrim>& trims, const Handle(Geom_Surface)& surface,
                                   const IwVertex& vertex)
{
    const IwPoint3d& p = vertex.GetPoint();
    std::optional<gp_Pnt2d> nearest;
    double distance = 0;
    for (const FillTrim& trim : trims)
        for (const double t : {trim.first, trim.last})
        {
            const gp_Pnt2d uv = trim.curve->Value(t);
            const double d = surface->Value(uv.X(), uv.Y()).Distance(gp_Pnt(p.x, p.y, p.z));
            if (!nearest || d < distance)
            {
                nearest = uv;
                distance = d;
            }
        }
    return nearest;
}

// How far the fill's boundary lies off the sides, where its normals along each side, at its own curve of that
// side, lie within the checked angle of the face's across it, at c_SidePoints points: where a fit waves
// between the plate's constraint points it misses by more than at them. None where a normal misses.
std::optional<double> MeetsAlongSides(const GeomPlate_BuildPlateSurface& plate, int sides,
                                      const Handle(Geom_Surface)& fill)
{
    constexpr int c_Samples = c_SidePoints - 1;
    double off = 0;
    for (int i = 1; i <= sides; ++i)
    {
        const Handle(GeomPlate_CurveConstraint) constraint = plate.CurveConstraint(i);
        const Handle(Geom2d_Curve) onFill = constraint->Curve2dOnSurf();
        if (onFill.IsNull())
            return std::nullopt;
        const double first = constraint->FirstParameter(), last = constraint->LastParameter();
        for (int k = 0; k <= c_Samples; ++k)
        {
            const double t = first + (last - first) * k / c_Samples;
            const gp_Pnt2d uv = onFill->Value(t);
            gp_Pnt point, onSurface;
            gp_Vec du, dv, fu, fv;
            constraint->D1(t, point, du, dv);
            fill->D1(uv.X(), uv.Y(), onSurface, fu, fv);
            const gp_Vec n = fu.Crossed(fv), across = du.Crossed(dv);
            if (n.Magnitude() == 0 || across.Magnitude() == 0)
                return std::nullopt;
            const double angle = n.Angle(across);
            if (std::min(angle, M_PI - angle) > c_NormalRadians)
                return std::nullopt;
            off = std::max(off, onSurface.Distance(point));
        }
    }
    return off;
}

// The parameters of the grid a plate is interpolated through, over its domain: `steps` even steps each way
// where the grid lies farther than two steps from every corner of the boundary (where its sides' curves
// end), toward them steps of half the distance to the nearest, down to a sixteenth of a step. The plate
// turns within a step by those corners: an even grid of 30 steps a side missed the blends' normals there by
// up to 0.29 degrees on a box's corners, this one by 0.016 at 24 steps.
std::pair<std::vector<double>, std::vector<double>> GridOf(const GeomPlate_BuildPlateSurface& plate,
                                                           int sides, int steps)
{
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    plate.Surface()->RealBounds(u0, u1, v0, v1);
    std::vector<gp_Pnt2d> corners;
    for (int i = 1; i <= sides; ++i)
    {
        const Handle(GeomPlate_CurveConstraint) constraint = plate.CurveConstraint(i);
        if (!constraint->Curve2dOnSurf().IsNull())
            for (const double t : {constraint->FirstParameter(), constraint->LastParameter()})
                corners.push_back(constraint->Curve2dOnSurf()->Value(t));
    }
    const auto along = [&](double first, double last, int coordinate)
    {
        const double step = (last - first) / steps;
        const auto density = [&](double x)
        {
            double nearest = last - first;
            for (const gp_Pnt2d& corner : corners)
                nearest = std::min(nearest, std::abs(x - corner.Coord(coordinate)));
            return 1 / std::clamp(nearest / 2, step / 16, step);
        };
        // The grid's count of steps up to each of a fine partition's points, and the grid's points where that
        // count is whole.
        constexpr int c_Fine = 4096;
        const double fine = (last - first) / c_Fine;
        std::vector<double> count(c_Fine + 1, 0.0);
        for (int k = 1; k <= c_Fine; ++k)
            count[k] = count[k - 1] + fine * density(first + fine * (k - 0.5));
        const int total = static_cast<int>(std::ceil(count.back()));
        std::vector<double> at{first};
        for (int k = 1, m = 1; m < total; ++m)
        {
            const double target = count.back() * m / total;
            while (count[k] < target)
                ++k;
            at.push_back(first + fine * (k - 1 + (target - count[k - 1]) / (count[k] - count[k - 1])));
        }
        at.push_back(last);
        return at;
    };
    return {along(u0, u1, 1), along(v0, v1, 2)};
}

// The surface filling the patch's boundary, continuing the faces across it; none when the checks fail.
Filled Fill(const IwFace& patch, int continuity, double tolerance)
{
    const std::vector<Side> sides = Sides(patch, tolerance);
    if (sides.empty())
        return {};
    // The plate: degree 3 seeds, c_PlatePoints on each side, three iterations; a tenth of the checked angle and a
    // hundredth of the tolerance at its points. The iterations, which add points where the constraints are
    // missed, cost nothing where they find none.
    GeomPlate_BuildPlateSurface plate(3, c_PlatePoints, 3, 1e-5, 0.01 * tolerance, 0.1 * c_NormalRadians, 0.1);
    double curvature = 0;
    for (const Side& side : sides)
    {
        const Handle(Adaptor3d_CurveOnSurface) along = new Adaptor3d_CurveOnSurface(
            new BRepAdaptor_Curve2d(side.edge, side.across), new BRepAdaptor_Surface(side.across));
        plate.Add(new BRepFill_CurveConstraint(along, continuity == 2 ? GeomAbs_G2 : GeomAbs_G1, c_PlatePoints,
                                               0.01 * tolerance, 0.1 * c_NormalRadians, 0.1));
        curvature = std::max(curvature, side.curvature);
    }
    plate.SetNbBounds(static_cast<int>(sides.size()));
    plate.Perform();
    if (!plate.IsDone() || plate.G0Error() > tolerance || plate.G1Error() > c_NormalRadians)
        return {};
    if (continuity == 2)
    {
        // Flat faces around it leave the curvature to be matched at zero: then measured against the patch's
        // size.
        Bnd_Box box;
        for (const Side& side : sides)
            BRepBndLib::Add(side.edge, box);
        const double size = std::sqrt(box.SquareExtent());
        if (!(size > 0) || plate.G2Error() > c_CurvatureShare * std::max(curvature, 1 / size))
            return {};
    }

    // The plate as a B-spline. The plate itself meets the faces across within 0.025 degrees between its
    // points too, and holds its boundary within a ten-thousandth of the tolerance, but it is a sum over all
    // its points, costly to evaluate. A bicubic through it on a grid in its own parameters (GridOf) keeps
    // its curves of the boundary, with a box's corners within 0.016 degrees at 24 steps a side, and a
    // prism's 60 degree corners, where the plate also turns quickly along the middle of a side, within 0.08
    // at 24 steps or 0.05 at 64; at a seventeenth of the cost of a fit held to the plate's normals (which evaluates
    // the plate some thirty thousand times a patch). Where the bicubics miss, that fit: degree 8 in at most
    // 15 spans waved between the points by up to 0.26 degrees by a box's corners; degree 12 in 40 spans keeps
    // within 0.09, 100 spans within 0.05, each step 2-3 times as costly (at those prism corners both missed
    // by 0.11-0.13 degrees). In G2 the bicubic's curvature would go unchecked: the fit is made.
    const int count = static_cast<int>(sides.size());
    // The middle of the first side, where the fill is turned to face as the patch did: its feet on both are
    // sought from where the fill's curve of that side and the patch's own trim put it, a small part of the
    // cost of a search over the whole of each.
    const BRepAdaptor_Curve first(sides.front().edge);
    const double half = (first.FirstParameter() + first.LastParameter()) / 2;
    const gp_Pnt middle = first.Value(half);
    const Handle(Geom2d_Curve) firstOnFill = plate.CurveConstraint(1)->Curve2dOnSurf();
    const std::optional<gp_Pnt2d> middleOnFill =
        firstOnFill.IsNull() ? std::nullopt : std::optional<gp_Pnt2d>(firstOnFill->Value(half));
    const std::optional<gp_Pnt2d> middleOnPatch =
        IwBlendCorners::TrimPoint(*sides.front().source, patch, sides.front().source->GetStartVertex(), 0.5);
    // A fit is taken where its normals meet along the sides and its boundary lies within half the tolerance
    // of them there; it is given the plate's room ten times over, or twice what was found between the
    // sampled points.
    const auto taken = [&](const Handle(Geom_Surface)& made) -> std::optional<Filled>
    {
        if (made.IsNull())
            return std::nullopt;
        const std::optional<double> off = MeetsAlongSides(plate, count, made);
        if (!off || 2 * *off > tolerance)
            return std::nullopt;
        const Handle(Geom_Surface) facing = FacingAsBefore(made, OcctGeometry(*patch.GetSurface()).surface,
                                                           middle, middleOnFill, middleOnPatch);
        return Filled{facing, std::min(tolerance, std::max(10 * plate.G0Error(), 2 * *off)),
                      TrimsOf(plate, count, made, facing != made)};
    };
    if (continuity == 1)
        for (const int steps : {24, 64})
        {
            const auto [us, vs] = GridOf(plate, count, steps);
            if (std::optional<Filled> filled = taken(OcctGridInterpolation(plate.Surface(), us, vs, 3)))
                return *filled;
        }
    TColgp_SequenceOfXY onPlate;
    TColgp_SequenceOfXYZ normals;
    plate.Disc2dContour(4, onPlate);
    plate.Disc3dContour(4, 1, normals);
    const GeomPlate_PlateG1Criterion criterion(onPlate, normals, 0.5 * c_NormalRadians);
    for (const int spans : {40, 100})
        if (std::optional<Filled> filled = taken(
                GeomPlate_MakeApprox(plate.Surface(), criterion, 0.01 * tolerance, spans, 12).Surface()))
            return *filled;
    return {};
}
} // namespace

IwStatus IwFillCornerFaces(IwBrep& brep, const std::vector<IwFace*>& faces, int continuity)
{
    if (continuity != 1 && continuity != 2)
        return IW_ERR_GENERAL;
    // The patches are filled apart, each from its own sides, on the kernel's threads; their surfaces join
    // the B-rep in the calling thread.
    std::vector<Filled> filled(faces.size());
    std::vector<std::unique_ptr<IwSurface>> surfaces;
    try
    {
        std::atomic<bool> missed{false};
        IwParallelRun(static_cast<int>(faces.size()),
                      [&](int i)
                      {
                          if (missed)
                              return;
                          filled[i] = Fill(*faces[i], continuity, brep.GetTolerance());
                          if (filled[i].surface.IsNull())
                              missed = true;
                      });
        if (missed)
            return IW_ERR_GENERAL;
        for (const Filled& fill : filled)
        {
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            fill.surface->Bounds(u0, u1, v0, v1);
            surfaces.emplace_back(MakeIwSurface(*brep.GetContext(), fill.surface, {{u0, u1}, {v0, v1}}));
            if (!surfaces.back())
                return IW_ERR_GENERAL;
        }
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }

    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        const Handle(Geom_Surface) surface = OcctGeometry(*surfaces[i]).surface;
        // The boundary lies off the fill by up to its deviation: the face, its edges and their vertices
        // allow for it.
        const double deviation = filled[i].deviation;
        faces[i]->SetTolerance(std::max(faces[i]->GetTolerance(), deviation));
        IwTArray<IwEdge*> edges;
        faces[i]->GetEdges(edges);
        for (IwEdge* edge : edges)
        {
            edge->SetTolerance(std::max(edge->GetTolerance(), deviation));
            for (IwVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
                if (vertex)
                    vertex->SetTolerance(std::max(vertex->GetTolerance(), deviation));
            IwTArray<IwEdgeuse*> uses;
            edge->GetEdgeuses(uses);
            // Limited as a projection of the edge would be.
            const double within = std::max(edge->GetTolerance(), brep.GetTolerance());
            for (IwEdgeuse* use : uses)
                if (IwBlendCorners::FaceOf(use) == faces[i])
                    use->SetParameterSpaceCurve(
                        edge->IsDegenerate()
                            ? OcctPointTrim(*brep.GetContext(), surface, *edge,
                                            NearVertex(filled[i].trims, surface, *edge->GetStartVertex()))
                            : TrimAlong(*brep.GetContext(), filled[i].trims, surface, *edge, within));
        }
        if (faces[i]->SetSurface(surfaces[i].release()) != IW_SUCCESS)
            return IW_ERR_GENERAL;
    }
    return IW_SUCCESS;
}
