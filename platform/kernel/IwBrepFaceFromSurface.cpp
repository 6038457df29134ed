#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Face.hxx>

#include <memory>
#include <unordered_set>

IwStatus IwBrep::CreateFaceFromSurface(IwSurface* surface, const IwExtent2d& domain, IwFace*& face)
{
    face = nullptr;
    const std::unique_ptr<IwSurface> owned(surface);
    if (!surface || surface->IsEmpty())
        return IW_ERR_GENERAL;
    const double tolerance = GetTolerance() > 0 ? GetTolerance() / 100 : 1e-7;
    try
    {
        BRepBuilderAPI_MakeFace make(OcctGeometry(*surface).surface, domain.u.min, domain.u.max, domain.v.min,
                                     domain.v.max, tolerance);
        if (!make.IsDone() || !BRepCheck_Analyzer(make.Face()).IsValid())
            return IW_ERR_GENERAL;
        IwTArray<IwFace*> before;
        GetFaces(before);
        std::unordered_set<IwFace*> old;
        for (std::size_t i = 0; i < before.GetSize(); ++i)
            old.insert(before[i]);
        ImportOcctShape(*this, make.Face());
        IwTArray<IwFace*> after;
        GetFaces(after);
        for (std::size_t i = 0; i < after.GetSize(); ++i)
            if (!old.contains(after[i]))
                face = after[i];
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
    return face ? IW_SUCCESS : IW_ERR_GENERAL;
}
