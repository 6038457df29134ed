#include "platform/kernel/IwBrepCheck.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctFaceByFaceCheck.h"
#include "platform/kernel/occt/OcctShapeCheck.h"

#include <BRepCheck.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>

#include <sstream>

namespace
{
// The checker's first complaint, sub-shapes before the shapes they make up.
std::string FirstProblem(const TopoDS_Shape& shape, const BRepCheck_Analyzer& analyzer)
{
    for (TopAbs_ShapeEnum type : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_WIRE, TopAbs_FACE, TopAbs_SHELL, TopAbs_SOLID})
        for (TopExp_Explorer e(shape, type); e.More(); e.Next())
        {
            const Handle(BRepCheck_Result) result = analyzer.Result(e.Current());
            if (result.IsNull())
                continue;
            for (const BRepCheck_Status status : result->Status())
                if (status != BRepCheck_NoError)
                {
                    std::ostringstream text;
                    BRepCheck::Print(status, text);
                    std::string problem = text.str();
                    while (!problem.empty() && (problem.back() == '\n' || problem.back() == ' '))
                        problem.pop_back();
                    return problem;
                }
        }
    return "checker refused the shape";
}
} // namespace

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
        if (PassesFaceByFace(shape))
            return IW_SUCCESS;
        // Only a refused shape is checked whole again, for the checker's words on it.
        problem = FirstProblem(shape, BRepCheck_Analyzer(shape));
        return IW_ERR_GENERAL;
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
