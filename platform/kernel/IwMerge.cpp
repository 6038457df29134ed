/*
 * Runs booleans of two or more B-reps through OCCT. ManifoldBoolean checks the request, then gives
 * RunCheckedOcctOperation a callback that picks the OCCT algorithm for the operation number and
 * runs it on the operands' shapes. Those shapes pass through OcctBooleanOperands first, and the
 * finished run passes back through its Restore. The edges where operands crossed come back among
 * the marked elements and are kept until the next call.
 */
#include "platform/kernel/IwMerge.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctBooleanOperands.h"
#include "platform/kernel/occt/OcctBooleanRun.h"
#include "platform/kernel/occt/OcctCheckedOperation.h"
#include "platform/kernel/occt/OcctSubsetBoolean.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>

IwMerge::IwMerge(IwContext& context, IwBrep* first, IwBrep* second, double tolerance, double)
    : m_context(context), m_first(first), m_second(second), m_tolerance(tolerance)
{
}

namespace
{
// The algorithm on its arguments (and tools) at the fuzzy value, with the edges where they crossed.
template <class Algorithm>
IwOcctRun Run(const std::vector<TopoDS_Shape>& argumentShapes, const std::vector<TopoDS_Shape>& toolShapes,
              double fuzzy, const Message_ProgressRange& progress, std::vector<TopoDS_Shape>& sections)
{
    Algorithm algorithm;
    TopTools_ListOfShape arguments, tools;
    for (const TopoDS_Shape& shape : argumentShapes)
        arguments.Append(shape);
    for (const TopoDS_Shape& shape : toolShapes)
        tools.Append(shape);
    algorithm.SetFuzzyValue(fuzzy);
    // SectionEdges is asked only once there is a result; after a failed run the list stays as it
    // came and the null result tells the caller.
    IwOcctRun run = OcctRunBoolean(algorithm, arguments, tools, progress);
    if (!run.result.IsNull())
        for (const TopoDS_Shape& edge : algorithm.SectionEdges())
            sections.push_back(edge);
    return run;
}

// The faces of the B-rep on the listed surfaces, as handed over from its conversion.
TopTools_MapOfShape SubsetFaces(const IwBrep& brep, const IwTArray<IwSurface*>& surfaces, const IwShapeMap& map,
                                const OcctBooleanOperands& operands)
{
    TopTools_MapOfShape faces;
    // An empty list gives an empty map, which happens for one operand when only the other has a
    // subset set.
    if (surfaces.IsEmpty())
        return faces;
    IwTArray<IwFace*> all;
    brep.GetFaces(all);
    for (IwFace* face : all)
    {
        if (surfaces.Contains(face->GetSurface()))
        {
            // The map finds faces by their converted shapes, but the boolean runs on the shapes in
            // operands, so each face is exchanged for the one handed over. A face without a shape
            // is skipped.
            const TopoDS_Shape shape = map.FindShape(face);
            if (!shape.IsNull())
                faces.Add(operands.HandedOver(shape));
        }
    }
    return faces;
}
}

IwStatus IwMerge::ManifoldBoolean(long operation, IwBrep*& result)
{
    // Cleared ahead of the checks, so a refused call leaves neither a B-rep nor edges that belong
    // to an earlier result.
    result = nullptr;
    m_intersectionEdges.clear();
    if (!m_first || !m_second || operation < 0 || operation > 3)
        return IW_ERR_GENERAL;
    const bool subsets = !m_primarySubset.IsEmpty() || !m_subset.IsEmpty();
    // The subset branch and the splitter read only shapes[0] and shapes[1], so further seconds
    // would drop out there unnoticed.
    if (!m_moreSeconds.empty() && (subsets || operation == 1 || operation == 3))
        return IW_ERR_GENERAL;
    std::vector<const IwBrep*> inputs{m_first, m_second};
    inputs.insert(inputs.end(), m_moreSeconds.begin(), m_moreSeconds.end());
    auto algorithm = [&](const std::vector<TopoDS_Shape>& given, const IwShapeMap& map,
                         const Message_ProgressRange& progress, std::vector<TopoDS_Shape>& sections) -> IwOcctRun {
        OcctBooleanOperands operands(given, m_operandsOwn);
        const std::vector<TopoDS_Shape>& shapes = operands.Shapes();
        const auto run = [&]() -> IwOcctRun {
            // Tested ahead of the subsets, which therefore play no part in a cut-only merge. The
            // second operand is only a tool here: it splits the first and adds no pieces.
            if (operation == 3 && m_cutOnly)
                return Run<BRepAlgoAPI_Splitter>({shapes[0]}, {shapes[1]}, m_fuzzy, progress, sections);
            if (subsets)
            {
                const OcctSubsetOperand first{shapes[0], SubsetFaces(*m_first, m_primarySubset, map, operands)};
                const OcctSubsetOperand second{shapes[1], SubsetFaces(*m_second, m_subset, map, operands)};
                return OcctSubsetBoolean(first, second, operation, m_fuzzy, m_tolerance, progress, sections);
            }
            // The second operand and then the added ones, in the order of inputs: two AddSecond
            // calls make four shapes, three of them seconds.
            const std::vector<TopoDS_Shape> seconds(shapes.begin() + 1, shapes.end());
            switch (operation)
            {
            case 0: return Run<BRepAlgoAPI_Fuse>({shapes[0]}, seconds, m_fuzzy, progress, sections);
            case 1: return Run<BRepAlgoAPI_Common>({shapes[0]}, seconds, m_fuzzy, progress, sections);
            case 2: return Run<BRepAlgoAPI_Cut>({shapes[0]}, seconds, m_fuzzy, progress, sections);
            // Operation 3 passes both operands as arguments and no tools, so neither is subtracted
            // and the pieces of both stay.
            default: return Run<BRepAlgoAPI_BuilderAlgo>(shapes, {}, m_fuzzy, progress, sections);
            }
        };
        // The run has to finish before Restore, which works on its outcome while operands is still
        // alive.
        return operands.Restore(run());
    };
    std::vector<IwTopology*> marked;
    m_pendingCheck = IwPendingCheck();
    const IwStatus status = RunCheckedOcctOperation(m_context, inputs, m_tolerance, algorithm, result, marked,
                                                    m_deferCheck ? &m_pendingCheck : nullptr);
    // The kind is tested before the cast because the marked elements are plain topology and need
    // not be edges.
    for (IwTopology* element : marked)
    {
        if (element->IsKindOf(IW_TYPE_EDGE))
            m_intersectionEdges.push_back(static_cast<IwEdge*>(element));
    }
    return status;
}
