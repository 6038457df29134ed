#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctLoopWires.h"

#include <Standard_Failure.hxx>

IwStatus IwBrep::CreatePlanarFaceWith3DCurves(const IwTArray<IwCurve*>& curves, double tolerance,
                                              const IwVector3d& normal, const IwPoint3d* planePoint, IwFace*& face)
{
    face = nullptr;
    if (!(tolerance > 0))
        return IW_ERR_GENERAL;
    try
    {
        std::vector<TopoDS_Wire> wires;
        if (!OcctChainWires(curves, tolerance, false, wires))
            return IW_ERR_GENERAL;
        const TopoDS_Face made = OcctPlanarFace(wires, tolerance, normal, planePoint);
        if (made.IsNull())
            return IW_ERR_GENERAL;
        IwShapeMap map;
        ImportOcctShape(*this, made, &map);
        face = dynamic_cast<IwFace*>(map.Find(made));
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
    return face ? IW_SUCCESS : IW_ERR_GENERAL;
}
