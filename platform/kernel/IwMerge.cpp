#include "platform/kernel/IwMerge.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctOperation.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>

IwMerge::IwMerge(IwContext& context, IwBrep* first, IwBrep* second, double tolerance, double)
    : m_context(context), m_first(first), m_second(second), m_tolerance(tolerance)
{
}

namespace
{
template <class Algorithm>
IwOcctRun Boolean(const std::vector<TopoDS_Shape>& shapes, const IwShapeMap&, const Message_ProgressRange& progress)
{
    TopTools_ListOfShape arguments, tools;
    arguments.Append(shapes[0]);
    tools.Append(shapes[1]);
    Algorithm algorithm;
    algorithm.SetArguments(arguments);
    algorithm.SetTools(tools);
    // The operands are the B-reps' cached shapes: OCCT must not grow their tolerances.
    algorithm.SetNonDestructive(true);
    algorithm.Build(progress);
    if (!algorithm.IsDone() || algorithm.HasErrors())
        return {};
    return {algorithm.Shape(), algorithm.History()};
}

IwOcctRun GeneralFuse(const std::vector<TopoDS_Shape>& shapes, const IwShapeMap&, const Message_ProgressRange& progress)
{
    TopTools_ListOfShape arguments;
    arguments.Append(shapes[0]);
    arguments.Append(shapes[1]);
    BRepAlgoAPI_BuilderAlgo algorithm;
    algorithm.SetArguments(arguments);
    algorithm.SetNonDestructive(true);
    algorithm.Build(progress);
    if (!algorithm.IsDone() || algorithm.HasErrors())
        return {};
    return {algorithm.Shape(), algorithm.History()};
}
}

IwStatus IwMerge::ManifoldBoolean(long operation, IwBrep*& result)
{
    result = nullptr;
    if (!m_first || !m_second)
        return IW_ERR_GENERAL;
    using Algorithm = IwOcctRun (*)(const std::vector<TopoDS_Shape>&, const IwShapeMap&, const Message_ProgressRange&);
    Algorithm algorithm = nullptr;
    switch (operation)
    {
    case 0: algorithm = Boolean<BRepAlgoAPI_Fuse>; break;
    case 1: algorithm = Boolean<BRepAlgoAPI_Common>; break;
    case 2: algorithm = Boolean<BRepAlgoAPI_Cut>; break;
    case 3: algorithm = GeneralFuse; break;
    default: return IW_ERR_GENERAL;
    }
    return RunOcctOperation(m_context, {m_first, m_second}, m_tolerance, algorithm, result);
}
