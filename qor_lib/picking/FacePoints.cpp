/*
 * Snaps are sorted by the object they hold into face points, collected in a map keyed by face and
 * then copied to the output. Points reached through an edge mostly carry no surface parameters;
 * CalcUVPt fills those in on request, through the picker's cached closest-point search.
 */
#include "picking/FacePoints.h"

#include "objects/BRepEdgeFaceQueries.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "picking/PointPicker.h"

#include <map>

namespace
{
constexpr ObjectSnap_Type c_Cen = 5, c_OnSrf = 14;

void AddFacePoint(std::map<Face*, FacePoint>& faces, const FacePoint& point)
{
    if (!point.face)
        return;
    auto [it, added] = faces.emplace(point.face, point);
    // The whole record is replaced, point included, so that the point and its parameters come from
    // the same snap.
    if (!added && !it->second.hasUV && point.hasUV)
        it->second = point;
}

void AddFacesOfEdge(std::map<Face*, FacePoint>& faces, const QorScriptable* object, const BasePoint3D<double>& point)
{
    std::vector<Face*> edgeFaces;
    if (const auto* segment = dynamic_cast<const CurveSegment*>(object))
        GetFacesOfEdge(segment, edgeFaces);
    else if (const auto* curve = dynamic_cast<const Curve*>(object))
        GetFacesOfEdge(curve, edgeFaces);
    for (Face* face : edgeFaces)
        AddFacePoint(faces, {face, point, {}, false});
}
} // namespace

bool FacePoint::CalcUVPt(const PointPicker& picker)
{
    if (!face)
        return false;
    if (hasUV)
        return true;
    // A failed search leaves hasUV false, so a later call searches again.
    hasUV = picker.GetFaceClosestPointCached(face, point, &uv, nullptr);
    return hasUV;
}

void GatherFaceOsnapPoints(const PointPicker& picker, const std::vector<OsnapPoint>& snaps, std::vector<FacePoint>& out)
{
    std::map<Face*, FacePoint> faces;
    for (const OsnapPoint& snap : snaps)
    {
        Face* face = dynamic_cast<Face*>(snap.object.Get());
        if (snap.kind == c_OnSrf)
        {
            AddFacePoint(faces, {face, snap.point, {snap.parameter, snap.otherParameter}, true});
        }
        else if (face)
        {
            // An unset first parameter marks the pair as unknown, which leaves it to CalcUVPt to
            // compute.
            const bool known = snap.parameter != c_UnsetOsnapParameter;
            AddFacePoint(faces, {face, snap.point, {snap.parameter, snap.otherParameter}, known});
        }
        else if (const auto* segment = dynamic_cast<const CurveSegment*>(snap.object.Get());
                 snap.kind == c_Cen && segment)
        {
            // The centre of an edge (a hole's rim) counts for the face it lies on, when it lies on one.
            std::vector<Face*> edgeFaces;
            GetFacesOfEdge(segment, edgeFaces);
            for (Face* edgeFace : edgeFaces)
            {
                BasePoint2D<double> uv;
                if (picker.IsPointOnFaceCached(edgeFace, snap.point, uv))
                {
                    AddFacePoint(faces, {edgeFace, snap.point, uv, true});
                    // The first face found to contain the centre is enough; a centre that lies on
                    // none of them adds nothing.
                    break;
                }
            }
        }
        else
        {
            // Both objects count, so a snap held by two edges brings in the faces of each. A null
            // object matches neither cast and adds nothing.
            AddFacesOfEdge(faces, snap.object.Get(), snap.point);
            AddFacesOfEdge(faces, snap.otherObject.Get(), snap.point);
        }
    }
    // Earlier contents are dropped. The order follows the face pointers, so it can differ between
    // runs.
    out.clear();
    out.reserve(faces.size());
    for (const auto& [face, point] : faces)
        out.push_back(point);
}
