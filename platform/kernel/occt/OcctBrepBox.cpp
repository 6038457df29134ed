#include "kernel/IwBrep.h"
#include "kernel/occt/OcctConvert.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>

IwStatus IwBrep::CalcBoundingBox(IwExtent3d& box) const
{
    box = IwExtent3d();
    try
    {
        Bnd_Box occt;
        BRepBndLib::AddOptimal(ToOcctShape(*this), occt, false, false);
        for (const IwVertex* vertex : m_vertices)
            occt.Add(gp_Pnt(vertex->GetPoint().x, vertex->GetPoint().y, vertex->GetPoint().z));
        if (occt.IsVoid())
            return IW_ERR_GENERAL;
        double x0, y0, z0, x1, y1, z1;
        occt.Get(x0, y0, z0, x1, y1, z1);
        box.Add({x0, y0, z0});
        box.Add({x1, y1, z1});
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
