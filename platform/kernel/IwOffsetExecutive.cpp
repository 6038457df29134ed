/*
 * Builds offsets, shells and thickened walls with OCCT's offset tools. DoSolidOffset and ShellBrep
 * check their input and give RunCheckedOcctOperation a callback, which chooses between Offset,
 * Thick, Thicken and Hollow by the openings and by whether the shape holds a solid. The offset
 * tools work on a copy, and each successful step returns its shape with a history leading from the
 * given shape's elements to the result's. A step that fails returns an empty run, and the code
 * that combines runs tests for that null result before going on.
 */
#include "platform/kernel/IwOffsetExecutive.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctBooleanRun.h"
#include "platform/kernel/occt/OcctCheckedOperation.h"
#include "platform/kernel/occt/OcctOwnCopy.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>

#include <cmath>

IwOffsetExecutive::IwOffsetExecutive(IwContext& context, const IwBrep* brep, double distance, double tolerance)
    : m_context(context), m_brep(brep), m_distance(distance), m_tolerance(tolerance)
{
}

namespace
{
TopTools_ListOfShape ListOf(const TopoDS_Shape& shape)
{
    TopTools_ListOfShape list;
    list.Append(shape);
    return list;
}

// The algorithm's history after the copy's: from the input's elements to the result's.
Handle(BRepTools_History) After(const OcctOwnCopy& own, const Handle(BRepTools_History) & algorithm)
{
    // The history is held by handle, so this changes the one inside own although own is const.
    // Lookups of the copy's faces, such as Thick makes for its openings, have to come before it.
    own.history->Merge(algorithm);
    return own.history;
}

// Every face moved by the distance, the gaps rounded. OCCT's offsets change the shapes they are given, so
// they run on a copy.
IwOcctRun Offset(const TopoDS_Shape& shape, double distance, double tolerance, const Message_ProgressRange& progress)
{
    const OcctOwnCopy own = CopyForTool(shape);
    BRepOffsetAPI_MakeOffsetShape offset;
    offset.PerformByJoin(own.shape, distance, tolerance, BRepOffset_Skin, false, false, GeomAbs_Arc, false, progress);
    if (!offset.IsDone())
        return {};
    // The tool has seen only the copy, so its history starts from the copy's elements and has to
    // be chained after the step from the input to the copy.
    return {offset.Shape(), After(own, new BRepTools_History(ListOf(own.shape), offset))};
}

IwOcctRun Thick(const TopoDS_Shape& shape, const TopTools_ListOfShape& openings, double thickness, double tolerance,
                const Message_ProgressRange& progress)
{
    const OcctOwnCopy own = CopyForTool(shape);
    // The openings are faces of the input, while the tool knows only those of the copy, so each is
    // replaced by its images there. A face the history lists no image for is not opened.
    TopTools_ListOfShape copied;
    for (const TopoDS_Shape& face : openings)
        for (const TopoDS_Shape& image : own.history->Modified(face))
            copied.Append(image);
    BRepOffsetAPI_MakeThickSolid thick;
    thick.MakeThickSolidByJoin(own.shape, copied, thickness, tolerance, BRepOffset_Skin, false, false, GeomAbs_Arc,
                               false, progress);
    if (!thick.IsDone())
        return {};
    return {thick.Shape(), After(own, new BRepTools_History(ListOf(own.shape), thick))};
}

// An open B-rep thickened into a solid: the faces, their offset and the walls along the free edges between.
IwOcctRun Thicken(const TopoDS_Shape& shape, double thickness, double tolerance, const Message_ProgressRange& progress)
{
    const OcctOwnCopy own = CopyForTool(shape);
    BRepOffset_MakeOffset thicken;
    // The last argument turns thickening on: the tool then adds walls along the free edges and
    // closes a solid, where it would otherwise return only the moved faces.
    thicken.Initialize(own.shape, thickness, tolerance, BRepOffset_Skin, false, false, GeomAbs_Arc, true);
    thicken.MakeOffsetShape(progress);
    if (!thicken.IsDone())
        return {};
    return {thicken.Shape(), After(own, new BRepTools_History(ListOf(own.shape), thicken))};
}

// A closed hollow: the solid and its offset, the nearer one the cavity of the farther.
IwOcctRun Hollow(const TopoDS_Shape& shape, double thickness, double tolerance, const Message_ProgressRange& progress)
{
    const IwOcctRun moved = Offset(shape, thickness, tolerance, progress);
    if (moved.result.IsNull())
        return {};
    // With thickness 2 the moved solid is the larger one and the input becomes its cavity; with -2
    // the moved solid is smaller and becomes the cavity of the input.
    const TopoDS_Shape& outer = thickness > 0 ? moved.result : shape;
    const TopoDS_Shape& inner = thickness > 0 ? shape : moved.result;
    BRepAlgoAPI_Cut cut(outer, inner);
    if (!cut.IsDone() || cut.HasErrors())
        return {};
    // The cut comes second, so its changes are added to the offset's history, leading from the
    // input through the moved faces to the hollow.
    moved.history->Merge(cut.History());
    return {cut.Shape(), moved.history};
}

}

IwStatus IwOffsetExecutive::DoSolidOffset(IwBrep*& result)
{
    result = nullptr;
    // Either sign is accepted, but a distance within 1e-12 of zero is refused, as it would leave
    // the faces where they are.
    if (!m_brep || std::abs(m_distance) <= 1e-12)
        return IW_ERR_GENERAL;
    std::vector<IwTopology*> marked;
    return RunCheckedOcctOperation(
        m_context, {m_brep}, m_tolerance,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange& progress,
            std::vector<TopoDS_Shape>&) {
            // Shell faces turn the offset into a hollowing, with the distance as the wall's
            // thickness. They are kernel faces, so the map supplies their OCCT shapes first.
            if (!m_shellFaces.IsEmpty())
                return Thick(shapes.front(), OcctFaceShapes(m_shellFaces, map), m_distance, m_tolerance, progress);
            return Offset(shapes.front(), m_distance, m_tolerance, progress);
        },
        result, marked);
}

IwStatus IwOffsetExecutive::ShellBrep(IwContext& context, const IwBrep* brep, double thickness, bool centerline,
                                      const IwTArray<IwFace*>& openings, double tolerance, IwBrep*& result)
{
    result = nullptr;
    if (!brep || std::abs(thickness) <= 1e-12)
        return IW_ERR_GENERAL;
    std::vector<IwTopology*> marked;
    return RunCheckedOcctOperation(
        context, {brep}, tolerance,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange& progress,
            std::vector<TopoDS_Shape>&) {
            const TopTools_ListOfShape open = OcctFaceShapes(openings, map);
            // Without openings a solid becomes a closed hollow and an open B-rep, whose offset bounds
            // nothing, a solid wall between its faces and their offset.
            const bool solid = TopExp_Explorer(shapes.front(), TopAbs_SOLID).More();
            auto wall = [&](double offset) {
                // Openings take precedence: the solid test matters only when there are none.
                if (!open.IsEmpty())
                    return Thick(shapes.front(), open, offset, tolerance, progress);
                return solid ? Hollow(shapes.front(), offset, tolerance, progress)
                             : Thicken(shapes.front(), offset, tolerance, progress);
            };
            if (!centerline)
                return wall(thickness);
            // The walls inside and outside the faces, each half as thick, fused along the faces.
            const IwOcctRun inner = wall(-std::abs(thickness) / 2), outer = wall(std::abs(thickness) / 2);
            if (inner.result.IsNull() || outer.result.IsNull())
                return IwOcctRun{};
            BRepAlgoAPI_Fuse fuse(inner.result, outer.result);
            if (!fuse.IsDone() || fuse.HasErrors())
                return IwOcctRun{};
            // The two walls meet along the original faces, and the fuse can leave edges there that
            // split one surface into two faces. Unifying joins neighbouring faces that lie on the
            // same surface, and edges on the same curve.
            ShapeUpgrade_UnifySameDomain unify(fuse.Shape());
            unify.Build();
            Handle(BRepTools_History) history = inner.history;
            // Merged in the order the steps ran, since each history starts from the shapes the
            // step before it produced; swapped, the images would no longer link up.
            history->Merge(fuse.History());
            history->Merge(unify.History());
            return IwOcctRun{unify.Shape(), history};
        },
        result, marked);
}
