#include "platform/kernel/occt/OcctCheckedOperation.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctProgress.h"

#include <BRepCheck_Analyzer.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>

#include <memory>

namespace
{
// Faces the operation kept as they were passed the checker as inputs; a face
// of its own making is checked with its wires and edges.
bool MadeFacesAreValid(const TopoDS_Shape& result, const IwShapeMap& inputs)
{
    for (TopExp_Explorer f(result, TopAbs_FACE); f.More(); f.Next())
    {
        if (inputs.Find(f.Current()))
            continue;
        if (!BRepCheck_Analyzer(f.Current()).IsValid())
            return false;
    }
    return true;
}
}

IwStatus RunCheckedOcctOperation(IwContext& context, const std::vector<const IwBrep*>& inputs, double tolerance,
                                 const IwOcctMarkingAlgorithm& algorithm, IwBrep*& result,
                                 std::vector<IwTopology*>& marked)
{
    result = nullptr;
    marked.clear();
    try
    {
        IwOcctInputs gathered;
        if (!gathered.Gather(inputs))
            return IW_ERR_GENERAL;
        const IwShapeMap& inputMap = gathered.Map();
        Handle(IwCancelProgress) progress = new IwCancelProgress;
        std::vector<TopoDS_Shape> named;
        IwOcctRun run = algorithm(gathered.Shapes(), inputMap, progress->Start(), named);
        if (run.result.IsNull())
            return IW_ERR_GENERAL;
        if (!TopExp_Explorer(run.result, TopAbs_FACE).More())
            return IW_EMPTY_RESULT;
        if (!MadeFacesAreValid(run.result, inputMap))
            return IW_ERR_GENERAL;
        IwShapeMap resultMap;
        std::unique_ptr<IwBrep> made(FromOcctShape(context, run.result, tolerance, &resultMap));
        if (!made)
            return IW_ERR_GENERAL;
        CarryAttributesThroughHistory(inputMap, run.history, resultMap);
        for (const TopoDS_Shape& shape : named)
        {
            if (IwTopology* element = resultMap.Find(shape))
                marked.push_back(element);
        }
        result = made.release();
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        marked.clear();
        return IW_ERR_GENERAL;
    }
}
