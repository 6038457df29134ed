/*
 * Carries an operation from B-reps to OCCT shapes and back: the inputs are gathered with their
 * element map, the algorithm runs on them, and its result is imported as a new B-rep that takes
 * over attributes through the history. A shape is then kept with the new B-rep. On failure the
 * half-made B-rep is deleted and the result is null again.
 */
#include "platform/kernel/occt/OcctOperation.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctHolds.h"
#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/occt/OcctProgress.h"

#include <Standard_Failure.hxx>

bool IwOcctInputs::Gather(const std::vector<const IwBrep*>& inputs, bool readOnly)
{
    for (const IwBrep* input : inputs)
    {
        // All inputs are checked before the first is converted, so a bad one leaves the members
        // untouched.
        if (!input || input->CheckLinks() != IW_SUCCESS)
            return false;
    }
    for (const IwBrep* input : inputs)
    {
        std::shared_ptr<const IwOcctShape> converted = readOnly ? OcctShapeToRead(*input) : CachedOcctShape(*input);
        if (converted->shape.IsNull())
            return false;
        m_shapes.push_back(converted->shape);
        m_cached.push_back(std::move(converted));
    }
    if (m_cached.size() > 1)
        for (const std::shared_ptr<const IwOcctShape>& converted : m_cached)
            m_joined.Add(converted->map);
    return true;
}

IwStatus RunOcctOperation(IwContext& context, const std::vector<const IwBrep*>& inputs, double tolerance,
                          const IwOcctAlgorithm& algorithm, IwBrep*& result)
{
    // Cleared first, so that early returns leave it null and the handlers below can delete it
    // whether or not it was made.
    result = nullptr;
    try
    {
        IwOcctInputs gathered;
        // The algorithm leaves the shapes as they are.
        if (!gathered.Gather(inputs, true))
            return IW_ERR_GENERAL;
        // This refers into `gathered`, which therefore has to live until the import is done.
        const IwShapeMap& inputMap = gathered.Map();
        Handle(IwCancelProgress) progress = new IwCancelProgress;
        IwOcctRun run = algorithm(gathered.Shapes(), inputMap, progress->Start());
        if (run.result.IsNull())
            return IW_ERR_GENERAL;
        if (!OcctHolds(run.result, TopAbs_FACE))
            return IW_EMPTY_RESULT;
        IwShapeMap resultMap;
        // The conversion gets resultMap to fill and the history step reads it, so their order is
        // fixed.
        const auto import = [&] {
            result = FromOcctShape(context, run.result, tolerance, &resultMap);
            CarryAttributesThroughHistory(inputMap, run.history, resultMap);
            run.madeOnTheWay.clear();
        };
        if (run.beside)
            IwRunBeside(import, run.beside);
        else
            import();
        if (run.standsForResult)
        {
            auto kept = std::make_shared<IwOcctShape>();
            kept->shape = run.result;
            // The map is given away here, so this has to come after the import has used it.
            kept->map = std::move(resultMap);
            KeepOcctShape(*result, std::move(kept));
        }
        else
            KeepOcctShapeForBox(*result, run.result);
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        delete result;
        result = nullptr;
        return IW_ERR_GENERAL;
    }
    catch (...)
    {
        // Any other (the work beside the import's, say) passes on, without the result made so far.
        delete result;
        result = nullptr;
        throw;
    }
}
