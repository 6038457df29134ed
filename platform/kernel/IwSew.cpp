/*
 * Joins a B-rep's faces along their naked edges by running the OCCT sewing tool on a copy and
 * moving the result into the same B-rep. The lamina edge count comes first and decides whether
 * sewing runs at all. Inside the operation the sewn faces are regrouped into shells, and a history
 * ties the input shapes to their sewn successors. The B-rep's contents are replaced only once the
 * operation has succeeded.
 */
#include "platform/kernel/IwSew.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctOwnCopy.h"
#include "platform/kernel/occt/OcctShells.h"

#include <BRepBuilderAPI_Sewing.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <memory>

long IwCountLaminaEdges(const IwBrep& brep)
{
    IwTArray<IwEdge*> edges;
    brep.GetEdges(edges);
    long count = 0;
    for (IwEdge* edge : edges)
        count += edge->IsLamina() ? 1 : 0;
    return count;
}

IwStatus IwSew::DoSewing(IwBrep& brep, long& nakedBefore, long& nakedAfter)
{
    // Both counts are set up front, so every early return reports nakedAfter equal to nakedBefore.
    nakedBefore = nakedAfter = IwCountLaminaEdges(brep);
    if (nakedBefore == 0)
        return IW_SUCCESS;
    const double tolerance = m_tolerance;
    IwBrep* sewn = nullptr;
    // The result's records move into the B-rep: they are made in its context.
    const IwStatus status = RunOcctOperation(
        *brep.GetContext(), {&brep}, brep.GetTolerance(),
        [tolerance](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map,
                    const Message_ProgressRange& range)
        {
            // Sewing changes the shapes it is given: it works on a copy.
            const OcctOwnCopy own = CopyForTool(shapes.front());
            BRepBuilderAPI_Sewing sewing(tolerance);
            sewing.Add(own.shape);
            sewing.Perform(range);
            IwOcctRun run;
            if (sewing.SewedShape().IsNull())
                return run;
            std::vector<TopoDS_Face> faces;
            for (TopExp_Explorer f(sewing.SewedShape(), TopAbs_FACE); f.More(); f.Next())
                faces.push_back(TopoDS::Face(f.Current()));
            run.result = OcctShellsOfFaces(faces);
            run.history = new BRepTools_History;
            for (const TopoDS_Shape& input : map.Shapes())
            {
                if (!run.history->IsSupportedType(input))
                    continue;
                // The tool knows only the copy, so the history is chained in two steps: input to
                // copied shape, then copied shape to its sewn form, or to the copy itself where
                // sewing left it alone.
                for (const TopoDS_Shape& copied : own.history->Modified(input))
                    run.history->AddModified(
                        input, sewing.IsModifiedSubShape(copied) ? sewing.ModifiedSubShape(copied) : copied);
            }
            return run;
        },
        sewn);
    if (status != IW_SUCCESS)
        return status;
    std::unique_ptr<IwBrep> result(sewn);
    brep.ReplaceContents(*result);
    nakedAfter = IwCountLaminaEdges(brep);
    return IW_SUCCESS;
}
