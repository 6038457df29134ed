#include "platform/kernel/IwBrepCheck.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctFaceByFaceCheck.h"
#include "platform/kernel/occt/OcctShapeCheck.h"

#include <Standard_Failure.hxx>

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
    std::shared_ptr<const IwOcctShape> shape;
    try
    {
        if (brep.CheckLinks() == IW_SUCCESS)
            shape = CachedOcctShape(brep);
    }
    catch (const Standard_Failure&)
    {
        shape.reset();
    }
    if (!shape || shape->shape.IsNull())
    {
        std::promise<IwStatus> refused;
        refused.set_value(IW_ERR_GENERAL);
        return refused.get_future();
    }
    return std::async(std::launch::async, [shape]() -> IwStatus {
        try
        {
            return IsValidShape(shape->shape) ? IW_SUCCESS : IW_ERR_GENERAL;
        }
        catch (const Standard_Failure&)
        {
            return IW_ERR_GENERAL;
        }
    });
}
