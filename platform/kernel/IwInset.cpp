#include "platform/kernel/IwOffsetExecutive.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctBooleanRun.h"
#include "platform/kernel/occt/OcctCheckedOperation.h"
#include "platform/kernel/occt/OcctLoopWires.h"
#include "platform/kernel/occt/OcctOwnCopy.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <numeric>
#include <optional>

namespace
{
// The chosen faces in groups that share edges (faces meeting at a corner only are apart).
std::vector<std::vector<TopoDS_Face>> EdgeConnectedGroups(const std::vector<TopoDS_Face>& faces)
{
    std::vector<std::size_t> group(faces.size());
    std::iota(group.begin(), group.end(), 0);
    auto root = [&](std::size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    TopTools_IndexedMapOfShape edgesOf;
    std::vector<TopTools_IndexedMapOfShape> edges(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i)
        TopExp::MapShapes(faces[i], TopAbs_EDGE, edges[i]);
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (std::size_t j = i + 1; j < faces.size(); ++j)
            for (int k = 1; k <= edges[i].Extent(); ++k)
                if (edges[j].Contains(edges[i](k)))
                {
                    group[root(j)] = root(i);
                    break;
                }
    std::vector<std::vector<TopoDS_Face>> groups;
    std::vector<long> index(faces.size(), -1);
    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        const std::size_t r = root(i);
        if (index[r] < 0)
        {
            index[r] = long(groups.size());
            groups.emplace_back();
        }
        groups[index[r]].push_back(faces[i]);
    }
    return groups;
}

// The group as one planar face, oriented as in the solid; null when it is not one.
TopoDS_Face OneFace(const std::vector<TopoDS_Face>& group, double tolerance)
{
    if (group.size() == 1)
        return group.front();
    BRepBuilderAPI_Sewing sewing(tolerance);
    for (const TopoDS_Face& face : group)
        sewing.Add(face);
    sewing.Perform();
    ShapeUpgrade_UnifySameDomain unify(sewing.SewedShape(), false, true, false);
    unify.Build();
    TopExp_Explorer faces(unify.Shape(), TopAbs_FACE);
    if (!faces.More())
        return {};
    const TopoDS_Face face = TopoDS::Face(faces.Current());
    faces.Next();
    return faces.More() ? TopoDS_Face() : face;
}

double Area(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(shape, properties);
    return properties.Mass();
}

// The face with its boundary moved by the offset in its plane (outward for a positive one), as a face on its
// plane running the face's way; null when nothing is left.
TopoDS_Face InnerFace(const TopoDS_Face& face, const gp_Pln& plane, const gp_Dir& outward, double wallOffset,
                      double tolerance)
{
    if (std::abs(wallOffset) < 1e-12)
        return face;
    const double area = Area(face);
    for (double sign : {1.0, -1.0})
    {
        BRepOffsetAPI_MakeOffset offset(TopoDS::Face(face.Oriented(TopAbs_FORWARD)), GeomAbs_Intersection);
        offset.Perform(sign * wallOffset);
        if (!offset.IsDone())
            continue;
        std::vector<TopoDS_Wire> wires;
        for (TopExp_Explorer explorer(offset.Shape(), TopAbs_WIRE); explorer.More(); explorer.Next())
            wires.push_back(TopoDS::Wire(explorer.Current()));
        const gp_Pnt origin = plane.Location();
        const IwPoint3d point{origin.X(), origin.Y(), origin.Z()};
        const TopoDS_Face inner =
            wires.empty() ? TopoDS_Face()
                          : OcctPlanarFace(wires, tolerance, {outward.X(), outward.Y(), outward.Z()}, &point);
        // OCCT's sign of a face offset is taken from the result: the border must take area or add it.
        if (!inner.IsNull() && (wallOffset > 0 ? Area(inner) > area : Area(inner) < area))
            return inner;
    }
    return {};
}

// The group as one planar face and its plane, when it is one.
std::optional<gp_Pln> OnePlane(const std::vector<TopoDS_Face>& group, double tolerance, TopoDS_Face& face)
{
    face = OneFace(group, tolerance);
    Handle(Geom_Plane) surface = face.IsNull() ? nullptr : Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
    if (surface.IsNull())
        return {};
    return surface->Pln();
}

// The planar face with its boundary moved by the offset, swept along its normal by the height; null when
// nothing is left.
TopoDS_Shape PlanarPushedPart(const TopoDS_Face& face, const gp_Pln& plane, double wallOffset, double height,
                              double tolerance)
{
    gp_Dir outward = plane.Axis().Direction();
    if (face.Orientation() == TopAbs_REVERSED)
        outward.Reverse();
    const TopoDS_Face inner = InnerFace(face, plane, outward, wallOffset, tolerance);
    if (inner.IsNull())
        return {};
    // Pushed in, the part sweeps into the material from the face; pulled out, away from it.
    BRepPrimAPI_MakePrism prism(inner, gp_Vec(outward) * -height);
    return prism.IsDone() ? prism.Shape() : TopoDS_Shape();
}

bool IsSolidWithVolume(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    return TopExp_Explorer(shape, TopAbs_SOLID).More() && properties.Mass() > 0;
}

// The faces of a thickened group that are not its walls: the group's own faces and their moved copies, which
// touch none of the group's edges.
std::vector<TopoDS_Face> ThickenedCaps(const TopoDS_Shape& slab, const TopoDS_Shape& group)
{
    TopTools_IndexedMapOfShape groupFaces, groupEdges;
    TopExp::MapShapes(group, TopAbs_FACE, groupFaces);
    TopExp::MapShapes(group, TopAbs_EDGE, groupEdges);
    std::vector<TopoDS_Face> caps;
    for (TopExp_Explorer faces(slab, TopAbs_FACE); faces.More(); faces.Next())
    {
        bool wall = false;
        for (TopExp_Explorer edges(faces.Current(), TopAbs_EDGE); edges.More() && !wall; edges.Next())
            wall = groupEdges.Contains(edges.Current());
        if (groupFaces.Contains(faces.Current()) || !wall)
            caps.push_back(TopoDS::Face(faces.Current()));
    }
    return caps;
}

// A curved group (or planar faces at an angle) pushed: the faces thickened along their normals by the
// height, walls square to them along the group's boundary, then the walls moved by the offset (outward for
// a positive one) while the faces and their copies stay. Null when OCCT fails or nothing is left.
TopoDS_Shape CurvedPushedPart(const std::vector<TopoDS_Face>& group, double wallOffset, double height,
                              double tolerance, const Message_ProgressRange& progress)
{
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (const TopoDS_Face& face : group)
        builder.Add(shell, face);
    // OCCT's offsets change what they are given: the group is thickened as a copy, apart from the solid.
    const TopoDS_Shape faces = BRepBuilderAPI_Copy(shell).Shape();
    BRepOffset_MakeOffset thicken;
    thicken.Initialize(faces, -height, tolerance, BRepOffset_Skin, false, false, GeomAbs_Intersection, true);
    thicken.MakeOffsetShape(progress);
    if (!thicken.IsDone() || !IsSolidWithVolume(thicken.Shape()))
        return {};
    const TopoDS_Shape slab = thicken.Shape();
    const std::vector<TopoDS_Face> caps = ThickenedCaps(slab, faces);
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(slab, TopAbs_FACE, all);
    // A closed group (a whole sphere) has no boundary and so no border.
    if (std::abs(wallOffset) < 1e-12 || int(caps.size()) == all.Extent())
        return slab;
    BRepOffset_MakeOffset walls;
    walls.Initialize(slab, wallOffset, tolerance, BRepOffset_Skin, false, false, GeomAbs_Intersection, false);
    for (const TopoDS_Face& cap : caps)
        walls.SetOffsetOnFace(cap, 0.0);
    walls.MakeOffsetShape(progress);
    return walls.IsDone() && IsSolidWithVolume(walls.Shape()) ? walls.Shape() : TopoDS_Shape();
}

// The group's faces pushed by the height with their boundary moved by the wall offset; null when it fails.
TopoDS_Shape PushedPart(const std::vector<TopoDS_Face>& group, double wallOffset, double height, double tolerance,
                        const Message_ProgressRange& progress)
{
    // One planar region is offset in its plane, which OCCT does more surely than a solid offset.
    TopoDS_Face face;
    const std::optional<gp_Pln> plane = OnePlane(group, tolerance, face);
    return plane ? PlanarPushedPart(face, *plane, wallOffset, height, tolerance)
                 : CurvedPushedPart(group, wallOffset, height, tolerance, progress);
}

// The volume each group's part inside its border sweeps when pushed by the height; with a groove, only the
// band of the groove's width along the border. Null when a group fails.
TopoDS_Shape PushedParts(const TopoDS_Shape& solid, const TopTools_ListOfShape& chosen, double border, bool expand,
                         double grooveWidth, double height, double tolerance, const Message_ProgressRange& progress)
{
    std::vector<TopoDS_Face> faces;
    TopTools_IndexedMapOfShape inSolid;
    TopExp::MapShapes(solid, TopAbs_FACE, inSolid);
    for (const TopoDS_Shape& face : chosen)
    {
        // The face as the solid orients it, so that its normal leaves the material.
        const int index = inSolid.FindIndex(face);
        if (index == 0)
            return {};
        faces.push_back(TopoDS::Face(inSolid(index)));
    }
    const double wallOffset = expand ? border : -border;
    BRep_Builder builder;
    TopoDS_Compound parts;
    builder.MakeCompound(parts);
    for (const std::vector<TopoDS_Face>& group : EdgeConnectedGroups(faces))
    {
        TopoDS_Shape part = PushedPart(group, wallOffset, height, tolerance, progress);
        if (part.IsNull())
            return {};
        if (grooveWidth > 0)
        {
            // The part within the groove's width of its walls: the rest stays where it was.
            const TopoDS_Shape kept = PushedPart(group, wallOffset - grooveWidth, height, tolerance, progress);
            if (kept.IsNull())
                return {};
            BRepAlgoAPI_Cut groove(part, kept, progress);
            if (!groove.IsDone() || !IsSolidWithVolume(groove.Shape()))
                return {};
            part = groove.Shape();
        }
        for (TopExp_Explorer solids(part, TopAbs_SOLID); solids.More(); solids.Next())
            builder.Add(parts, solids.Current());
    }
    return parts;
}

// The faces of the general fuse's result that the shape's faces became.
TopTools_MapOfShape FaceImages(BRepAlgoAPI_BuilderAlgo& fuse, const TopoDS_Shape& shape)
{
    TopTools_MapOfShape images;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next())
    {
        const TopTools_ListOfShape& modified = fuse.Modified(faces.Current());
        if (!modified.IsEmpty())
            for (const TopoDS_Shape& image : modified)
                images.Add(image);
        else if (!fuse.IsDeleted(faces.Current()))
            images.Add(faces.Current());
    }
    return images;
}

// An open B-rep with the pushed parts let into it: its faces split where the parts meet them, the pieces a
// part covers replaced by that part's other faces, turned to run the surface's way (a part pushed in lies
// behind the surface, so its faces are turned over). Null when the fuse fails.
IwOcctRun LetIntoSurface(const TopoDS_Shape& surface, const TopoDS_Shape& parts, bool pushedIn,
                         const Message_ProgressRange& progress)
{
    BRepAlgoAPI_BuilderAlgo fuse;
    TopTools_ListOfShape arguments;
    arguments.Append(surface);
    arguments.Append(parts);
    if (OcctRunBoolean(fuse, arguments, {}, progress).result.IsNull())
        return {};
    const TopTools_MapOfShape own = FaceImages(fuse, surface), pushed = FaceImages(fuse, parts);
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (TopExp_Explorer faces(fuse.Shape(), TopAbs_FACE); faces.More(); faces.Next())
    {
        const TopoDS_Shape& face = faces.Current();
        const bool ofSurface = own.Contains(face), ofPart = pushed.Contains(face);
        if (ofSurface != ofPart)
            builder.Add(shell, ofPart && pushedIn ? face.Reversed() : face);
    }
    return {shell, fuse.History()};
}
} // namespace

IwStatus IwOffsetExecutive::InsetFaces(IwContext& context, const IwBrep* brep, const IwTArray<IwFace*>& faces,
                                       double border, bool expand, double grooveWidth, double height,
                                       double tolerance, IwBrep*& result,
                                       IwBrep** pieces)
{
    result = nullptr;
    if (pieces)
        *pieces = nullptr;
    if (!brep || faces.IsEmpty() || std::abs(height) < 1e-12 || !(border >= 0) || !(grooveWidth >= 0))
        return IW_ERR_GENERAL;
    std::vector<IwTopology*> marked;
    const IwStatus status = RunCheckedOcctOperation(
        context, {brep}, tolerance,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange& progress,
            std::vector<TopoDS_Shape>&) -> IwOcctRun {
            const TopoDS_Shape parts =
                PushedParts(shapes.front(), OcctFaceShapes(faces, map), border, expand, grooveWidth, height,
                            tolerance, progress);
            if (parts.IsNull())
                return {};
            // An open B-rep has no material to cut or add to: the parts are let into its faces.
            if (!TopExp_Explorer(shapes.front(), TopAbs_SOLID).More())
                return LetIntoSurface(shapes.front(), parts, height > 0, progress);
            TopTools_ListOfShape arguments, tools;
            arguments.Append(shapes.front());
            for (TopExp_Explorer solids(parts, TopAbs_SOLID); solids.More(); solids.Next())
                tools.Append(solids.Current());
            if (height > 0)
            {
                BRepAlgoAPI_Cut cut;
                return OcctRunBoolean(cut, arguments, tools, progress);
            }
            BRepAlgoAPI_Fuse fuse;
            return OcctRunBoolean(fuse, arguments, tools, progress);
        },
        result, marked);
    if (status != IW_SUCCESS || !pieces)
        return status;
    const IwStatus piecesStatus = RunCheckedOcctOperation(
        context, {brep}, tolerance,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange& progress,
            std::vector<TopoDS_Shape>&) -> IwOcctRun {
            const TopoDS_Shape parts =
                PushedParts(shapes.front(), OcctFaceShapes(faces, map), border, expand, grooveWidth, height,
                            tolerance, progress);
            return {parts, nullptr};
        },
        *pieces, marked);
    if (piecesStatus != IW_SUCCESS)
    {
        delete result;
        result = nullptr;
    }
    return piecesStatus;
}
