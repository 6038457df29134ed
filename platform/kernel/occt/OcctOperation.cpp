#include "platform/kernel/occt/OcctOperation.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctProgress.h"

#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>

bool GatherOcctInputs(const std::vector<const IwBrep*>& inputs, std::vector<TopoDS_Shape>& shapes, IwShapeMap& map)
{
    for (const IwBrep* input : inputs)
    {
        if (!input || input->CheckLinks() != IW_SUCCESS)
            return false;
    }
    for (const IwBrep* input : inputs)
    {
        const std::shared_ptr<const IwOcctShape> converted = CachedOcctShape(*input);
        if (converted->shape.IsNull())
            return false;
        shapes.push_back(converted->shape);
        map.Add(converted->map);
    }
    return true;
}

IwStatus RunOcctOperation(IwContext& context, const std::vector<const IwBrep*>& inputs, double tolerance,
                          const IwOcctAlgorithm& algorithm, IwBrep*& result)
{
    result = nullptr;
    try
    {
        IwShapeMap inputMap;
        std::vector<TopoDS_Shape> shapes;
        if (!GatherOcctInputs(inputs, shapes, inputMap))
            return IW_ERR_GENERAL;
        Handle(IwCancelProgress) progress = new IwCancelProgress;
        IwOcctRun run = algorithm(shapes, inputMap, progress->Start());
        if (run.result.IsNull())
            return IW_ERR_GENERAL;
        if (!TopExp_Explorer(run.result, TopAbs_FACE).More())
            return IW_EMPTY_RESULT;
        IwShapeMap resultMap;
        result = FromOcctShape(context, run.result, tolerance, &resultMap);
        CarryAttributesThroughHistory(inputMap, run.history, resultMap);
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        delete result;
        result = nullptr;
        return IW_ERR_GENERAL;
    }
}
