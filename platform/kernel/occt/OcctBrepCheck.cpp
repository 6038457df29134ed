#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepCheck_Analyzer.hxx>
#include <Standard_Failure.hxx>

IwStatus IwBrep::CheckTopology() const
{
    if (CheckLinks() != IW_SUCCESS)
        return IW_ERR_GENERAL;
    try
    {
        const TopoDS_Shape& shape = CachedOcctShape(*this)->shape;
        return !shape.IsNull() && BRepCheck_Analyzer(shape).IsValid() ? IW_SUCCESS : IW_ERR_GENERAL;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
