#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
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
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>
#include <Precision.hxx>
#include <ShapeFix_Face.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <vector>

namespace
{
struct Piece
{
    Handle(Geom_Curve) curve;
    double first = 0, last = 0;
    gp_Pnt start, end;
};

// The pieces split into loops: a loop ends where a piece's end comes back to the loop's first start.
// False when a piece does not start where the one before ended, or the last loop stays open.
bool SplitIntoLoops(const std::vector<Piece>& pieces, double tolerance, std::vector<std::vector<Piece>>& loops)
{
    std::vector<Piece> loop;
    for (const Piece& piece : pieces)
    {
        if (!loop.empty() && loop.back().end.Distance(piece.start) > tolerance)
            return false;
        loop.push_back(piece);
        if (piece.end.Distance(loop.front().start) <= tolerance)
        {
            loops.push_back(std::move(loop));
            loop.clear();
        }
    }
    return loop.empty() && !loops.empty();
}

// One wire of the loop's pieces; each joint is one vertex wide enough for the gap it closes.
TopoDS_Wire MakeLoopWire(const std::vector<Piece>& loop, double tolerance)
{
    BRep_Builder builder;
    std::vector<TopoDS_Vertex> joints(loop.size());
    for (std::size_t i = 0; i < loop.size(); ++i)
    {
        const gp_Pnt& before = loop[(i + loop.size() - 1) % loop.size()].end;
        const gp_Pnt& after = loop[i].start;
        const gp_Pnt middle((before.XYZ() + after.XYZ()) / 2);
        builder.MakeVertex(joints[i], middle, std::max(tolerance, before.Distance(after)));
    }
    BRepBuilderAPI_MakeWire wire;
    for (std::size_t i = 0; i < loop.size(); ++i)
    {
        BRepBuilderAPI_MakeEdge edge(loop[i].curve, joints[i], joints[(i + 1) % loop.size()], loop[i].first,
                                     loop[i].last);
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

IwStatus IwBrep::CreatePlanarFaceWith3DCurves(const IwTArray<IwCurve*>& curves, double tolerance,
                                              const IwVector3d& normal, const IwPoint3d* planePoint, IwFace*& face)
{
    face = nullptr;
    if (!(tolerance > 0))
        return IW_ERR_GENERAL;
    try
    {
        std::vector<Piece> pieces;
        for (std::size_t i = 0; i < curves.GetSize(); ++i)
        {
            if (!curves[i])
                return IW_ERR_GENERAL;
            const IwCurveGeometry& geometry = OcctGeometry(*curves[i]);
            if (geometry.curve3d.IsNull())
                return IW_ERR_GENERAL;
            Piece piece{geometry.curve3d, geometry.interval.min, geometry.interval.max, {}, {}};
            piece.start = piece.curve->Value(piece.first);
            piece.end = piece.curve->Value(piece.last);
            pieces.push_back(piece);
        }
        std::vector<std::vector<Piece>> loops;
        if (!SplitIntoLoops(pieces, tolerance, loops))
            return IW_ERR_GENERAL;
        std::vector<TopoDS_Wire> wires;
        for (const std::vector<Piece>& loop : loops)
        {
            wires.push_back(MakeLoopWire(loop, tolerance));
            if (wires.back().IsNull())
                return IW_ERR_GENERAL;
        }
        gp_Pln plane;
        if (!FindPlane(wires, tolerance, normal, planePoint, plane))
            return IW_ERR_GENERAL;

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
            return IW_ERR_GENERAL;
        // Holes are turned to run against the outer loop.
        ShapeFix_Face fix(make.Face());
        fix.SetPrecision(tolerance);
        fix.FixOrientation();
        const TopoDS_Face made = fix.Face();
        if (made.IsNull() || !BRepCheck_Analyzer(made).IsValid())
            return IW_ERR_GENERAL;

        IwShapeMap map;
        ImportOcctShape(*this, made, &map);
        face = dynamic_cast<IwFace*>(map.Find(made));
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
    return face ? IW_SUCCESS : IW_ERR_GENERAL;
}
