// The script members of B-reps: their edges and faces, and the closest point.

#include "objects/BRep.h"

#include "objects/EdgeCurveLists.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"

#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/PointOM.h"

QOR_SCRIPTABLE_MEMBERS(BRep, GeomObjectBase)
{
    table.Method(L"getEdges", &BRep::getEdges);
    table.Method(L"getFaces", &BRep::getFaces);
    table.Method(L"getJoinedEdges", &BRep::getJoinedEdges);
    table.Method(L"getNakedEdges", &BRep::getNakedEdges);
    table.Method(L"getSeamEdges", &BRep::getSeamEdges);
    table.Method(L"dropPoint", &BRep::dropPoint);
}

QorVariant BRep::getEdges(MethodArgs&)
{
    return QorVariant(EdgeCurveList(m_edgeCurves, EdgeCurveKind::Any));
}

QorVariant BRep::getFaces(MethodArgs&)
{
    std::vector<GeomObjectBase*> faces;
    faces.reserve(m_faces.size());
    for (const CRefPtr<Face>& face : m_faces)
        faces.push_back(face.Get());
    return QorVariant(ObjectService::CreateObjectList(faces));
}

QorVariant BRep::getJoinedEdges(MethodArgs&)
{
    return QorVariant(EdgeCurveList(m_edgeCurves, EdgeCurveKind::Joined));
}

QorVariant BRep::getNakedEdges(MethodArgs&)
{
    return QorVariant(EdgeCurveList(m_edgeCurves, EdgeCurveKind::Naked));
}

QorVariant BRep::getSeamEdges(MethodArgs&)
{
    return QorVariant(EdgeCurveList(m_edgeCurves, EdgeCurveKind::Seam));
}

QorVariant BRep::dropPoint(MethodArgs& args)
{
    BasePoint3D<double> point;
    if (!args.GetArg(0, point))
        return ThrowRequiredArgMissing(0, point);
    BasePoint3D<double> closest;
    IwPoint2d uv;
    Face* face = nullptr;
    if (!GetClosestPoint(point, closest, uv, face))
        return ThrowOperationFailed();
    QorList* list = CreateList();
    QorVariant result(static_cast<QorScriptable*>(list));
    list->Items().push_back(QorVariant(static_cast<QorScriptable*>(face)));
    list->Items().push_back(QorVariant(static_cast<QorScriptable*>(CreatePoint2D({uv.x, uv.y}))));
    list->Items().push_back(QorVariant(static_cast<QorScriptable*>(CreatePoint(closest))));
    return result;
}
