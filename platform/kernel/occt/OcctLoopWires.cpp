#include "platform/kernel/occt/OcctLoopWires.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctCircleArcs.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <BRepBndLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>
#include <Precision.hxx>
#include <ShapeFix_Face.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace
{
struct Piece
{
    Handle(Geom_Curve) curve;
    double first = 0, last = 0;
    gp_Pnt start, end;
};

// A loop of one piece given as B-spline data that traces a circle becomes that circle: OCCT classifies and
// checks loops of exact circles in closed form, while on the B-spline data its work grows with the circle's
// size over the spacing of the loops. Pieces of longer chains stay as given: where an exact arc meets the
// next piece, the document's face normalisation joins their trims, rebuilding the arc's trim from its
// B-spline data, which no longer runs with the exact edge (2e-9 of a rounded rectangle's area moved).
void KeepExactCircle(Piece& piece, double tolerance)
{
    const std::optional<CircleArcForm> arc =
        CircleArcOf(Handle(Geom_BSplineCurve)::DownCast(piece.curve), piece.first, piece.last, tolerance);
    if (!arc)
        return;
    constexpr double turn = 2 * std::numbers::pi;
    piece.curve = new Geom_Circle(arc->frame, arc->radius);
    piece.first = 0;
    piece.last = std::abs(arc->sweep - turn) <= tolerance / arc->radius ? turn : std::min(arc->sweep, turn);
}

// The piece cut where its curve turns a corner (a B-spline's knot where the tangents on either side
// differ), so that what is swept from it or bounded by it gets a face or edge for each smooth stretch
// instead of one creased across the corner.
void AppendSmoothStretches(const Piece& piece, std::vector<Piece>& out)
{
    const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(piece.curve);
    std::vector<double> corners;
    if (!spline.IsNull())
        for (int i = spline->FirstUKnotIndex() + 1; i < spline->LastUKnotIndex(); ++i)
        {
            const double t = spline->Knot(i);
            if (t <= piece.first || t >= piece.last || spline->Multiplicity(i) < spline->Degree())
                continue;
            gp_Pnt p;
            gp_Vec before, after;
            spline->LocalD1(t, i - 1, i, p, before);
            spline->LocalD1(t, i, i + 1, p, after);
            if (before.Magnitude() > 0 && after.Magnitude() > 0 && before.Normalized().Dot(after.Normalized()) < 1 - 1e-9)
                corners.push_back(t);
        }
    double from = piece.first;
    corners.push_back(piece.last);
    for (double to : corners)
    {
        Piece stretch{piece.curve, from, to, piece.curve->Value(from), piece.curve->Value(to)};
        if (from == piece.first)
            stretch.start = piece.start;
        if (to == piece.last)
            stretch.end = piece.end;
        out.push_back(stretch);
        from = to;
    }
}

// The pieces split into chains: a chain ends where a piece's end comes back to the chain's first start, or,
// with openChains, where the next piece does not start at its end. False when a chain stays open without
// openChains.
bool SplitIntoChains(const std::vector<Piece>& pieces, double tolerance, bool openChains,
                     std::vector<std::vector<Piece>>& chains)
{
    std::vector<Piece> chain;
    for (const Piece& piece : pieces)
    {
        if (!chain.empty() && chain.back().end.Distance(piece.start) > tolerance)
        {
            if (!openChains)
                return false;
            chains.push_back(std::move(chain));
            chain.clear();
        }
        chain.push_back(piece);
        if (piece.end.Distance(chain.front().start) <= tolerance)
        {
            chains.push_back(std::move(chain));
            chain.clear();
        }
    }
    if (!chain.empty())
    {
        if (!openChains)
            return false;
        chains.push_back(std::move(chain));
    }
    return !chains.empty();
}

// One wire of the chain's pieces; each joint is one vertex wide enough for the gap it closes. An open
// chain has a vertex of its own at each end.
TopoDS_Wire MakeChainWire(const std::vector<Piece>& chain, double tolerance)
{
    const bool closed = chain.back().end.Distance(chain.front().start) <= tolerance;
    BRep_Builder builder;
    std::vector<TopoDS_Vertex> joints(chain.size() + (closed ? 0 : 1));
    for (std::size_t i = 0; i < joints.size(); ++i)
    {
        const bool end = !closed && (i == 0 || i == chain.size());
        const gp_Pnt& before = end && i == 0 ? chain.front().start : chain[(i + chain.size() - 1) % chain.size()].end;
        const gp_Pnt& after = end && i != 0 ? chain.back().end : chain[i % chain.size()].start;
        const gp_Pnt middle((before.XYZ() + after.XYZ()) / 2);
        builder.MakeVertex(joints[i], middle, std::max(tolerance, before.Distance(after)));
    }
    BRepBuilderAPI_MakeWire wire;
    for (std::size_t i = 0; i < chain.size(); ++i)
    {
        BRepBuilderAPI_MakeEdge edge(chain[i].curve, joints[i], joints[(i + 1) % joints.size()], chain[i].first,
                                     chain[i].last);
        if (!edge.IsDone())
            return {};
        wire.Add(edge.Edge());
        if (!wire.IsDone())
            return {};
    }
    return wire.Wire();
}

double BoxDiagonal(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    return box.IsVoid() ? 0 : std::sqrt(box.SquareExtent());
}

bool FindPlane(const std::vector<TopoDS_Wire>& wires, double tolerance, const IwVector3d& normal,
               const IwPoint3d* planePoint, gp_Pln& plane)
{
    const gp_Vec side(normal.x, normal.y, normal.z);
    if (planePoint)
    {
        if (side.Magnitude() < Precision::Confusion())
            return false;
        plane = gp_Pln(ToOcct(*planePoint), gp_Dir(side));
        return true;
    }
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const TopoDS_Wire& wire : wires)
        builder.Add(all, wire);
    BRepLib_FindSurface find(all, tolerance, true, true);
    const Handle(Geom_Plane) found = find.Found() ? Handle(Geom_Plane)::DownCast(find.Surface()) : nullptr;
    if (!found || find.ToleranceReached() > tolerance)
        return false;
    plane = found->Pln();
    if (side.Magnitude() >= Precision::Confusion() && gp_Vec(plane.Axis().Direction()).Dot(side) < 0)
        plane = gp_Pln(gp_Ax3(plane.Location(), plane.Axis().Direction().Reversed(), plane.XAxis().Direction()));
    return true;
}
} // namespace

bool OcctChainWires(const IwTArray<IwCurve*>& curves, double tolerance, bool openChains,
                    std::vector<TopoDS_Wire>& wires)
{
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < curves.GetSize(); ++i)
    {
        if (!curves[i])
            return false;
        const IwCurveGeometry& geometry = OcctGeometry(*curves[i]);
        if (geometry.curve3d.IsNull())
            return false;
        Piece piece{geometry.curve3d, geometry.interval.min, geometry.interval.max, {}, {}};
        piece.start = piece.curve->Value(piece.first);
        piece.end = piece.curve->Value(piece.last);
        pieces.push_back(piece);
    }
    std::vector<std::vector<Piece>> chains;
    if (!SplitIntoChains(pieces, tolerance, openChains, chains))
        return false;
    for (std::vector<Piece>& given : chains)
    {
        if (given.size() == 1)
            KeepExactCircle(given.front(), tolerance / 100);
        std::vector<Piece> chain;
        for (const Piece& piece : given)
            AppendSmoothStretches(piece, chain);
        wires.push_back(MakeChainWire(chain, tolerance));
        if (wires.back().IsNull())
            return false;
    }
    return true;
}

TopoDS_Face OcctPlanarFace(const std::vector<TopoDS_Wire>& wires, double tolerance, const IwVector3d& normal,
                           const IwPoint3d* planePoint)
{
    gp_Pln plane;
    if (wires.empty() || !FindPlane(wires, tolerance, normal, planePoint, plane))
        return {};
    // The loop reaching farthest surrounds the others.
    std::vector<double> sizes;
    for (const TopoDS_Wire& wire : wires)
        sizes.push_back(BoxDiagonal(wire));
    const std::size_t outer = std::max_element(sizes.begin(), sizes.end()) - sizes.begin();
    BRepBuilderAPI_MakeFace make(plane, wires[outer], true);
    for (std::size_t i = 0; make.IsDone() && i < wires.size(); ++i)
        if (i != outer)
            make.Add(wires[i]);
    if (!make.IsDone())
        return {};
    // Holes are turned to run against the outer loop.
    ShapeFix_Face fix(make.Face());
    fix.SetPrecision(tolerance);
    fix.FixOrientation();
    const TopoDS_Face made = fix.Face();
    if (made.IsNull() || !BRepCheck_Analyzer(made).IsValid())
        return {};
    return made;
}
