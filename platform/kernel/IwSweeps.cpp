/*
 * Sweeps curves or faces along a line, round an axis, to a point, along a path or with draft,
 * using OCCT shapes. The curve overloads build wires or spline walls and hand them to
 * ImportChecked, which puts the result into the region's B-rep. The face overloads run inside
 * RunOcctOperation, which delivers a new B-rep whose contents then replace the old ones. Both
 * routes go through CheckedShells, which answers an invalid sweep with a null shape. The helpers
 * signal failure by a null shape as well, and the public methods turn that into an error status.
 */
#include "platform/kernel/IwPrimitiveCreation.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctLoopWires.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctShells.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <Bnd_Box.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools_History.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtPC.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
std::vector<TopoDS_Face> Faces(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Face> faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        faces.push_back(TopoDS::Face(it.Current()));
    return faces;
}

// The swept faces as shells, those closing a volume as solids turned outwards, checked.
TopoDS_Shape CheckedShells(const TopoDS_Shape& swept)
{
    // Only the faces are carried on; loose wires or edges in the swept shape are dropped and the
    // shells are built anew. Null stands for no faces, no shells or a failed check, and the
    // callers have to test for it.
    const std::vector<TopoDS_Face> faces = Faces(swept);
    if (faces.empty())
        return {};
    TopoDS_Shape shells = OcctShellsOfFaces(faces);
    if (shells.IsNull() || !BRepCheck_Analyzer(shells).IsValid())
        return {};
    return shells;
}

// The swept faces regrouped and checked, put into the B-rep; a failure when they are not valid.
IwStatus ImportChecked(IwBrep& brep, const TopoDS_Shape& swept)
{
    const TopoDS_Shape result = CheckedShells(swept);
    if (result.IsNull())
        return IW_ERR_GENERAL;
    ImportOcctShape(brep, result);
    return IW_SUCCESS;
}

// Puts what `make` sweeps into the region's B-rep: the curves as wires (loops only when capped).
template <class Make>
IwStatus SweepCurves(IwRegion* region, const IwTArray<IwCurve*>& curves, bool capEnds, Make&& make)
{
    // `make` is called with one base at a time and may return a null shape to refuse it, which
    // ends the whole sweep. The region is tested first because its B-rep is read straight after.
    if (!region)
        return IW_ERR_GENERAL;
    IwBrep& brep = *region->GetBrep();
    // A B-rep whose tolerance is zero would leave the chaining no room for gaps, so OCCT's own
    // confusion distance stands in.
    const double tolerance = brep.GetTolerance() > 0 ? brep.GetTolerance() : Precision::Confusion();
    // OCCT throws Standard_Failure for many kinds of bad geometry; catching it here means callers
    // see a status and no exception.
    try
    {
        std::vector<TopoDS_Wire> wires;
        if (!OcctChainWires(curves, tolerance, !capEnds, wires))
            return IW_ERR_GENERAL;
        BRep_Builder builder;
        TopoDS_Compound swept;
        builder.MakeCompound(swept);
        std::vector<TopoDS_Shape> bases;
        // With caps the wires go together into one planar face, which sweeps to a body with its
        // end faces. Without caps each wire is swept by itself and gives walls alone.
        if (capEnds)
            bases.push_back(OcctPlanarFace(wires, tolerance, {}, nullptr));
        else
            bases.assign(wires.begin(), wires.end());
        for (const TopoDS_Shape& base : bases)
        {
            const TopoDS_Shape made = base.IsNull() ? TopoDS_Shape() : make(base);
            if (made.IsNull())
                return IW_ERR_GENERAL;
            builder.Add(swept, made);
        }
        // The import waits until every base has been swept, so a base that fails in the loop
        // leaves the B-rep as it was.
        return ImportChecked(brep, swept);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

// The centre of the shape's box.
gp_Pnt BoxCentre(const TopoDS_Shape& shape)
{
    // Bnd_Box::Get throws on a void box, so the shape must have some geometry.
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return gp_Pnt((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
}

// Ruled walls from the first wire to the second (or to a vertex).
TopoDS_Shape Ruled(const TopoDS_Wire& from, const TopoDS_Shape& to)
{
    // The first argument asks for a shell instead of a solid, the second for straight ruled faces
    // between the sections instead of one smooth surface through them.
    BRepOffsetAPI_ThruSections walls(false, true);
    walls.AddWire(from);
    if (to.ShapeType() == TopAbs_VERTEX)
        walls.AddVertex(TopoDS::Vertex(to));
    else
        walls.AddWire(TopoDS::Wire(to));
    walls.Build();
    return walls.IsDone() ? walls.Shape() : TopoDS_Shape();
}

// The curve over its interval as a B-spline without weights: the exact form when it has none, else an
// approximation within the tolerance.
Handle(Geom_BSplineCurve) NonRationalSpline(const IwCurveGeometry& geometry, double tolerance)
{
    // The path needs this form because TranslationalSurface uses its poles as plain offsets and
    // takes weights from the profile alone. The poles of a rational arc, used without their
    // weights, would describe a different curve.
    if (geometry.curve3d.IsNull())
        return nullptr;
    const Handle(Geom_Curve) trimmed =
        new Geom_TrimmedCurve(geometry.curve3d, geometry.interval.min, geometry.interval.max);
    Handle(Geom_BSplineCurve) spline = GeomConvert::CurveToBSplineCurve(trimmed);
    if (spline.IsNull() || !spline->IsRational())
        return spline;
    // The approximation is C2 with at most 200 segments of degree 8 or less. Without a result the
    // function returns null, which the callers must check before using the path.
    GeomConvert_ApproxCurve approx(trimmed, tolerance, GeomAbs_C2, 200, 8);
    return approx.HasResult() ? approx.Curve() : nullptr;
}

// The profile moved along the path without turning: the tensor product whose rows are the profile's
// poles moved by each path pole's offset from the path's start, each row keeping the profile's weights
// (the path's basis sums to one, so the weights factor out).
Handle(Geom_BSplineSurface) TranslationalSurface(const Handle(Geom_BSplineCurve)& profile,
                                                 const Handle(Geom_BSplineCurve)& path)
{
    // Only offsets from the first path pole count, so the path may lie anywhere and the profile
    // stays where it is. With path poles (2,0,0) and (2,0,5), a profile pole (1,0,0) gives the
    // surface poles (1,0,0) and (1,0,5). The profile runs along u and the path along v.
    const gp_Pnt start = path->Pole(1);
    TColgp_Array2OfPnt poles(1, profile->NbPoles(), 1, path->NbPoles());
    TColStd_Array2OfReal weights(1, profile->NbPoles(), 1, path->NbPoles());
    for (int i = 1; i <= profile->NbPoles(); ++i)
        for (int j = 1; j <= path->NbPoles(); ++j)
        {
            poles(i, j) = profile->Pole(i).Translated(gp_Vec(start, path->Pole(j)));
            weights(i, j) = profile->Weight(i);
        }
    return new Geom_BSplineSurface(poles, weights, profile->Knots(), path->Knots(), profile->Multiplicities(),
                                   path->Multiplicities(), profile->Degree(), path->Degree(),
                                   profile->IsPeriodic(), false);
}

// The walls ruled from each loop of the planar face to the loops of the face shrunk at the angle (radians)
// and moved along the vector, every loop keeping its corners; null when the offset makes loops vanish or
// merge.
TopoDS_Shape DraftWalls(const TopoDS_Face& face, const gp_Vec& along, double angle)
{
    // Intersection joins extend neighbouring edges until they meet, where arc joins would put an
    // extra rounding edge at a corner that the loop below does not have.
    BRepOffsetAPI_MakeOffset offset(face, GeomAbs_Intersection);
    // A negative offset shrinks the face. For a vector 10 long and an angle of pi/4 the offset is
    // -10 * tan(pi/4) = -10, so the walls lean in by as much as they rise. A negative angle turns
    // the sign round and the walls lean outwards.
    offset.Perform(-along.Magnitude() * std::tan(angle));
    if (!offset.IsDone())
        return {};
    gp_Trsf lift;
    lift.SetTranslation(along);
    const TopoDS_Shape top = BRepBuilderAPI_Transform(offset.Shape(), lift, true).Shape();
    std::vector<TopoDS_Wire> tops, bottoms;
    for (TopExp_Explorer it(top, TopAbs_WIRE); it.More(); it.Next())
        tops.push_back(TopoDS::Wire(it.Current()));
    for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next())
        bottoms.push_back(TopoDS::Wire(it.Current()));
    if (tops.size() != bottoms.size())
        return {};
    // Each loop rises to the offset loop nearest above it.
    BRep_Builder builder;
    TopoDS_Compound walls;
    builder.MakeCompound(walls);
    std::vector<bool> used(tops.size(), false);
    for (const TopoDS_Wire& bottom : bottoms)
    {
        const gp_Pnt above = BoxCentre(bottom).Translated(along);
        // The value tops.size() means that no loop has been picked yet. Loops marked in `used` are
        // passed over, so two bottom loops never share a top loop.
        std::size_t best = tops.size();
        for (std::size_t i = 0; i < tops.size(); ++i)
            if (!used[i] &&
                (best == tops.size() || BoxCentre(tops[i]).Distance(above) < BoxCentre(tops[best]).Distance(above)))
                best = i;
        if (best == tops.size())
            return {};
        used[best] = true;
        const TopoDS_Shape wall = Ruled(bottom, tops[best]);
        if (wall.IsNull())
            return {};
        builder.Add(walls, wall);
    }
    return walls;
}

// Replaces the B-rep's contents by what `sweep` makes of each listed face (the face's own shapes and the
// walls and caps it adds), sewn and checked.
template <class Sweep> IwStatus ReplaceByFaceSweeps(IwBrep& brep, const IwTArray<IwFace*>& faces, Sweep&& sweep)
{
    // `sweep` returns the pieces for one face, and a null piece among them gives up the whole
    // operation. The new contents come from these pieces alone, so faces of the B-rep that are not
    // in the list are not carried over.
    if (faces.GetSize() == 0)
        return IW_ERR_GENERAL;
    const double tolerance = std::max(brep.GetTolerance(), Precision::Confusion());
    IwBrep* swept = nullptr;
    const IwStatus status = RunOcctOperation(
        *brep.GetContext(), {&brep}, brep.GetTolerance(),
        [&](const std::vector<TopoDS_Shape>&, const IwShapeMap& map, const Message_ProgressRange&)
        {
            // One sewing takes the pieces of all the faces, so walls join their own base face and
            // also the pieces of neighbouring faces wherever edges lie within the tolerance.
            BRepBuilderAPI_Sewing sewing(tolerance);
            for (std::size_t i = 0; i < faces.GetSize(); ++i)
            {
                const TopoDS_Shape face = map.FindShape(faces[i]);
                // An empty run carries no result shape; this is how the callback reports failure
                // from inside the operation.
                if (face.IsNull())
                    return IwOcctRun{};
                for (const TopoDS_Shape& piece : sweep(TopoDS::Face(face)))
                {
                    if (piece.IsNull())
                        return IwOcctRun{};
                    sewing.Add(piece);
                }
            }
            sewing.Perform();
            IwOcctRun run;
            run.result = CheckedShells(sewing.SewedShape());
            // The history is left empty, so nothing in the result is recorded as coming from an
            // old face or edge. The linear sweep of faces differs here: it merges the history of
            // its prisms.
            run.history = new BRepTools_History;
            return run;
        },
        swept);
    if (status != IW_SUCCESS)
        return status;
    // The new B-rep is owned here and serves only to hand over its contents; the caller's IwBrep
    // object itself stays in place.
    std::unique_ptr<IwBrep> result(swept);
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}

// Whether the wire passes through the axis: where it meets the axis it comes from one side and goes on to
// the other, so that turning it would make a surface through itself. Touching the axis, at a point or along
// a stretch, stays on one side and is allowed.
bool CrossesAxis(const TopoDS_Wire& wire, const gp_Ax1& axis, double tolerance)
{
    const Handle(Geom_Line) line = new Geom_Line(axis);
    const gp_XYZ origin = axis.Location().XYZ(), direction = axis.Direction().XYZ();
    // The way from the axis to each point along the wire, in its order.
    std::vector<gp_XYZ> offsets;
    // The explorer follows the wire from edge to connected edge. The side test below compares
    // successive points, so a plain TopExp_Explorer, which does not promise that order, would not
    // do.
    for (BRepTools_WireExplorer it(wire); it.More(); it.Next())
    {
        double a = 0, b = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(it.Current(), a, b);
        if (curve.IsNull())
            continue;
        std::vector<double> ts;
        // These 33 even samples show which side the curve is on but can step right over the axis.
        // The extrema added below are the parameters where the curve comes closest to it, so a
        // meeting point is sampled as well.
        for (int i = 0; i <= 32; ++i)
            ts.push_back(a + (b - a) * i / 32);
        GeomAPI_ExtremaCurveCurve extrema(curve, line, a, b, -Precision::Infinite(), Precision::Infinite());
        for (int i = 1; i <= extrema.NbExtrema(); ++i)
        {
            double t = 0, u = 0;
            extrema.Parameters(i, t, u);
            ts.push_back(t);
        }
        std::sort(ts.begin(), ts.end());
        // The samples were sorted along the curve; a reversed edge runs the other way in the wire,
        // so its samples are turned round to keep the sequence continuous.
        if (it.Current().Orientation() == TopAbs_REVERSED)
            std::reverse(ts.begin(), ts.end());
        for (double t : ts)
        {
            const gp_XYZ d = curve->Value(t).XYZ() - origin;
            // Taking away the part along the axis leaves the perpendicular offset. With the z axis
            // through the origin, the point (3,0,7) gives (3,0,0).
            offsets.push_back(d - direction * d.Dot(direction));
        }
    }
    // A closed wire goes on round to its start.
    if (BRep_Tool::IsClosed(wire))
        offsets.insert(offsets.end(), offsets.begin(), offsets.end());
    // `side` is the last offset that was clear of the axis, and `touched` tells whether the axis
    // has been met since. The pointer goes into `offsets`, which must not change during the loop.
    const gp_XYZ* side = nullptr;
    bool touched = false;
    for (const gp_XYZ& offset : offsets)
    {
        if (offset.Modulus() <= tolerance)
        {
            touched = true;
            continue;
        }
        // Offsets (2,0,0), (0,0,0), (-1,0,0) give the dot product -2 after a touch, which is a
        // crossing; ending at (1,0,0) instead gives 2 and is allowed. Without `touched`, a curve
        // that winds round the axis at a distance would be refused, though it never meets it.
        if (side && touched && side->Dot(offset) < 0)
            return true;
        side = &offset;
        touched = false;
    }
    return false;
}
} // namespace

IwStatus IwPrimitiveCreation::CreateLinearSweep(const IwTArray<IwCurve*>& curves, const IwVector3d& direction,
                                                double distance, long, bool capEnds)
{
    // The direction is not normalised, so its length counts: (0,0,2) with distance 5 sweeps 10. A
    // negative distance sweeps the opposite way. The test on the product catches a zero direction
    // and a zero distance alike.
    const gp_Vec along = gp_Vec(direction.x, direction.y, direction.z) * distance;
    if (along.Magnitude() <= Precision::Confusion())
        return IW_ERR_GENERAL;
    // The last argument makes the prism from a copy of the base, as the wires made here have no
    // attributes to keep through a history.
    return SweepCurves(m_region, curves, capEnds,
                       [&](const TopoDS_Shape& base) { return BRepPrimAPI_MakePrism(base, along, true).Shape(); });
}

IwStatus IwPrimitiveCreation::CreateLinearSweep(const IwTArray<IwFace*>& faces, const IwVector3d& direction,
                                                double distance, long, bool capEnds)
{
    const gp_Vec along = gp_Vec(direction.x, direction.y, direction.z) * distance;
    if (!m_region || faces.GetSize() == 0 || along.Magnitude() <= Precision::Confusion())
        return IW_ERR_GENERAL;
    IwBrep& brep = *m_region->GetBrep();
    IwBrep* swept = nullptr;
    const IwStatus status = RunOcctOperation(
        *brep.GetContext(), {&brep}, brep.GetTolerance(),
        [&](const std::vector<TopoDS_Shape>&, const IwShapeMap& map, const Message_ProgressRange&)
        {
            IwOcctRun run;
            run.history = new BRepTools_History;
            BRep_Builder builder;
            TopoDS_Compound all;
            builder.MakeCompound(all);
            for (std::size_t i = 0; i < faces.GetSize(); ++i)
            {
                const TopoDS_Shape face = map.FindShape(faces[i]);
                if (face.IsNull())
                    return IwOcctRun{};
                std::vector<TopoDS_Shape> bases;
                // A face sweeps to a body that includes the face itself and its moved copy, while
                // its wires sweep to the side walls alone, holes included.
                if (capEnds)
                    bases.push_back(face);
                else
                    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
                        bases.push_back(w.Current());
                for (const TopoDS_Shape& base : bases)
                {
                    // Not copied: the walls rise from the face's own edges, which keep their attributes.
                    BRepPrimAPI_MakePrism prism(base, along, false);
                    builder.Add(all, prism.Shape());
                    TopTools_ListOfShape arguments;
                    arguments.Append(base);
                    // Each prism knows only what came of its own base. Merging them gives the
                    // operation one history covering all the faces, from which old shapes can be
                    // traced to new ones.
                    run.history->Merge(new BRepTools_History(arguments, prism));
                }
            }
            run.result = CheckedShells(all);
            return run;
        },
        swept);
    if (status != IW_SUCCESS)
        return status;
    std::unique_ptr<IwBrep> result(swept);
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}

IwStatus IwPrimitiveCreation::CreateRotationalSweep(const IwTArray<IwCurve*>& curves, const IwPoint3d& axisPoint,
                                                    const IwVector3d& axisDirection, double degrees, long, long)
{
    const gp_Vec along(axisDirection.x, axisDirection.y, axisDirection.z);
    // gp_Dir throws on a zero vector and is built outside any try block, so the axis must be
    // tested before it.
    if (along.Magnitude() <= Precision::Confusion() || std::abs(degrees) <= Precision::Angular())
        return IW_ERR_GENERAL;
    const gp_Ax1 axis(gp_Pnt(axisPoint.x, axisPoint.y, axisPoint.z), gp_Dir(along));
    // A whole turn or more, in either direction, uses the overload without an angle and closes on
    // itself: 360, -360 and 720 degrees all give a single full revolution.
    const bool full = std::abs(degrees) >= 360;
    const double radians = degrees * std::numbers::pi / 180;
    // The limit for lying on the axis is much tighter than the modelling tolerance: 0.01 gives
    // 0.0001, while 0.000001 would give less than the confusion distance, which then applies. A
    // null region gets a value too, since SweepCurves is what refuses it.
    const double onAxis = m_region ? std::max(m_region->GetBrep()->GetTolerance() / 100, Precision::Confusion())
                                   : Precision::Confusion();
    // Passing false for the caps means that open chains are accepted and wires are turned, so a
    // partial turn has no end faces.
    return SweepCurves(m_region, curves, false,
                       [&](const TopoDS_Shape& wire) -> TopoDS_Shape
                       {
                           if (CrossesAxis(TopoDS::Wire(wire), axis, onAxis))
                               return {};
                           return full ? BRepPrimAPI_MakeRevol(wire, axis, true).Shape()
                                       : BRepPrimAPI_MakeRevol(wire, axis, radians, true).Shape();
                       });
}

IwStatus IwPrimitiveCreation::CreateSweepToPoint(const IwTArray<IwCurve*>& curves, const IwPoint3d& apex, long)
{
    const gp_Pnt tip(apex.x, apex.y, apex.z);
    const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(tip).Vertex();
    // The chains are swept without caps, so the result is the walls up to the apex and the base
    // stays open.
    return SweepCurves(m_region, curves, false,
                       [&](const TopoDS_Shape& wire) -> TopoDS_Shape
                       {
                           // A chain through the apex would fold a wall onto itself.
                           for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next())
                           {
                               const BRepAdaptor_Curve edge(TopoDS::Edge(it.Current()));
                               Extrema_ExtPC extrema(tip, edge);
                               // Extrema are numbered from 1, and the squared distance is held
                               // against the squared confusion value. The null shape returned
                               // makes SweepCurves fail as a whole, even if other chains were
                               // fine.
                               for (int i = 1; extrema.IsDone() && i <= extrema.NbExt(); ++i)
                                   if (extrema.SquareDistance(i) <= Precision::SquareConfusion())
                                       return {};
                           }
                           return Ruled(TopoDS::Wire(wire), vertex);
                       });
}

IwStatus IwPrimitiveCreation::CreateCurveSweep(const IwTArray<IwCurve*>& curves, const IwCurve& path, double,
                                               long)
{
    if (!m_region || curves.GetSize() == 0)
        return IW_ERR_GENERAL;
    IwBrep& brep = *m_region->GetBrep();
    const double tolerance = std::max(brep.GetTolerance(), Precision::Confusion());
    try
    {
        // The path may stray by a tenth of the sewing tolerance, which leaves most of that
        // tolerance for gaps between the profile curves themselves.
        const Handle(Geom_BSplineCurve) along = NonRationalSpline(OcctGeometry(path), tolerance / 10);
        if (along.IsNull())
            return IW_ERR_GENERAL;
        BRepBuilderAPI_Sewing sewing(tolerance);
        // The curves are not chained first. Each gets its own wall, and the sewing joins walls
        // whose edges meet, so the order of the curves and their directions do not have to match
        // up.
        for (std::size_t i = 0; i < curves.GetSize(); ++i)
        {
            if (!curves[i])
                return IW_ERR_GENERAL;
            const IwCurveGeometry& geometry = OcctGeometry(*curves[i]);
            if (geometry.curve3d.IsNull())
                return IW_ERR_GENERAL;
            // The profile may stay rational, unlike the path, because the surface carries the
            // profile's weights.
            const Handle(Geom_BSplineCurve) profile = GeomConvert::CurveToBSplineCurve(
                new Geom_TrimmedCurve(geometry.curve3d, geometry.interval.min, geometry.interval.max));
            BRepBuilderAPI_MakeFace face(TranslationalSurface(profile, along), Precision::Confusion());
            if (!face.IsDone())
                return IW_ERR_GENERAL;
            sewing.Add(face.Face());
        }
        sewing.Perform();
        return ImportChecked(brep, sewing.SewedShape());
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwPrimitiveCreation::CreateDraftSweep(const IwTArray<IwCurve*>& curves, const IwVector3d& direction,
                                               double distance, double angle, long)
{
    const gp_Vec along = gp_Vec(direction.x, direction.y, direction.z) * distance;
    // The offset grows with the tangent, which has no bound towards pi/2. Writing the test as a
    // negated less-than also refuses an angle that is not a number, since every comparison with
    // one is false.
    if (!m_region || along.Magnitude() <= Precision::Confusion() || !(std::abs(angle) < std::numbers::pi / 2))
        return IW_ERR_GENERAL;
    IwBrep& brep = *m_region->GetBrep();
    const double tolerance = brep.GetTolerance() > 0 ? brep.GetTolerance() : Precision::Confusion();
    try
    {
        std::vector<TopoDS_Wire> wires;
        // Open chains are refused here, as the offset works on a planar face and that needs closed
        // loops.
        if (!OcctChainWires(curves, tolerance, false, wires))
            return IW_ERR_GENERAL;
        const TopoDS_Face face = OcctPlanarFace(wires, tolerance, {}, nullptr);
        const TopoDS_Shape walls = face.IsNull() ? TopoDS_Shape() : DraftWalls(face, along, angle);
        // Only the leaning walls are imported; neither the base face nor the shrunken top face is
        // added.
        return walls.IsNull() ? IW_ERR_GENERAL : ImportChecked(brep, walls);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwPrimitiveCreation::CreateDraftSweep(const IwTArray<IwFace*>& faces, const IwVector3d& direction,
                                               double distance, double angle, long)
{
    const gp_Vec along = gp_Vec(direction.x, direction.y, direction.z) * distance;
    if (!m_region || along.Magnitude() <= Precision::Confusion() || !(std::abs(angle) < std::numbers::pi / 2))
        return IW_ERR_GENERAL;
    IwBrep& brep = *m_region->GetBrep();
    const double tolerance = brep.GetTolerance() > 0 ? brep.GetTolerance() : Precision::Confusion();
    return ReplaceByFaceSweeps(brep, faces,
                               [&](const TopoDS_Face& face)
                               {
                                   // The offset needs the face on its exact plane; the walls sew to the face.
                                   std::vector<TopoDS_Wire> wires;
                                   for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next())
                                       wires.push_back(TopoDS::Wire(it.Current()));
                                   const TopoDS_Face planar = OcctPlanarFace(wires, tolerance, {}, nullptr);
                                   // The original face goes in beside the walls and closes the
                                   // bottom, while the top stays open. If no planar face can be
                                   // made, the null shape in the list makes ReplaceByFaceSweeps
                                   // fail.
                                   return std::vector<TopoDS_Shape>{
                                       face, planar.IsNull() ? TopoDS_Shape() : DraftWalls(planar, along, angle)};
                               });
}

IwStatus IwPrimitiveCreation::CreateSweepToPoint(const IwTArray<IwFace*>& faces, const IwPoint3d& apex, long)
{
    if (!m_region)
        return IW_ERR_GENERAL;
    const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(apex.x, apex.y, apex.z)).Vertex();
    return ReplaceByFaceSweeps(*m_region->GetBrep(), faces,
                               [&](const TopoDS_Face& face)
                               {
                                   // The face closes the base, and the walls from its outer loop
                                   // and from any holes all run to the same apex.
                                   std::vector<TopoDS_Shape> pieces{face};
                                   for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
                                       pieces.push_back(Ruled(TopoDS::Wire(w.Current()), vertex));
                                   return pieces;
                               });
}

IwStatus IwPrimitiveCreation::CreateCurveSweepFromFaces(const IwTArray<IwFace*>& faces, const IwCurve& path,
                                                        bool capEnds)
{
    if (!m_region)
        return IW_ERR_GENERAL;
    IwBrep& brep = *m_region->GetBrep();
    const Handle(Geom_BSplineCurve) along =
        NonRationalSpline(OcctGeometry(path), std::max(brep.GetTolerance(), Precision::Confusion()) / 10);
    if (along.IsNull())
        return IW_ERR_GENERAL;
    gp_Trsf toEnd;
    // This is the same shift that TranslationalSurface gives the last row of poles, so the moved
    // copy of the face meets the far edges of the walls and can be sewn to them.
    toEnd.SetTranslation(along->StartPoint(), along->EndPoint());
    return ReplaceByFaceSweeps(brep, faces,
                               [&](const TopoDS_Face& face)
                               {
                                   std::vector<TopoDS_Shape> pieces{face};
                                   if (capEnds)
                                       pieces.push_back(BRepBuilderAPI_Transform(face, toEnd, true).Shape());
                                   // The map holds an edge once even when the face uses it twice,
                                   // so no edge gets two walls.
                                   TopTools_IndexedMapOfShape edges;
                                   TopExp::MapShapes(face, TopAbs_EDGE, edges);
                                   for (int i = 1; i <= edges.Extent(); ++i)
                                   {
                                       // A seam's wall would lie inside the swept solid.
                                       const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
                                       double a = 0, b = 0;
                                       const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, a, b);
                                       // Edges without a 3D curve, such as the degenerate one at a
                                       // cone's tip, have no length to sweep and are passed over
                                       // without failing the operation.
                                       if (curve.IsNull() || BRep_Tool::IsClosed(edge, face))
                                           continue;
                                       const Handle(Geom_BSplineCurve) profile =
                                           GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, a, b));
                                       BRepBuilderAPI_MakeFace wall(TranslationalSurface(profile, along),
                                                                    Precision::Confusion());
                                       // A wall that cannot be built is handed on as a null shape
                                       // on purpose: the whole sweep then fails, where leaving it
                                       // out would open a gap in the result.
                                       pieces.push_back(wall.IsDone() ? TopoDS_Shape(wall.Face()) : TopoDS_Shape());
                                   }
                                   return pieces;
                               });
}
