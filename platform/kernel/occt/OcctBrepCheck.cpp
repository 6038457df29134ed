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

IwStatus CheckTopology(const IwBrep& brep, std::string& problem)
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
        return PassesFaceByFace(shape, problem) ? IW_SUCCESS : IW_ERR_GENERAL;
    }
    catch (const Standard_Failure& failure)
    {
        problem = std::string("OCCT failure: ") + failure.GetMessageString();
        return IW_ERR_GENERAL;
    }
}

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
        std::optional<IwFileTrimsScope> trims;
        if (fileTrims)
            trims.emplace();
        try
        {
            const std::shared_ptr<const IwOcctShape> shape = CachedOcctShape(brep);
            return !shape->shape.IsNull() && IsValidShape(shape->shape) ? IW_SUCCESS : IW_ERR_GENERAL;
        }
        catch (const Standard_Failure&)
        {
            return IW_ERR_GENERAL;
        }
    });
}

struct IwTopologyCheck::Run
{
    std::shared_ptr<const IwOcctShape> shape;
    std::atomic<bool> dropped{false};
    bool done = false;
    IwStatus status = IW_ERR_GENERAL;
    std::string problem;

    void Check()
    {
        try
        {
            // A B-rep as built is seldom refused.
            status = PassesFaceByFace(shape->shape, problem, {true, &dropped}) ? IW_SUCCESS : IW_ERR_GENERAL;
        }
        catch (const Standard_Failure& failure)
        {
            problem = std::string("OCCT failure: ") + failure.GetMessageString();
            status = IW_ERR_GENERAL;
        }
        done = true;
    }
};

IwTopologyCheck::IwTopologyCheck(const IwBrep& brep) : m_run(std::make_shared<Run>())
{
    Run& run = *m_run;
    run.done = true;
    if (brep.CheckLinks() != IW_SUCCESS)
    {
        run.problem = "topology links incomplete";
        return;
    }
    try
    {
        run.shape = CachedOcctShape(brep);
    }
    catch (const Standard_Failure& failure)
    {
        run.problem = std::string("OCCT failure: ") + failure.GetMessageString();
        return;
    }
    if (run.shape->shape.IsNull())
    {
        run.problem = "trims cannot be made to run with their edges";
        return;
    }
    run.done = false;
    const int parallelism = IwThreadParallelism();
    if (parallelism < 2)
        return;
    m_beside = std::async(std::launch::async, [run = m_run, parallelism] {
        IwSetThreadParallelism(parallelism);
        run->Check();
    });
}

IwTopologyCheck::~IwTopologyCheck()
{
    m_run->dropped = true;
}

IwStatus IwTopologyCheck::Verdict(std::string& problem)
{
    if (m_beside.valid())
        m_beside.get();
    else if (!m_run->done)
        m_run->Check();
    problem = m_run->problem;
    return m_run->status;
}
