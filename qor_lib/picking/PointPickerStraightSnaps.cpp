// Straight snaps: tracking lines from the base point at multiples of an angle in the snap plane and along
// the plane's normal, the choice of the line nearest the mouse with its hysteresis, and the point on it.

#include "picking/PointPicker.h"

#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/ObjectTypes.h"
#include "picking/DrawingAids.h"
#include "picking/FacePoints.h"
#include "runtime/InputState.h"
#include "runtime/StringUtils.h"
#include "views/Viewport.h"

#include <cmath>

namespace
{
constexpr double c_TwoPi = 2 * M_PI;
// Within 0.001 degree.
constexpr double c_ParallelCosine = 0.9999999998476913;
// sin 1 degree: a normal closer than this to the screen plane lies in it.
constexpr double c_InScreenPlaneCosine = 0.01745240643728351;

// The cross product is a parallelogram's area, and dividing by its base leaves the height: along
// (10, 0) with an offset of (3, 4) gives 40 / 10 = 4 pixels. Start and end must differ, which
// ScreenLine checks beforehand.
double PixelDistanceToLine(const BaseLine2D<double>& line, const BasePoint2D<double>& point)
{
    const BasePoint2D<double> along = line.end - line.start;
    return std::abs(along.Cross(point - line.start)) / along.Length();
}

// The screen image of the line from the point along the direction; false when it has none.
bool ScreenLine(const View& view, const BasePoint3D<double>& from, const BasePoint3D<double>& direction,
                double length, BaseLine2D<double>& line)
{
    if (!view.ProjectExtendedLineToScreen({from, from + direction * length}, line))
        return false;
    // A line seen end on shrinks to a point; refusing it here keeps PixelDistanceToLine from
    // dividing by zero.
    return (line.end - line.start).LengthSq() >= 1e-24;
}

// The angle direction for a step value: the exact axes at the quarter turns.
BasePoint3D<double> AngleDirection(const BaseParamPlane<double>& plane, double value, double& angle)
{
    // In floating point cos(pi / 2) is a tiny non-zero number, so a computed quarter turn could
    // miss the exact axis comparisons in SnapAlongStraightLine and GetStraightSnapText. Using the
    // plane's own axes avoids that.
    const auto near = [value](double a) { return std::abs(value - a) <= 1e-9; };
    if (near(0) || near(c_TwoPi))
        return angle = 0, plane.xaxis;
    if (near(M_PI / 2))
        return angle = M_PI / 2, plane.yaxis;
    if (near(M_PI))
        return angle = M_PI, -plane.xaxis;
    if (near(3 * M_PI / 2))
        return angle = 3 * M_PI / 2, -plane.yaxis;
    angle = value;
    return plane.xaxis * std::cos(value) + plane.yaxis * std::sin(value);
}

bool IsFaceSelected(const Face& face)
{
    if (face.IsSelected())
        return true;
    const BRep* brep = face.GetParentBRep();
    return brep && brep->GetFaces().size() == 1 && brep->IsSelected();
}

// The face the base point's snaps name: the only one, or among several the only selected one.
FacePoint* ChooseNormalFace(std::vector<FacePoint>& faces)
{
    if (faces.size() == 1)
        return &faces.front();
    FacePoint* chosen = nullptr;
    for (FacePoint& face : faces)
        if (IsFaceSelected(*face.face))
        {
            // A second selected face makes the choice ambiguous, so none is returned. The result
            // points into the caller's vector and must not outlive a change to it.
            if (chosen)
                return nullptr;
            chosen = &face;
        }
    return chosen;
}
} // namespace

bool PointPicker::IsDisabledStraightSnapAngle(const BaseParamPlane<double>& plane,
                                              const BasePoint3D<double>& direction) const
{
    // A construction line being drawn or edited may take any direction.
    if (disabledStraightSnapAngles.empty() || IsConstructionLineMode())
        return false;
    // A direction along the plane's normal has no angle within the plane, so the vertical switch
    // decides it instead of the list.
    const BasePoint3D<double> local = plane.ConvertVectorBasis(direction);
    if (local.x * local.x + local.y * local.y < c_ZeroLengthSq)
        return disableVerticalStraightSnap;
    double degrees = std::atan2(local.y, local.x) * 180 / M_PI;
    // atan2 gives -180 to 180 while the comparison uses 0 up to 360, so -90 becomes 270. A tiny
    // negative angle rounds to 360 when shifted, and the next test turns that into 0 so that it
    // matches a disabled 0.
    if (degrees < 0)
        degrees += 360;
    if (std::abs(degrees - 360) <= 1e-12)
        degrees = 0;
    for (double disabled : disabledStraightSnapAngles)
        if (std::abs(degrees - disabled) <= 1e-12)
            return true;
    return false;
}

void PointPicker::AddStraightSnapCandidate(Viewport* view, const BaseParamPlane<double>& plane,
                                           const BasePoint3D<double>& basePoint, const BasePoint3D<double>& direction,
                                           int32_t kind, std::vector<StraightSnapInfo>& candidates) const
{
    if (IsDisabledStraightSnapAngle(plane, direction))
        return;
    BaseLine2D<double> line;
    if (!ScreenLine(view->GetView(), basePoint, direction, 1e5, line))
        return;
    StraightSnapInfo info;
    info.kind = kind;
    info.dir = direction;
    info.screenDist = PixelDistanceToLine(line, screenPt);
    info.plane = plane;
    candidates.push_back(info);
}

// Candidates are appended in the order angle steps, plane normal, curve lines, surface normal.
// GetClosestStraightSnapLine keeps the earlier of two equally near ones, so this order is also a
// priority.
void PointPicker::GetStraightSnapCandidates(Viewport* view, int x, int y, std::vector<StraightSnapInfo>& candidates)
{
    candidates.clear();
    const bool lineMode = IsConstructionLineMode();
    if (!lineMode && disableStraightSnap)
        return;
    const DrawingAids aids = GetDrawingAids();
    BasePoint3D<double> base;
    std::vector<OsnapPoint> baseSnaps;
    if (!GetBasePoint(&base, &baseSnaps) || (!aids.straightSnap && !angleConstraintOn))
        return;
    const BaseParamPlane<double> plane = GetSnapPlane(view, false);
    const View& camera = view->GetView();
    const BasePoint2D<double> mouse{double(x), double(y)};

    if (!angleConstraintOn)
    {
        // With the mouse less than 5 pixels from the base point in both x and y, its direction
        // means little. In perspective a base behind the camera may still project onto the screen,
        // so it must not count as near.
        const bool inFront = !camera.Perspective || (base - camera.Camera).Dot(camera.Direction) > 0;
        BasePoint2D<double> at;
        camera.ProjectPointToScreen(base, at);
        if (inFront && std::abs(at.x - mouse.x) < 5.0 && std::abs(at.y - mouse.y) < 5.0)
            return;
    }

    // Angle steps: the typed angle or the setting's, then the extra angles.
    std::vector<std::pair<double, int32_t>> steps;
    const double step0 = angleConstraintOn ? angleConstraint : aids.straightSnapAngle * M_PI / 180;
    if (step0 != 0)
        steps.emplace_back(step0, 1);
    if (!lineMode)
        for (const CustomStraightSnap& extra : customStraightSnaps)
            steps.emplace_back(extra.angle * M_PI / 180, 6);

    // The mouse ray is met with the snap plane shifted through the base point, so that the angle
    // is measured around the base even when it lies off the snap plane. If the ray misses, only
    // the angle steps are lost; the lines further down can still be offered.
    BaseParamPlane<double> throughBase = plane;
    throughBase.origin = base;
    BasePoint3D<double> m;
    const bool rayMeets = view->CalculateScreenRayPlaneIntersection(x, y, throughBase, m);
    for (auto [s, kind] : steps)
    {
        if (!rayMeets)
            break;
        const BasePoint3D<double> local = plane.ConvertVectorBasis(m - base);
        double theta = std::atan2(local.y, local.x);
        if (theta < 0)
            theta += c_TwoPi;
        if (signedAngles)
        {
            // Past half a turn the angle is counted backwards: in degrees, theta 300 with a step
            // of 30 becomes value -60 with a step of -30.
            s = theta > M_PI + 1e-12 ? -std::abs(s) : std::abs(s);
            if (std::abs(s) > M_PI + 1e-12)
                s = -s;
        }
        const double full = s < 0 ? -c_TwoPi : c_TwoPi;
        const double value = s < 0 ? theta - c_TwoPi : theta;
        // The second attempt, with SnapValueOpposite, runs only when the first direction is
        // disabled or has no screen image. The break after a success limits a step to one
        // candidate.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            double f = attempt == 0 ? SnapValue(value, s) : SnapValueOpposite(value, s);
            if (s >= 0 ? f >= full : f <= full)
                f = 0;
            // A full turn need not be a multiple of the step. With a step of 100 degrees and the
            // mouse at 350, 300 is 50 away but 360 only 10, so the direction becomes 0.
            if (attempt == 0 && std::abs(full - value) < std::abs(f - value))
                f = 0;
            // Backward angles return to the range from 0 up to a full turn that AngleDirection
            // works in: -60 degrees becomes 300.
            if (f < 0)
                f += c_TwoPi;
            double angle = 0;
            const BasePoint3D<double> dir = AngleDirection(plane, f, angle);
            BaseLine2D<double> line;
            if (!ScreenLine(camera, base, dir, std::max(1.0, (m - base).Length()), line))
                continue;
            if (IsDisabledStraightSnapAngle(plane, dir))
                continue;
            StraightSnapInfo info;
            info.kind = kind;
            info.angle = angle;
            info.dir = dir;
            info.screenDist = PixelDistanceToLine(line, mouse);
            info.plane = plane;
            candidates.push_back(info);
            break;
        }
    }

    // Construction line mode ignores both blocks. The same flag also governs the surface normal
    // below, which can lead out of the plane too.
    const bool verticalBlocked = !lineMode && (disableVerticalStraightSnap || aids.switches.drawPlanar);
    if (!verticalBlocked && aids.straightSnapVertical && !angleConstraintOn)
    {
        AddStraightSnapCandidate(view, plane, base, plane.zaxis, 2, candidates);
    }

    // Tangent and perpendicular lines of the curves the base point was snapped to, and the normal of the
    // surface it was snapped to.
    const bool objectLinesBlocked = !lineMode && disableObjectStraightSnap;
    if (objectLinesBlocked || angleConstraintOn || baseSnaps.empty())
        return;
    if (aids.straightSnapTangent || aids.straightSnapPerpendicular)
        AddCurveStraightSnapCandidates(view, plane, base, baseSnaps, aids, candidates);
    if (!verticalBlocked && aids.straightSnapSurfaceNormal)
        AddSurfaceNormalStraightSnapCandidate(view, plane, base, baseSnaps, aids, candidates);
}

void PointPicker::AddCurveStraightSnapCandidates(Viewport* view, const BaseParamPlane<double>& plane,
                                                 const BasePoint3D<double>& base, std::vector<OsnapPoint>& baseSnaps,
                                                 const DrawingAids& aids, std::vector<StraightSnapInfo>& candidates)
{
    for (const auto& [object, parameter] : GetFlattenedOsnapsOnObject(baseSnaps))
    {
        BasePoint3D<double> tangent;
        if (const auto* segment = dynamic_cast<const CurveSegment*>(object))
            tangent = segment->EvaluateTangent(parameter, false);
        else if (const ConstructionLine* line = CastToConstructionLine(object))
            tangent = line->GetLine().end - line->GetLine().start;
        else
            continue;
        if (tangent.Length() < 1e-12)
            continue;
        tangent.Normalize();
        if (aids.straightSnapTangent)
            AddStraightSnapCandidate(view, plane, base, tangent, 3, candidates);
        // The result lies in the plane at right angles to the tangent: (1, 0, 0) with normal (0,
        // 0, 1) gives (0, -1, 0). It vanishes when the tangent runs along the normal, hence the
        // length test. Its sign is unimportant, as GetClosestStraightSnapLine turns the line
        // towards the mouse.
        BasePoint3D<double> perpendicular = tangent.Cross(plane.zaxis);
        if (aids.straightSnapPerpendicular && perpendicular.Length() >= 1e-12)
            AddStraightSnapCandidate(view, plane, base, perpendicular.Normalize(), 4, candidates);
    }
}

void PointPicker::AddSurfaceNormalStraightSnapCandidate(Viewport* view, const BaseParamPlane<double>& plane,
                                                        const BasePoint3D<double>& base,
                                                        const std::vector<OsnapPoint>& baseSnaps,
                                                        const DrawingAids& aids,
                                                        std::vector<StraightSnapInfo>& candidates)
{
    std::vector<FacePoint> faces;
    GatherFaceOsnapPoints(*this, baseSnaps, faces);
    BasePoint3D<double> normal;
    FacePoint* face = ChooseNormalFace(faces);
    // A face serves only if its surface parameters can be found. Otherwise, or when the choice of
    // face was ambiguous, the frame from GetDualCLineSnapFrame supplies the normal, and without
    // one no line is added.
    if (face && face->CalcUVPt(*this))
    {
        normal = face->face->EvaluateNormal({face->uv.x, face->uv.y});
    }
    else
    {
        BaseParamPlane<double> frame;
        if (!GetDualCLineSnapFrame(view, baseSnaps, frame))
            return;
        normal = frame.zaxis;
    }
    if (normal.LengthSq() < c_ZeroLengthSq)
        return;
    // At unit length the dot product below is the sine of the angle to the screen plane. A normal
    // 5 degrees out of that plane gives 0.087, above the limit of about 0.0175, and is dropped.
    normal.Normalize();
    // In a plan view a normal facing the viewer would be a line seen end on.
    if (aids.straightSnapDisableSurfaceNormalInOrtho && view->IsPlanOrthoView() &&
        std::abs(normal.Dot(view->GetView().Direction.Normalized())) >= c_InScreenPlaneCosine)
        return;
    AddStraightSnapCandidate(view, plane, base, normal, 5, candidates);
}

std::vector<std::pair<const GeomObjectBase*, double>>
PointPicker::GetFlattenedOsnapsOnObject(std::vector<OsnapPoint>& snaps)
{
    std::vector<std::pair<const GeomObjectBase*, double>> pairs;
    const auto add = [&pairs](QorScriptable* scriptable, double& parameter, const BasePoint3D<double>& at)
    {
        const auto* object = dynamic_cast<const GeomObjectBase*>(scriptable);
        if (!object || object->GetObjectDatabaseState() == ObjectDatabaseState_Removed)
            return;
        // The parameter is a reference into the caller's snap, so a value computed here from the
        // snap point stays there and need not be searched for again.
        if (const auto* segment = dynamic_cast<const CurveSegment*>(object); segment && parameter == c_UnsetOsnapParameter)
            parameter = segment->GetClosestPoint(at);
        pairs.emplace_back(object, parameter);
    };
    for (OsnapPoint& snap : snaps)
    {
        if (snap.kind == 5 || snap.kind == 11)
            continue;
        // Kinds 17 and 18 contribute only their second object, the remaining kinds up to two. A
        // null object fails the cast in add and is skipped.
        if (snap.kind != 17 && snap.kind != 18)
            add(snap.object, snap.parameter, snap.point);
        add(snap.otherObject, snap.otherParameter, snap.point);
    }
    return pairs;
}

void PointPicker::GetClosestStraightSnapLine(Viewport* view, int x, int y, bool keepAll,
                                             const std::vector<StraightSnapInfo>& candidates,
                                             std::vector<StraightSnapInfo>& lines) const
{
    lines.clear();
    BasePoint3D<double> base;
    if (candidates.empty() || !GetBasePoint(&base, nullptr))
        return;
    std::vector<StraightSnapInfo> used;
    if (keepAll)
    {
        used = candidates;
    }
    else
    {
        size_t best = 0;
        for (size_t i = 1; i < candidates.size(); ++i)
            if (candidates[i].screenDist < candidates[best].screenDist)
                best = i;
        used.push_back(candidates[best]);
        for (size_t i = 0; i < candidates.size(); ++i)
        {
            // Candidates parallel to the best one coincide with it, as they share the base point,
            // and are kept so that the label can name them too. The absolute value admits opposite
            // directions.
            if (i == best || std::abs(candidates[i].dir.Dot(candidates[best].dir)) <= c_ParallelCosine)
                continue;
            used.push_back(candidates[i]);
            // The angle line's direction is exact at quarter turns, while a parallel tangent or
            // normal may be slightly off, so the front entry takes it over. It keeps its own kind.
            if (candidates[i].kind == 1 && used.front().kind != 1)
            {
                used.front().dir = candidates[i].dir;
                used.front().screenDist = candidates[i].screenDist;
            }
        }
    }
    BaseLine3D<double> ray;
    view->GetView().CreateScreenRay(x, y, ray);
    for (StraightSnapInfo& line : used)
    {
        double t = 0;
        if (!BaseLine3D<double>{base, base + line.dir}.ParamOfClosestPoint(ray, t))
            continue;
        // The point must be computed before the direction is reversed: with t = -3, reversing
        // first would put it on the other side of the base. Afterwards dir leads from the base
        // towards the point, which decides between a positive and a negative axis name.
        line.closestPt = base + line.dir * t;
        if (t < 0)
            line.dir = -line.dir;
        lines.push_back(line);
    }
}

bool PointPicker::CalculateStraightSnap(Viewport* view, int x, int y, bool wasActive,
                                        const std::vector<StraightSnapInfo>& lines, BasePoint3D<double>& point,
                                        std::vector<StraightSnapInfo>& chosen)
{
    chosen.clear();
    const DrawingAids aids = GetDrawingAids();
    BasePoint3D<double> base;
    if (IsAltDown(0) || (disableStraightSnap && !IsConstructionLineMode()) || lines.empty() ||
        projectToActiveConstructionLine || restriction == 3 || !GetBasePoint(&base, nullptr) ||
        (!aids.straightSnap && !angleConstraintOn))
        return false;
    const double threshold = wasActive ? aids.straightSnapKeepActiveDistance : aids.straightSnapActivateDistance;
    if (IsShiftDown(1) || lines.front().screenDist <= threshold || angleConstraintOn)
    {
        chosen = lines;
        point = lines.front().closestPt;
    }
    // Only point moves to the grid; closestPt in chosen keeps the unrounded position.
    if (!chosen.empty() && IsGridSnapActive())
        SnapAlongStraightLine(view, x, y, base, chosen.front(), point);
    return !chosen.empty();
}

void PointPicker::SnapAlongStraightLine(Viewport* view, int x, int y, const BasePoint3D<double>& base,
                                        const StraightSnapInfo& line, BasePoint3D<double>& point) const
{
    const double g = GetGridSnapSize();
    const BaseParamPlane<double> plane = GetSnapPlane(view, false);
    const BasePoint3D<double>& d = line.dir;
    const auto isAxis = [&](const BasePoint3D<double>& axis) { return d == axis || d == -axis; };
    // When the plane starts at the world origin, a line along a world axis needs just that
    // coordinate rounded, and the other two stay exactly as they were.
    if (plane.origin == BasePoint3D<double>{0, 0, 0})
    {
        if (isAxis({1, 0, 0}))
            return void(point.x = SnapValue(point.x, g));
        if (isAxis({0, 1, 0}))
            return void(point.y = SnapValue(point.y, g));
        if (isAxis({0, 0, 1}))
            return void(point.z = SnapValue(point.z, g));
    }
    if (line.kind == 2)
    {
        const double h = SnapValue((point - plane.origin).Dot(plane.zaxis), g);
        point = base + plane.zaxis * h;
        return;
    }
    const BasePoint3D<double> dl = plane.ConvertVectorBasis(d);
    // A line that leaves the plane does not follow its grid, so the point stays where it is.
    if (std::abs(dl.z) > 1e-12)
        return;
    const BasePoint3D<double> local = plane.ConvertCoordinateBasis(point);
    const View& camera = view->GetView();
    const BasePoint2D<double> mouse{double(x), double(y)};
    const auto screenDistance = [&](const BasePoint3D<double>& candidate)
    {
        BasePoint2D<double> at;
        // Infinity makes a candidate that cannot be projected lose to one that can.
        if (!camera.ProjectPointToScreenCheckPerspective(candidate, at))
            return std::numeric_limits<double>::infinity();
        return (at - mouse).LengthSq();
    };
    bool haveU = false, haveV = false;
    BasePoint3D<double> byU, byV;
    if (std::abs(dl.x) > 1e-7)
    {
        // Moving along d keeps the point on the line while its local x reaches a grid value. With
        // a local direction of (0.6, 0.8), going from x = 7 to 10 takes 3 / 0.6 = 5 units and
        // shifts y by 4. The test above prevents division by almost zero.
        byU = point + d * ((SnapValue(local.x, g) - local.x) / dl.x);
        haveU = true;
    }
    if (std::abs(dl.y) > 1e-7)
    {
        byV = point + d * ((SnapValue(local.y, g) - local.y) / dl.y);
        haveV = true;
    }
    if (haveU && haveV)
        point = screenDistance(byU) < screenDistance(byV) ? byU : byV;
    else if (haveU)
        point = byU;
    else if (haveV)
        point = byV;
}

void PointPicker::CalculateStraightSnapThroughPoint(const std::vector<StraightSnapInfo>& candidates,
                                                    const BasePoint3D<double>& point)
{
    BasePoint3D<double> base;
    // Straight snaps already held are left alone. A point at the base is refused because it lies
    // on every candidate line and would match them all.
    if (candidates.empty() || !straightSnaps.empty() || !GetBasePoint(&base, nullptr) ||
        (point - base).LengthSq() <= 1e-24)
        return;
    // All lines through the point are kept, not just the first, so GetStraightSnapText can combine
    // their names.
    for (const StraightSnapInfo& candidate : candidates)
        if (BaseLine3D<double>{base, base + candidate.dir}.IsPointOnLine(point, 1e-12))
            straightSnaps.push_back(candidate);
}
