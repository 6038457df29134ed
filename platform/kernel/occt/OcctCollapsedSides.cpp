#include "platform/kernel/occt/OcctCollapsedSides.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineSurface.hxx>
#include <NCollection_IndexedDataMap.hxx>
#include <TopExp.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace
{
// One use of an edge in a face: its vertices and parameter-plane points in the face's direction.
struct Use
{
    TopoDS_Vertex first, last;
    gp_Pnt2d start, end;
};

std::vector<Use> Uses(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    std::vector<Use> uses;
    // The wire's edges as the face uses them.
    for (TopoDS_Iterator it(wire); it.More(); it.Next())
    {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (curve.IsNull())
            return {};
        const bool reversed = edge.Orientation() == TopAbs_REVERSED;
        Use use{TopExp::FirstVertex(edge, true), TopExp::LastVertex(edge, true),
                curve->Value(reversed ? last : first), curve->Value(reversed ? first : last)};
        if (use.first.IsNull() || use.last.IsNull())
            return {};
        uses.push_back(use);
    }
    return uses;
}

// Sides: 0 and 1 at the first and last u, 2 and 3 at the first and last v. Whether the side's poles all lie
// within `tolerance` of its first.
bool Collapsed(const Geom_BSplineSurface& surface, int side, double tolerance)
{
    if (side < 2 ? surface.IsUPeriodic() : surface.IsVPeriodic())
        return false;
    const int count = side < 2 ? surface.NbVPoles() : surface.NbUPoles();
    const auto pole = [&](int k)
    {
        switch (side)
        {
        case 0:
            return surface.Pole(1, k);
        case 1:
            return surface.Pole(surface.NbUPoles(), k);
        case 2:
            return surface.Pole(k, 1);
        default:
            return surface.Pole(k, surface.NbVPoles());
        }
    };
    for (int k = 2; k <= count; ++k)
        if (pole(k).SquareDistance(pole(1)) > tolerance * tolerance)
            return false;
    return true;
}

// Whether the side that a jump from p to q runs along is collapsed: told as a 3DM file's writer tells the side
// of its singular trim, by the jump's direction and the half of the domain it lies in.
bool AlongCollapsedSide(const Geom_BSplineSurface& surface, const gp_Pnt2d& p, const gp_Pnt2d& q, double tolerance)
{
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    surface.Bounds(u1, u2, v1, v2);
    const bool constantU = std::abs(q.X() - p.X()) <= std::abs(q.Y() - p.Y());
    const int side = constantU ? (p.X() >= (u1 + u2) / 2 ? 1 : 0) : (p.Y() >= (v1 + v2) / 2 ? 3 : 2);
    return Collapsed(surface, side, tolerance);
}

// Whether the surface's points from p to q all lie within the vertex's tolerance of it.
bool WithinVertex(const Geom_BSplineSurface& surface, const TopLoc_Location& location, const gp_Pnt2d& p,
                  const gp_Pnt2d& q, const TopoDS_Vertex& vertex)
{
    const gp_Pnt at = BRep_Tool::Pnt(vertex).Transformed(location.Transformation().Inverted());
    const double tolerance = BRep_Tool::Tolerance(vertex);
    const int samples = 16;
    for (int i = 0; i <= samples; ++i)
    {
        const gp_XY uv = p.XY() + (q.XY() - p.XY()) * (static_cast<double>(i) / samples);
        if (surface.Value(uv.X(), uv.Y()).SquareDistance(at) > tolerance * tolerance)
            return false;
    }
    return true;
}

TopoDS_Edge DegenerateEdge(const TopoDS_Face& face, const TopoDS_Vertex& vertex, const gp_Pnt2d& p, const gp_Pnt2d& q)
{
    const BRep_Builder builder;
    TopoDS_Edge edge;
    builder.MakeEdge(edge);
    builder.UpdateEdge(edge, new Geom2d_Line(p, gp_Dir2d(q.XY() - p.XY())), face, BRep_Tool::Tolerance(vertex));
    builder.Range(edge, 0, p.Distance(q));
    builder.Degenerated(edge, true);
    builder.Add(edge, vertex.Oriented(TopAbs_FORWARD));
    builder.Add(edge, vertex.Oriented(TopAbs_REVERSED));
    return edge;
}

// The degenerate edges that the wire's jumps along collapsed sides take, in the face's direction.
std::vector<TopoDS_Edge> Jumps(const TopoDS_Wire& wire, const TopoDS_Face& face, const Geom_BSplineSurface& surface,
                               const TopLoc_Location& location, double tolerance)
{
    const std::vector<Use> uses = Uses(wire, face);
    std::vector<TopoDS_Edge> jumps;
    // Each use's end goes on to the use starting at its vertex nearest in the parameter plane, nearest pairs first.
    NCollection_IndexedDataMap<TopoDS_Shape, std::vector<std::size_t>, TopTools_ShapeMapHasher> startingAt;
    for (std::size_t j = 0; j < uses.size(); ++j)
    {
        if (!startingAt.Contains(uses[j].first))
            startingAt.Add(uses[j].first, {});
        startingAt.ChangeFromKey(uses[j].first).push_back(j);
    }
    std::vector<std::tuple<double, std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < uses.size(); ++i)
        if (const std::vector<std::size_t>* next = startingAt.Seek(uses[i].last))
            for (const std::size_t j : *next)
                if (i != j || uses.size() == 1)
                    pairs.emplace_back(uses[i].end.SquareDistance(uses[j].start), i, j);
    std::sort(pairs.begin(), pairs.end());
    std::vector<bool> ended(uses.size()), started(uses.size());
    for (const auto& [distance, i, j] : pairs)
    {
        if (ended[i] || started[j])
            continue;
        ended[i] = started[j] = true;
        // As small a jump as a 3DM file's writer closes.
        if (distance <= 1e-24)
            continue;
        const gp_Pnt2d& p = uses[i].end;
        const gp_Pnt2d& q = uses[j].start;
        if (AlongCollapsedSide(surface, p, q, tolerance) && WithinVertex(surface, location, p, q, uses[i].last))
            jumps.push_back(DegenerateEdge(face, uses[i].last, p, q));
    }
    return jumps;
}
} // namespace

bool CloseJumpsAlongCollapsedSides(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& unchanged,
                                   double tolerance, const Handle(ShapeBuild_ReShape)& context)
{
    const BRep_Builder builder;
    bool any = false;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int f = 1; f <= faces.Extent(); ++f)
    {
        const TopoDS_Face face = TopoDS::Face(faces(f).Oriented(TopAbs_FORWARD));
        if (unchanged.Contains(face))
            continue;
        TopLoc_Location location;
        const auto surface = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face, location));
        if (surface.IsNull())
            continue;
        for (TopoDS_Iterator w(face); w.More(); w.Next())
        {
            if (w.Value().ShapeType() != TopAbs_WIRE)
                continue;
            const TopoDS_Wire& wire = TopoDS::Wire(w.Value());
            const std::vector<TopoDS_Edge> jumps = Jumps(wire, face, *surface, location, tolerance);
            if (jumps.empty())
                continue;
            // The wire as it stands alone, with the new edges running in the face's direction within it.
            const TopoDS_Wire alone = TopoDS::Wire(wire.Oriented(TopAbs_FORWARD));
            TopoDS_Wire closed;
            builder.MakeWire(closed);
            for (TopoDS_Iterator it(alone); it.More(); it.Next())
                builder.Add(closed, it.Value());
            for (const TopoDS_Edge& jump : jumps)
                builder.Add(closed, jump.Oriented(wire.Orientation() == TopAbs_REVERSED ? TopAbs_REVERSED : TopAbs_FORWARD));
            closed.Closed(alone.Closed());
            context->Replace(alone, closed);
            any = true;
        }
    }
    return any;
}
