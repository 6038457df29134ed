#include "platform/kernel/IwBrepRepair.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctOperation.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <ShapeUpgrade_ShapeDivideClosedEdges.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cmath>
#include <memory>
#include <unordered_set>

namespace
{

// A copy of the shape for tools that may touch the shapes they are given (the
// input is shared with the B-rep's cache), with the history of the copy.
struct OwnCopy
{
    TopoDS_Shape shape;
    Handle(BRepTools_History) history;
};

OwnCopy CopyOf(const TopoDS_Shape& shape)
{
    BRepBuilderAPI_Copy copy(shape);
    TopTools_ListOfShape arguments;
    arguments.Append(shape);
    return {copy.Shape(), new BRepTools_History(arguments, copy)};
}

// Runs the tool; the B-rep takes the result when the tool changed the face,
// edge or vertex counts.
IwStatus RunInPlace(IwContext& context, IwBrep& brep, const IwOcctAlgorithm& algorithm)
{
    IwBrep* result = nullptr;
    const IwStatus status = RunOcctOperation(context, {&brep}, brep.GetTolerance(), algorithm, result);
    if (status != IW_SUCCESS)
        return status == IW_EMPTY_RESULT ? IW_ERR_GENERAL : status;
    std::unique_ptr<IwBrep> owned(result);
    IwTArray<IwFace*> facesBefore, facesAfter;
    IwTArray<IwEdge*> edgesBefore, edgesAfter;
    IwTArray<IwVertex*> verticesBefore, verticesAfter;
    brep.GetFaces(facesBefore);
    brep.GetEdges(edgesBefore);
    brep.GetVertices(verticesBefore);
    result->GetFaces(facesAfter);
    result->GetEdges(edgesAfter);
    result->GetVertices(verticesAfter);
    if (facesBefore.GetSize() == facesAfter.GetSize() && edgesBefore.GetSize() == edgesAfter.GetSize() &&
        verticesBefore.GetSize() == verticesAfter.GetSize())
        return IW_EMPTY_RESULT;
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}

} // namespace

IwStatus IwMergeFacesAcrossEdges(IwContext& context, IwBrep& brep, const std::vector<IwEdge*>& edges,
                                 double tolerance, double angleDegrees)
{
    if (edges.empty())
        return IW_EMPTY_RESULT;
    const std::unordered_set<const IwTopology*> removable(edges.begin(), edges.end());
    return RunInPlace(context, brep, [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map,
                                         const Message_ProgressRange&) {
        OwnCopy own = CopyOf(shapes.front());
        ShapeUpgrade_UnifySameDomain unify(own.shape, false, true, false);
        unify.SetLinearTolerance(tolerance);
        unify.SetAngularTolerance(angleDegrees * M_PI / 180.0);
        // Every other edge stays, so that only the chosen ones can go.
        TopTools_IndexedMapOfShape all;
        TopExp::MapShapes(shapes.front(), TopAbs_EDGE, all);
        for (int i = 1; i <= all.Extent(); ++i)
        {
            if (!removable.count(map.Find(all(i))))
                for (const TopoDS_Shape& copied : own.history->Modified(all(i)))
                    unify.KeepShape(copied);
        }
        unify.Build();
        own.history->Merge(unify.History());
        return IwOcctRun{unify.Shape(), own.history};
    });
}

IwStatus IwDeleteTopologicalVertex(IwContext& context, IwBrep& brep, IwVertex& vertex)
{
    if (vertex.GetBrep() != &brep)
        return IW_ERR_GENERAL;
    return RunInPlace(context, brep, [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map,
                                         const Message_ProgressRange&) {
        OwnCopy own = CopyOf(shapes.front());
        ShapeUpgrade_UnifySameDomain unify(own.shape, true, false, false);
        TopTools_IndexedMapOfShape all;
        TopExp::MapShapes(shapes.front(), TopAbs_VERTEX, all);
        for (int i = 1; i <= all.Extent(); ++i)
        {
            if (map.Find(all(i)) != &vertex)
                for (const TopoDS_Shape& copied : own.history->Modified(all(i)))
                    unify.KeepShape(copied);
        }
        unify.Build();
        own.history->Merge(unify.History());
        return IwOcctRun{unify.Shape(), own.history};
    });
}

namespace
{

// Runs one of OCCT's dividing tools, cutting each closed element once.
template <class Divide>
IwStatus SplitClosed(IwContext& context, IwBrep& brep)
{
    return RunInPlace(context, brep, [](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap&,
                                        const Message_ProgressRange&) {
        OwnCopy own = CopyOf(shapes.front());
        Divide divide(own.shape);
        divide.SetNbSplitPoints(1);
        IwOcctRun run;
        if (!divide.Perform())
            return run;
        own.history->Merge(divide.GetContext()->History());
        run.result = divide.Result();
        run.history = own.history;
        return run;
    });
}

} // namespace

IwStatus IwSplitClosedFaces(IwContext& context, IwBrep& brep)
{
    return SplitClosed<ShapeUpgrade_ShapeDivideClosed>(context, brep);
}

IwStatus IwSplitClosedEdges(IwContext& context, IwBrep& brep)
{
    return SplitClosed<ShapeUpgrade_ShapeDivideClosedEdges>(context, brep);
}
