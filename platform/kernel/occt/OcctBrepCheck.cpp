/*
 * Decides whether a B-rep's topology holds up by checking its cached OCCT shape, either on the
 * calling thread or on a thread of its own. Both ways refuse incomplete links before converting
 * anything and turn an OCCT failure into an error status. The blocking way also says in words what
 * went wrong; the started one yields a status alone.
 */
#include "platform/kernel/IwBrepCheck.h"
#include "platform/kernel/IwFileTrims.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctFaceByFaceCheck.h"
#include "platform/kernel/occt/OcctShapeCheck.h"

#include <Standard_Failure.hxx>

#include <optional>

IwStatus IwBrep::CheckTopology() const
{
    std::string problem;
    return ::CheckTopology(*this, problem);
}

IwStatus CheckTopology(const IwBrep& brep, std::string& problem, bool expectedToPass)
{
    if (brep.CheckLinks() != IW_SUCCESS)
    {
        problem = "topology links incomplete";
        return IW_ERR_GENERAL;
    }
    try
    {
        const TopoDS_Shape& shape = CachedOcctShape(brep)->shape;
        if (shape.IsNull())
        {
            problem = "trims cannot be made to run with their edges";
            return IW_ERR_GENERAL;
        }
        return PassesFaceByFace(shape, problem, expectedToPass) ? IW_SUCCESS : IW_ERR_GENERAL;
    }
    catch (const Standard_Failure& failure)
    {
        problem = std::string("OCCT failure: ") + failure.GetMessageString();
        return IW_ERR_GENERAL;
    }
}

// The thread reads `brep` by reference, so the B-rep must stay alive and unchanged until the
// future is ready.
std::future<IwStatus> StartTopologyCheck(const IwBrep& brep)
{
    if (brep.CheckLinks() != IW_SUCCESS)
    {
        std::promise<IwStatus> refused;
        refused.set_value(IW_ERR_GENERAL);
        return refused.get_future();
    }
    // The shape is made on the checker's thread too: the caller's own work (a result's display meshes) only
    // reads the B-rep and need not wait for it. That thread converts as the caller would.
    const int parallelism = IwThreadParallelism();
    const bool fileTrims = IwTrimsAsFileStored();
    return std::async(std::launch::async, [&brep, parallelism, fileTrims]() -> IwStatus {
        IwSetThreadParallelism(parallelism);
        // The optional lets the scope open only when wanted and still last through the conversion
        // below, which a local inside the `if` would not.
        std::optional<IwFileTrimsScope> trims;
        if (fileTrims)
            trims.emplace();
        try
        {
            // Holding the pointer keeps the shape alive for as long as the check reads it.
            const std::shared_ptr<const IwOcctShape> shape = CachedOcctShape(brep);
            return !shape->shape.IsNull() && IsValidShape(shape->shape) ? IW_SUCCESS : IW_ERR_GENERAL;
        }
        catch (const Standard_Failure&)
        {
            return IW_ERR_GENERAL;
        }
    });
}
