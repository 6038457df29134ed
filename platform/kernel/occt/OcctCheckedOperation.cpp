#include "platform/kernel/occt/OcctCheckedOperation.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctFacesToCheck.h"
#include "platform/kernel/occt/OcctProgress.h"

#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <chrono>
#include <future>
#include <memory>
#include <utility>

namespace
{
// Faces the operation kept as they were passed the checker as inputs; the faces of its own making are
// checked with their wires and edges, a face with many holes in parts (OcctFacesToCheck). Null when it
// made none.
TopoDS_Shape MadeFaces(const TopoDS_Shape& result, const IwShapeMap& inputs)
{
    BRep_Builder builder;
    TopoDS_Compound made;
    builder.MakeCompound(made);
    bool any = false;
    for (TopExp_Explorer f(result, TopAbs_FACE); f.More(); f.Next())
    {
        if (inputs.Find(f.Current()))
            continue;
        AddFaceToCheck(TopoDS::Face(f.Current()), builder, made);
        any = true;
    }
    return any ? made : TopoDS_Shape();
}
}

IwStatus RunCheckedOcctOperation(IwContext& context, const std::vector<const IwBrep*>& inputs, double tolerance,
                                 const IwOcctMarkingAlgorithm& algorithm, IwBrep*& result,
                                 std::vector<IwTopology*>& marked, IwPendingCheck* deferred)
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
        // The made faces go through the checker on a thread of their own beside the conversion back, which only
        // reads the result as well, spread as the caller would spread them; a refused result's conversion is
        // dropped.
        // The check owns the faces it reads, as it may outlive this call, and lets go of them on its own thread
        // before its verdict is ready: held by the future's state instead, they would be freed by whoever takes
        // the verdict, on the calling thread (OCCT's reference counts are atomic).
        std::future<bool> madeFacesValid = std::async(
            std::launch::async,
            [madeFaces = MadeFaces(run.result, inputMap), parallelism = IwThreadParallelism()]() mutable {
                IwSetThreadParallelism(parallelism);
                const TopoDS_Shape faces = std::exchange(madeFaces, TopoDS_Shape());
                try
                {
                    return faces.IsNull() || FacesToCheckPass(TopoDS::Compound(faces));
                }
                catch (const Standard_Failure&)
                {
                    return false;
                }
            });
        IwShapeMap resultMap;
        std::unique_ptr<IwBrep> made(FromOcctShape(context, run.result, tolerance, &resultMap));
        if (!made)
            return IW_ERR_GENERAL;
        CarryAttributesThroughHistory(inputMap, run.history, resultMap);
        KeepOcctShapeForBox(*made, run.result);
        for (const TopoDS_Shape& shape : named)
        {
            if (IwTopology* element = resultMap.Find(shape))
                marked.push_back(element);
        }
        // While the checker still runs, the new B-rep's own shape is made: whoever reads the result next (its
        // size-relative tolerance, the next operation, its check) converts it first, and this thread would
        // only wait. A shape that fails to come is left to that reader, as it would have been. A caller that
        // takes the check's verdict later has its own work meanwhile, and the shape is made only if it is read
        // before the result changes: a small body's tolerance takes no shape, and its document B-rep's
        // clean-up of the trims would make it again.
        if (!deferred && madeFacesValid.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
        {
            try
            {
                CachedOcctShape(*made);
            }
            catch (const Standard_Failure&)
            {
            }
        }
        if (deferred)
            *deferred = IwPendingCheck(std::move(madeFacesValid));
        else if (!madeFacesValid.get())
        {
            marked.clear();
            return IW_ERR_GENERAL;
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
