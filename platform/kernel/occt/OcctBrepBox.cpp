#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>

namespace
{
// The box of the shape's faces, tight (each surface searched for its extremes) or from their control
// points, grown to hold the vertices.
IwStatus ShapeAndVertexBox(const TopoDS_Shape& shape, const std::vector<IwVertex*>& vertices, bool tight,
                           IwExtent3d& box)
{
    Bnd_Box occt;
    if (!shape.IsNull())
    {
        if (tight)
            BRepBndLib::AddOptimal(shape, occt, false, false);
        else
            BRepBndLib::Add(shape, occt, false);
    }
    for (const IwVertex* vertex : vertices)
        occt.Add(gp_Pnt(vertex->GetPoint().x, vertex->GetPoint().y, vertex->GetPoint().z));
    return ExtentFromOcctBox(occt, box);
}
} // namespace

IwStatus IwBrep::CalcBoundingBox(IwExtent3d& box) const
{
    box = IwExtent3d();
    if (CheckLinks() != IW_SUCCESS)
        return IW_ERR_GENERAL;
    try
    {
        const std::shared_ptr<const IwOcctShape> cached = CachedOcctShape(*this);
        std::lock_guard<std::mutex> lock(cached->boxLock);
        if (!cached->box)
        {
            IwExtent3d found;
            if (ShapeAndVertexBox(cached->shape, m_vertices, true, found) != IW_SUCCESS)
                return IW_ERR_GENERAL;
            cached->box = found;
        }
        box = *cached->box;
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwBrep::CalcLooseBoundingBox(IwExtent3d& box) const
{
    box = IwExtent3d();
    if (CheckLinks() != IW_SUCCESS)
        return IW_ERR_GENERAL;
    try
    {
        return ShapeAndVertexBox(CachedOcctShape(*this)->shape, m_vertices, false, box);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwFace::CalcBoundingBox(IwExtent3d& box) const
{
    box = IwExtent3d();
    const IwBrep* brep = GetBrep();
    if (!brep || brep->CheckLinks() != IW_SUCCESS)
        return IW_ERR_GENERAL;
    try
    {
        const std::shared_ptr<const IwOcctShape> cached = CachedOcctShape(*brep);
        const TopoDS_Shape shape = cached->map.FindShape(this);
        if (shape.IsNull())
            return IW_ERR_GENERAL;
        Bnd_Box occt;
        BRepBndLib::AddOptimal(shape, occt, false, false);
        return ExtentFromOcctBox(occt, box);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
