/*
 * Turns a drag on the object frame into a scaling, a flattening, a mirrored copy or a rotation of
 * the selected objects. Scaling first tries the mirrored copy, then picks the kind of scaling from
 * the cursor, measures the dragged corner against an anchor and derives one factor from it. Large
 * selections may be shown through matrix proxies, so each path prepares both a matrix and a
 * per-object operation that must agree. The scale factory keeps its axis snap and mirror state
 * between runs, which makes its result depend on the earlier cursor positions of the same drag.
 */
#include "factories/editing/ObjectFrameFactories.h"

#include "factories/editing/RotateFactories.h"
#include "factories/editing/TransformLinks.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/ObjectServices.h"
#include "picking/GripDrag.h"
#include "picking/DrawingAids.h"
#include "runtime/Settings.h"
#include "script/PickedPointOM.h"
#include "views/View.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double c_Zero = 1e-12;
// Within this many pixels of the grab point (in x and in y) no axis is chosen until one has been.
constexpr double c_GrabPixels = 5;

// Reading stops at the first missing input and leaves the later fields at their defaults, so drag
// is usable only when this returns true.
bool ReadDrag(const GeometryFactoryBase& factory, ObjectFrameDrag& drag)
{
    return factory.GetCoordinateFrameInput(1, drag.frame) && factory.GetDoubleInput(2, drag.width) &&
           factory.GetDoubleInput(3, drag.height) && factory.GetIntInput(4, drag.grip) &&
           factory.GetPointInput(5, drag.dragBase) && factory.GetPointInput(6, drag.reference);
}

// Corner grips 0 to 3 in frame coordinates: bit 0 chooses x = W, bit 1 y = H.
BasePoint3D<double> Corner(const ObjectFrameDrag& drag, int32_t grip)
{
    // For W = 4 and H = 2, grip 1 is (4, 0), grip 2 is (0, 2) and grip 3 is (4, 2). The corner
    // opposite a grip is therefore 3 - grip.
    return {grip & 1 ? drag.width : 0.0, grip & 2 ? drag.height : 0.0, 0.0};
}

BasePoint3D<double> ToWorld(const BaseParamPlane<double>& frame, const BasePoint3D<double>& local)
{
    return frame.Evaluate(local.x, local.y, local.z);
}

// The pixel distance of the screen point from the screen image of the line through the point along the
// direction; the largest double when the line has no usable image.
double PixelDistanceFromLine(const View& view, const BasePoint3D<double>& point, const BasePoint3D<double>& direction,
                             const BasePoint2D<double>& screen)
{
    // The largest double fails every "closer than" test in DecideDim, so a line without an image
    // is never chosen.
    constexpr double none = std::numeric_limits<double>::max();
    BasePoint2D<double> a;
    BasePoint2D<double> b;
    if (!view.ProjectPointToScreenCheckPerspective(point, a) ||
        !view.ProjectPointToScreenCheckPerspective(point + direction, b))
        return none;
    const BasePoint2D<double> along = b - a;
    const double length = along.Length();
    if (length <= c_Zero)
        return none;
    // The cross product is the distance times the length: with a = (0, 0), b = (10, 0) and screen
    // = (3, 4) it is 40, and 40 / 10 gives 4 pixels.
    return std::abs(along.Cross(screen - a)) / length;
}

BaseMatrix<double> MirrorMatrix(const BasePoint3D<double>& point, const BasePoint3D<double>& normal)
{
    BaseMatrix<double> mirror;
    mirror.Mirror(point, normal);
    return mirror;
}

} // namespace

ObjectFrameScaleFactory::ObjectFrameScaleFactory()
{
    originalsDisplay = OriginalsDisplay_Hidden;
}

bool ObjectFrameScaleFactory::GetMakeCopies()
{
    // mirrorCopy counts as well because a mirrored copy keeps its originals even when input 8 does
    // not ask for copies.
    return mirrorCopy || MakeCopiesInput(8);
}

bool ObjectFrameScaleFactory::MirrorCopy(const ObjectFrameDrag& drag, const ObjectVector& originals,
                                         bool brepProxies, bool curveProxies, ObjectVector& created)
{
    bool enabled = false;
    if (!GetBoolInput(10, enabled) || !enabled)
        return false;
    const int32_t g = drag.grip;
    const BasePoint3D<double> corner = Corner(drag, g);
    const bool left = g == 0 || g == 2;
    const bool bottom = g == 0 || g == 1;
    // The dragged corner reflected across the far edge of the frame. For W = 4, a left corner at x
    // = 0 goes across x = 4 to 8, and a right corner at x = 4 goes across x = 0 to -4.
    const BasePoint3D<double> acrossX{left ? 2 * drag.width : -drag.width, corner.y, 0};
    const BasePoint3D<double> acrossY{corner.x, bottom ? 2 * drag.height : -drag.height, 0};
    const double size = std::max(std::abs(drag.width), std::abs(drag.height));
    // The reference is compared without projecting it first, so a point off the frame's plane
    // matches neither mirror point.
    const auto at = [&](const BasePoint3D<double>& local)
    { return (ToWorld(drag.frame, local) - drag.reference).LengthSq() < c_ZeroLengthSq; };

    BasePoint3D<double> point;
    BasePoint3D<double> normal;
    // A side no longer than a hundredth of the other is left out: its mirror point would almost
    // coincide with the dragged corner, and a drag that has hardly begun would count as a mirror.
    if (std::abs(drag.width) > 0.01 * size && at(acrossX))
    {
        point = ToWorld(drag.frame, {left ? drag.width : 0.0, 0, 0});
        normal = drag.frame.xaxis;
    }
    else if (std::abs(drag.height) > 0.01 * size && at(acrossY))
    {
        point = ToWorld(drag.frame, {0, bottom ? drag.height : 0.0, 0});
        normal = drag.frame.yaxis;
    }
    else
        return false;

    // Set before the objects are handled, since GetMakeCopies answers from it from here on.
    mirrorCopy = true;
    originalsDisplay = OriginalsDisplay_Normal;
    const BaseMatrix<double> mirror = MirrorMatrix(point, normal);
    for (const CRefPtr<GeomObjectBase>& original : originals)
    {
        if (brepProxies && original->GetType() == GeomObject_BRep)
        {
            AddTransformProxy(static_cast<BRep*>(original.Get()), mirror, mirror, false);
            continue;
        }
        if (curveProxies && original->GetType() == GeomObject_Curve)
        {
            AddTransformProxy(static_cast<Curve*>(original.Get()), mirror, false);
            continue;
        }
        CRefPtr<GeomObjectBase> result;
        original->Mirror(point, normal, result);
        if (!result)
            continue;
        AddResult(original, result, created);
        result->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
    }
    // The originals show again beside their mirrored copies.
    if (!wasMirrored && !IsNonInteractiveCalculation())
    {
        RestoreOriginalObjects({});
        ResetHistory();
        ObjectService::InvalidateHitTestMap();
    }
    wasMirrored = true;
    return true;
}

// Shift is tested first and so works even after axis snapping has been switched off. Otherwise the
// answer depends on the flags left by earlier calls: axisSnapActive selects the reach,
// axisSnapSeen ends the dead zone around the grab point, and axisSnapOff, once set, makes the
// later calls without Shift uniform.
int32_t ObjectFrameScaleFactory::DecideDim(const ObjectFrameDrag& drag, const PickedPoint& picked,
                                           const View& view, bool& alongX)
{
    alongX = true;
    if (TransformLinkCall::IsShiftHeld())
        return 2;
    if (axisSnapOff || TransformLinkCall::IsSnappingSuspended())
        return 3;
    const BasePoint3D<double> grab = drag.frame.ProjectZ(drag.dragBase);
    AddUIPoint(grab);
    BasePoint2D<double> grabScreen;
    view.ProjectPointToScreen(grab, grabScreen);
    PickedPoint& point = const_cast<PickedPoint&>(picked);
    const BasePoint2D<double> cursor{point.get_screenX().ToDouble(), point.get_screenY().ToDouble()};
    const DrawingAids aids = GetDrawingAids();
    // The reach must be read before the flag is cleared on the next line. An axis that was active
    // in the last call is measured with the keep distance, another with the activate distance.
    const double reach = axisSnapActive ? aids.straightSnapKeepActiveDistance : aids.straightSnapActivateDistance;
    axisSnapActive = false;
    // Near the grab point the cursor is close to both axis lines, so the choice between them would
    // be arbitrary.
    if (!axisSnapSeen && std::abs(cursor.x - grabScreen.x) <= c_GrabPixels &&
        std::abs(cursor.y - grabScreen.y) <= c_GrabPixels)
        return 3;
    // With a reach of 10 the tolerance is 15: a cursor 12 pixels from the x line and 40 from the y
    // line scales along x. More than 60 pixels from both lines, snapping is given up. On a tie x
    // is tried first, and a side without length can't be chosen.
    const double tolerance = 1.5 * reach;
    const double dx = PixelDistanceFromLine(view, grab, drag.frame.xaxis, cursor);
    const double dy = PixelDistanceFromLine(view, grab, drag.frame.yaxis, cursor);
    int32_t dim = 3;
    if (dx < tolerance && dx <= dy && std::abs(drag.width) > c_Zero)
        dim = 1;
    else if (dy < tolerance && dy <= dx && std::abs(drag.height) > c_Zero)
        dim = 1, alongX = false;
    if (dim == 1)
    {
        const BasePoint3D<double> axis = alongX ? drag.frame.xaxis : drag.frame.yaxis;
        AddUIObject(CreateConstructionLine({grab, grab + axis}, false), true);
        axisSnapActive = true;
        axisSnapSeen = true;
    }
    else if (dx > 4 * tolerance && dy > 4 * tolerance)
        axisSnapOff = true;
    return dim;
}

bool ObjectFrameScaleFactory::TransformObjects(const ObjectVector& originals, ObjectVector& created)
{
    createdToOriginal.clear();
    // Cleared before GetMakeCopies is asked, or a mirrored copy from the previous run would still
    // make it answer true.
    mirrorCopy = false;
    originalsDisplay = GetMakeCopies() ? OriginalsDisplay_Normal : OriginalsDisplay_Hidden;
    ObjectFrameDrag drag;
    if (!ReadDrag(*this, drag) || drag.grip < 0 || drag.grip > 3)
        return false;
    bool brepProxies = false;
    bool curveProxies = false;
    CreateProxiesSetup(originals, brepProxies, curveProxies);

    if (MirrorCopy(drag, originals, brepProxies, curveProxies, created))
        return true;
    // Runs once when the drag leaves the mirror point, to hide the originals that MirrorCopy had
    // shown again.
    if (wasMirrored && !IsNonInteractiveCalculation())
    {
        HideOriginalObjects({});
        ObjectService::InvalidateHitTestMap();
    }
    wasMirrored = false;

    const BaseParamPlane<double>& frame = drag.frame;
    const BasePoint3D<double> reference = frame.ProjectZ(drag.reference);
    int32_t dim = 3;
    bool alongX = true;
    CRefPtr<PickedPoint> picked;
    const View* view = GetPickedPointInput(6, picked) ? TransformLinkCall::ViewOfPickedPoint(*picked) : nullptr;
    if (view)
    {
        dim = DecideDim(drag, *picked, *view, alongX);
        // The decision is stored in the input, so that a calculation without a view to measure in
        // can read it back.
        SetIntInput(7, dim);
    }
    else
        GetIntInput(7, dim);

    bool fromCorner = false;
    GetBoolInput(9, fromCorner);
    // From the corner, dragging grip 0 holds corner 3 still; otherwise the middle of the frame
    // stays in place.
    const BasePoint3D<double> anchor = ToWorld(frame, fromCorner ? Corner(drag, 3 - drag.grip)
                                                                  : BasePoint3D<double>{drag.width / 2, drag.height / 2, 0});
    const BaseParamPlane<double> scaleFrame(anchor, frame.xaxis, frame.yaxis, frame.zaxis);
    const double rx = (reference - anchor).Dot(frame.xaxis);
    const double ry = (reference - anchor).Dot(frame.yaxis);

    // Dragged onto an axis through the anchor: the objects are flattened onto that plane.
    const bool flatX = std::abs(rx) < c_Zero && drag.width > c_Zero;
    const bool flatY = std::abs(ry) < c_Zero && drag.height > c_Zero;
    // Flat in both directions means that the reference lies on the anchor, which would shrink the
    // objects to a point.
    if (flatX && flatY)
        return false;
    if (flatX || flatY)
    {
        BaseMatrix<double> flatten;
        // The plane's normal is the flattened axis, and the factor 0 acts along it. Such a matrix
        // has no inverse, which is why this case is handled before 1 / s is formed.
        flatten.Scaling(BaseParamPlane<double>(anchor, flatX ? frame.xaxis : frame.yaxis), 1, 1, 0);
        for (const CRefPtr<GeomObjectBase>& original : originals)
            ApplyXForm(original, flatten, Transposed(flatten), brepProxies, curveProxies, created);
        return true;
    }

    const int32_t g = drag.grip;
    // The corner has crossed the anchor when it lies on the side opposite to where it started. For
    // W = 4 and a centre anchor at x = 2, grip 0 dragged to x = 3 gives rx = 1 and a mirror; along
    // x alone the factor is then 1 / 2 = 0.5, as sizes are taken without sign.
    bool mirrorX = (g == 0 || g == 2) ? rx > 0 : rx < 0;
    bool mirrorY = (g == 0 || g == 1) ? ry > 0 : ry < 0;
    const double wb = fromCorner ? drag.width : drag.width / 2;
    const double hb = fromCorner ? drag.height : drag.height / 2;
    double distance = 0;
    double base = 0;
    if (dim == 1)
    {
        // A drag along one axis ignores the other coordinate, so crossing the anchor there must
        // not mirror.
        distance = alongX ? std::abs(rx) : std::abs(ry);
        base = alongX ? wb : hb;
        (alongX ? mirrorY : mirrorX) = false;
    }
    else
    {
        const auto ratio = [](double a, double b) { return std::abs(b) > c_Zero ? a / b : 0.0; };
        // Takes the axis that asks for the larger factor. With W = 4, H = 2, a centre anchor and
        // rx = ry = 3, the ratios are 2 and 1, so y is used: 3 / 1 = 3 instead of 3 / 2 = 1.5.
        const bool useY = std::abs(drag.width) < c_Zero ||
                          ratio(drag.width, drag.height) > ratio(std::abs(rx), std::abs(ry));
        distance = useY ? std::abs(ry) : std::abs(rx);
        base = useY ? hb : wb;
    }
    // A zero distance would make 1 / s infinite, and a zero base would do the same to s.
    if (distance < c_Zero || std::abs(base) < c_Zero)
        return false;
    const double s = distance / base;

    BaseMatrix<double> scaling;
    BaseMatrix<double> inverse;
    if (dim == 1)
    {
        scaling.Scaling(scaleFrame, alongX ? s : 1, alongX ? 1 : s, 1);
        inverse.Scaling(scaleFrame, alongX ? 1 / s : 1, alongX ? 1 : 1 / s, 1);
    }
    else if (dim == 2)
    {
        scaling.Scaling(scaleFrame, s, s, 1);
        inverse.Scaling(scaleFrame, 1 / s, 1 / s, 1);
    }
    else
    {
        scaling.Scaling(anchor, s, s, s);
        inverse.Scaling(anchor, 1 / s, 1 / s, 1 / s);
    }
    // The combined matrices serve the proxies only; the objects themselves are scaled and then
    // mirrored below. Scalings and mirrors share the anchor and the frame's axes, so their order
    // does not matter and the inverse may be built up in the same order.
    BaseMatrix<double> full = scaling;
    BaseMatrix<double> fullNormal = inverse;
    if (mirrorX)
    {
        full = Multiplied(full, MirrorMatrix(anchor, frame.xaxis));
        fullNormal = Multiplied(fullNormal, MirrorMatrix(anchor, frame.xaxis));
    }
    if (mirrorY)
    {
        full = Multiplied(full, MirrorMatrix(anchor, frame.yaxis));
        fullNormal = Multiplied(fullNormal, MirrorMatrix(anchor, frame.yaxis));
    }

    for (const CRefPtr<GeomObjectBase>& original : originals)
    {
        // Objects that show selected points get no proxy and take the real transform below.
        const bool pointEditing = ShowsSelectedPoints(original);
        if (brepProxies && !pointEditing && original->GetType() == GeomObject_BRep)
        {
            AddTransformProxy(static_cast<BRep*>(original.Get()), full, Transposed(fullNormal), !GetMakeCopies());
            continue;
        }
        if (curveProxies && !pointEditing && original->GetType() == GeomObject_Curve)
        {
            AddTransformProxy(static_cast<Curve*>(original.Get()), full, !GetMakeCopies());
            continue;
        }
        // Mirrors are made by each object's own mirror, so that solids keep their material inside.
        CRefPtr<GeomObjectBase> result;
        original->Transform(scaling, inverse, 1, result);
        for (const auto& [mirror, normal] : {std::pair{mirrorX, frame.xaxis}, std::pair{mirrorY, frame.yaxis}})
        {
            if (!mirror || !result)
                continue;
            // Mirror is called on the scaled object, not on the original, so the selection has to
            // be carried over first. If a mirror yields nothing, the second one is skipped and no
            // result is added.
            result->CopySelectionFrom(original.Get());
            CRefPtr<GeomObjectBase> mirrored;
            result->Mirror(anchor, normal, mirrored);
            result = mirrored;
        }
        if (result)
            AddResult(original, result, created);
    }
    return true;
}

ObjectFrameRotateFactory::ObjectFrameRotateFactory()
{
    originalsDisplay = OriginalsDisplay_Hidden;
}

bool ObjectFrameRotateFactory::GetMakeCopies()
{
    return MakeCopiesInput(8);
}

bool ObjectFrameRotateFactory::TransformObjects(const ObjectVector& originals, ObjectVector& created)
{
    createdToOriginal.clear();
    // Reset first, so that a run refused for its inputs does not leave the angle of the previous
    // run behind.
    rotationAngle = 0;
    ObjectFrameDrag drag;
    if (!ReadDrag(*this, drag) || drag.grip != 4)
        return false;
    const BaseParamPlane<double>& frame = drag.frame;
    const BasePoint3D<double> reference = frame.ProjectZ(drag.reference);
    const BasePoint3D<double> centre = ToWorld(frame, {drag.width / 2, drag.height / 2, 0});
    const BaseParamPlane<double> about(centre, frame.xaxis, frame.yaxis, frame.zaxis);
    // The angle is counted from the frame's y direction at the centre: for W = 4 and H = 2 the
    // centre is (2, 1) and the starting point (2, 2).
    if (!CalculatePointAngle(about, centre + frame.yaxis, reference, rotationAngle))
        return false;
    const BaseMatrix<double> rotation = RotationAbout(centre, frame.zaxis, rotationAngle);
    bool brepProxies = false;
    bool curveProxies = false;
    CreateProxiesSetup(originals, brepProxies, curveProxies);
    for (const CRefPtr<GeomObjectBase>& original : originals)
        ApplyXForm(original, rotation, Transposed(rotation), brepProxies, curveProxies, created);
    // With copies the originals stay where they are, and so do the grips.
    if (!IsNonInteractiveCalculation() && !GetMakeCopies())
        UpdateGripsRotation(rotation);
    return true;
}

bool ObjectFrameRotateWheelFactory::GetMakeCopies()
{
    return MakeCopiesInput(2);
}

bool ObjectFrameRotateWheelFactory::GetTransform()
{
    BaseParamPlane<double> frame;
    if (!GetCoordinateFrameInput(1, frame))
        return false;
    // The frame is written out as rows, with the translation in the last one: an origin of (5, 0,
    // 0) fills row 3 with 5, 0, 0, 1.
    const BasePoint3D<double> rows[4] = {frame.xaxis, frame.yaxis, frame.zaxis, frame.origin};
    for (int i = 0; i < 4; ++i)
    {
        transform.m[i][0] = rows[i].x;
        transform.m[i][1] = rows[i].y;
        transform.m[i][2] = rows[i].z;
        transform.m[i][3] = i == 3 ? 1 : 0;
    }
    normalTransform = Transposed(transform);
    return true;
}
