#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <OSD_Parallel.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include <atomic>
#include <vector>

namespace
{
// The tight box of a shape as BRepBndLib::AddOptimal finds it, each face searched on its own and the faces
// in parallel: a face's box depends on that face alone and the union of boxes not on their order, so the
// result is the same. Edges outside faces and vertices outside edges follow, as AddOptimal walks them.
void AddTightBox(const TopoDS_Shape& shape, Bnd_Box& box)
{
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        faces.push_back(it.Current());
    std::vector<Bnd_Box> boxes(faces.size());
    std::atomic<bool> failed = false;
    OSD_Parallel::For(0, int(faces.size()),
                      [&](int i)
                      {
                          try
                          {
                              BRepBndLib::AddOptimal(faces[i], boxes[i], false, false);
                          }
                          catch (const Standard_Failure&)
                          {
                              failed = true;
                          }
                      });
    if (failed)
        throw Standard_Failure("a face's box");
    for (const Bnd_Box& each : boxes)
        box.Add(each);
    TopoDS_Compound rest;
    BRep_Builder builder;
    builder.MakeCompound(rest);
    bool any = false;
    for (TopExp_Explorer it(shape, TopAbs_EDGE, TopAbs_FACE); it.More(); it.Next(), any = true)
        builder.Add(rest, it.Current());
    for (TopExp_Explorer it(shape, TopAbs_VERTEX, TopAbs_EDGE); it.More(); it.Next(), any = true)
        builder.Add(rest, it.Current());
    if (any)
        BRepBndLib::AddOptimal(rest, box, false, false);
}

// The box of the shape's faces, tight (each surface searched for its extremes) or from their control
// points, grown to hold the vertices.
IwStatus ShapeAndVertexBox(const TopoDS_Shape& shape, const std::vector<IwVertex*>& vertices, bool tight,
                           IwExtent3d& box)
{
    Bnd_Box occt;
    if (!shape.IsNull())
    {
        if (tight)
            AddTightBox(shape, occt);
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
