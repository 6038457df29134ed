// Coordinate frames taken from what the current point or the base point is snapped to: a planar face both
// share, two construction lines starting at the point, the surface under an "On srf" snap, the circle or
// planar curve whose centre was snapped.  Where several qualify, the one facing the eye best wins.

#include "picking/PointPicker.h"

#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "picking/FacePoints.h"
#include "views/ActiveViewport.h"
#include "views/Viewport.h"

#include <cmath>
#include <limits>
#include <set>

namespace
{
using P3 = BasePoint3D<double>;

// The same kind numbers that the candidate search passes for end and centre lists.
constexpr ObjectSnap_Type c_End = 3, c_Cen = 5;

// How squarely the frame faces the viewing direction.
double Facing(const Viewport* viewport, const P3& z)
{
    // The sign is dropped, so a plane seen from behind scores like one seen from the front. With
    // unit vectors, face-on gives 1, a 60 degree tilt 0.5 and edge-on 0. The score is never
    // negative, which lets the searches below start from -1 as "nothing found yet".
    return std::abs(z.Dot(viewport->GetView().Direction));
}

// A set, because several snaps can lead to the same face. The base point's snaps and the current
// ones both pass through this filter, so a face left out here cannot become a common plane.
std::set<Face*> PlanarFaces(const PointPicker& picker, const std::vector<OsnapPoint>& snaps)
{
    std::vector<FacePoint> points;
    GatherFaceOsnapPoints(picker, snaps, points);
    std::set<Face*> faces;
    for (const FacePoint& point : points)
    {
        if (!point.face->IsPlanar())
            continue;
        if (picker.stickToSurfacesMode == 3)
        {
            // "min": the faces of a selected or wireframe-previewed solid are what is being edited.
            const BRep* brep = point.face->GetParentBRep();
            if (brep && (brep->IsSelected() || brep->GetDisplayMode() == DisplayMode_Wireframe))
                continue;
        }
        faces.insert(point.face);
    }
    return faces;
}
} // namespace

// Needs a base point that was itself snapped. The plane is written only when a common face
// supplies one, so the caller's value survives a false return.
bool PointPicker::FindCommonObjectSnapPlane(Viewport* view, const std::vector<OsnapPoint>& snaps,
                                            BaseParamPlane<double>& plane) const
{
    std::vector<OsnapPoint> baseSnaps;
    if (!view || snaps.empty() || !GetBasePoint(nullptr, &baseSnaps) || baseSnaps.empty())
        return false;
    const std::set<Face*> baseFaces = PlanarFaces(*this, baseSnaps);
    if (baseFaces.empty())
        return false;
    const std::set<Face*> faces = PlanarFaces(*this, snaps);
    std::vector<Face*> common;
    for (Face* face : faces)
        if (baseFaces.count(face))
            common.push_back(face);

    double bestScore = -1;
    for (Face* face : common)
    {
        BaseParamPlane<double> frame;
        // First pass: faces that can give a complete plane of their own, whose origin and axes are
        // then kept as they are.
        if (face->IsAnalyticPlane(frame) && Facing(view, frame.zaxis) > bestScore)
        {
            bestScore = Facing(view, frame.zaxis);
            plane = frame;
        }
    }
    if (bestScore >= 0)
        return true;
    // Second pass, reached only when no common face gave an analytic plane. Each planar face now
    // supplies just a point and a normal, and the x and y axes come from GetCPlaneForNormal.
    for (Face* face : common)
    {
        P3 point, normal;
        if (!face->IsPlanar(point, normal))
            continue;
        BaseParamPlane<double> frame = GetCPlaneForNormal(normal, false);
        frame.origin = point;
        if (Facing(view, frame.zaxis) > bestScore)
        {
            bestScore = Facing(view, frame.zaxis);
            plane = frame;
        }
    }
    return bestScore >= 0;
}

bool PointPicker::GetDualCLineSnapFrame(Viewport*, const std::vector<OsnapPoint>& snaps,
                                        BaseParamPlane<double>& plane) const
{
    if (snaps.empty())
        return false;
    std::vector<const ConstructionLine*> lines;
    for (const OsnapPoint& snap : snaps)
        if (const ConstructionLine* line = CastToConstructionLine(dynamic_cast<GeomObjectBase*>(snap.object.Get()));
            line && snap.kind == c_End)
            lines.push_back(line);
    // Exactly two end snaps on construction lines are accepted; with three or more there would be
    // no single pair to span the plane.
    if (lines.size() != 2)
        return false;
    const P3 point = snaps.front().point;
    P3 directions[2];
    for (int i = 0; i < 2; ++i)
    {
        const BaseLine3D<double>& line = lines[i]->GetLine();
        // The snapped point must be the start of both lines, so that both directions lead away
        // from it. Comparing the two distances tells the ends apart without a tolerance.
        if ((point - line.start).Length() > (point - line.end).Length())
            return false;
        directions[i] = line.end - line.start;
        if (directions[i].LengthSq() < 1e-24)
            return false;
        directions[i].Normalize();
    }
    // The squared length of the cross product of unit vectors is the squared sine of the angle
    // between them, so parallel and opposite lines, which span no plane, are turned away here.
    P3 z = directions[0].Cross(directions[1]);
    if (z.LengthSq() < 1e-24)
        return false;
    z.Normalize();
    // The x axis follows the first line and y is squared up to it, so the lines need not be
    // perpendicular. Directions (1,0,0) and (0.6,0.8,0) give z (0,0,1) and y (0,1,0). With the
    // snaps in the other order z would point down.
    const P3 y = z.Cross(directions[0]).Normalized();
    plane = {point, directions[0], y, z};
    return true;
}

bool PointPicker::GetOnSrfSnapFrame(Viewport* view, const std::vector<OsnapPoint>& snaps, bool planarOnly,
                                    BaseParamPlane<double>& plane) const
{
    if (!view || snaps.empty())
        return false;
    std::vector<FacePoint> points;
    GatherFaceOsnapPoints(*this, snaps, points);
    const FacePoint* winner = nullptr;
    P3 winnerNormal;
    double bestScore = std::numeric_limits<double>::lowest();
    for (FacePoint& point : points)
    {
        // CalcUVPt has to succeed before the normal is evaluated, as it supplies the surface
        // parameters used there; a point without them is passed over.
        if ((planarOnly && !point.face->IsPlanar()) || !point.CalcUVPt(*this))
            continue;
        const P3 normal = point.face->EvaluateNormal({point.uv.x, point.uv.y});
        if (Facing(view, normal) > bestScore)
        {
            bestScore = Facing(view, normal);
            // Points into the points vector, which must therefore not grow or be reordered until
            // the frame is built.
            winner = &point;
            winnerNormal = normal;
        }
    }
    if (!winner)
        return false;
    BaseParamPlane<double> frame;
    if (winner->face->IsAnalyticPlane(frame))
    {
        // Only the axes of the face's own plane are kept: the origin moves to the snapped point.
        frame.origin = winner->point;
        frame.OrientUpwards();
    }
    else
    {
        // Curved faces, and planar ones without an analytic plane, get the tangent plane at the
        // snapped point from the normal found above.
        frame = GetCPlaneForNormal(winnerNormal, false);
        frame.origin = winner->point;
    }
    plane = frame;
    return true;
}

bool PointPicker::GetCenSnapFrame(Viewport* view, const std::vector<OsnapPoint>& snaps,
                                  BaseParamPlane<double>& plane) const
{
    if (!view)
        return false;
    bool found = false;
    double bestScore = -1;
    for (const OsnapPoint& snap : snaps)
    {
        if (snap.kind != c_Cen)
            continue;
        BaseParamPlane<double> candidate;
        const auto* object = dynamic_cast<const GeomObjectBase*>(snap.object.Get());
        // The tests run from circle to arc to ellipse and stop at the first that fits, which fills
        // the candidate. A segment that is none of these goes on to the curve test below.
        if (const CurveSegment* segment = CastToCurveSegment(object);
            segment && (segment->IsCircle(&candidate, nullptr) || segment->IsArc(&candidate, nullptr, nullptr) ||
                        segment->IsEllipse(&candidate, nullptr, nullptr)))
        {
            // Face up, so that a circle drawn face down gives the same frame.
            if (!(candidate.zaxis.z > 0))
            {
                // Two axes are turned together to keep the frame right-handed: x (1,0,0), y
                // (0,-1,0), z (0,0,-1) becomes x (-1,0,0), y (0,-1,0), z (0,0,1).
                candidate.zaxis = -candidate.zaxis;
                candidate.xaxis = -candidate.xaxis;
            }
        }
        else if (const Curve* curve = CastToCurve(object))
        {
            P3 point, normal;
            if (!curve->IsPlanar(point, normal))
                continue;
            if (!(normal.z > 0))
                normal = -normal;
            // The snapped centre becomes the origin here, not the point IsPlanar returned, which
            // need not be the centre.
            candidate = BaseParamPlane<double>(snap.point, normal);
        }
        else
        {
            continue;
        }
        candidate.OrientXYAxes();
        // A strict comparison, so of equally facing candidates the first in snap order stays.
        if (Facing(view, candidate.zaxis) > bestScore)
        {
            bestScore = Facing(view, candidate.zaxis);
            plane = candidate;
            found = true;
        }
    }
    return found;
}

// This and the two methods below apply the same frame rules to the snaps stored with the base
// point, and return false when there is no base point or it was not snapped.
bool PointPicker::GetPrevDualCLineSnapFrame(Viewport* view, BaseParamPlane<double>& plane) const
{
    std::vector<OsnapPoint> snaps;
    return GetBasePoint(nullptr, &snaps) && !snaps.empty() && GetDualCLineSnapFrame(view, snaps, plane);
}

bool PointPicker::GetPrevOnSrfSnapFrame(Viewport* view, bool planarOnly, BaseParamPlane<double>& plane) const
{
    std::vector<OsnapPoint> snaps;
    return GetBasePoint(nullptr, &snaps) && !snaps.empty() && GetOnSrfSnapFrame(view, snaps, planarOnly, plane);
}

bool PointPicker::GetPrevCenSnapFrame(Viewport* view, BaseParamPlane<double>& plane) const
{
    std::vector<OsnapPoint> snaps;
    return GetBasePoint(nullptr, &snaps) && !snaps.empty() && GetCenSnapFrame(view, snaps, plane);
}
