#include "platform/kernel/IwFaceClassify.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepClass_FaceClassifier.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <memory>

IwStatus IwClassifyFacePoint(const IwFace& face, const IwPoint2d& uv, double tolerance,
                             IwPointClassification& result)
{
    result = IW_PC_OUTSIDE;
    try
    {
        const std::shared_ptr<const IwOcctShape> shape = CachedOcctShape(*face.GetBrep());
        if (!shape)
            return IW_ERR_GENERAL;
        const TopoDS_Shape found = shape->map.FindShape(&face);
        if (found.IsNull())
            return IW_ERR_GENERAL;
        switch (BRepClass_FaceClassifier(TopoDS::Face(found), gp_Pnt2d(uv.x, uv.y), tolerance).State())
        {
        case TopAbs_IN:
            result = IW_PC_INSIDE;
            break;
        case TopAbs_ON:
            result = IW_PC_ON_BOUNDARY;
            break;
        default:
            break;
        }
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
