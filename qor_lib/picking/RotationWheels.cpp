/*
 * Lets the user turn objects by dragging circles drawn around a common centre. DoRotationWheels
 * loops: it builds the circles, waits for a press, then either moves the centre or follows a drag
 * along one circle while a factory previews the result. CircleSnapper decides what the cursor is
 * over, and RotateWheelFunc turns the picked point into a rotation. Finished turns are multiplied
 * into one total, which the factory commits when the loop ends. The plane, radius and curves live
 * in the grip manager's GripWheels, where GetGripsWheels finds them while a run is active.
 */
#include "picking/RotationWheels.h"

#include "commands/CommandManager.h"
#include "commands/FactoryRegistry.h"
#include "commands/GeometryFactory.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/Selection.h"
#include "database/UndoManager.h"
#include "database/VisibleObjectCaches.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/ObjectTypes.h"
#include "picking/BackgroundImageFactories.h"
#include "picking/GripDrag.h"
#include "picking/ObjectEditFrame.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "picking/SnapSettings.h"
#include "runtime/InputState.h"
#include "views/ConstructionPlanes.h"
#include "views/CurveMousePick.h"
#include "views/View.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using P2 = BasePoint2D<double>;
using P3 = BasePoint3D<double>;

constexpr double c_Pi = 3.14159265358979323846;
// The picker holds its angle constraint in radians, while SetAngleConstraint is given degrees.
constexpr double c_DegreesPerRadian = 57.29577951308232;

// Exact comparison will do: a run without a finished turn leaves its total just as it was
// constructed.
bool IsIdentity(const BaseMatrix<double>& m)
{
    const BaseMatrix<double> identity;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != identity.m[i][j])
                return false;
    return true;
}

// Translation sits in row 3 of these matrices, so points multiply from the left and the left
// factor acts first.
BaseMatrix<double> Product(const BaseMatrix<double>& first, const BaseMatrix<double>& then)
{
    BaseMatrix<double> out;
    BaseMatrix<double>::Multiply(first, then, out);
    return out;
}

// The wheels a viewport picks on: its own for Top, Front and Right, the wheel plane's three in 3D.
std::vector<int> WheelsOf(const Viewport& viewport)
{
    const int type = viewport.GetType();
    // The viewport type doubles as the wheel index. The braces make a list holding that one
    // number, not a list of that length.
    if (type < Viewport_3D)
        return {type};
    return {3, 4, 5};
}

// The axes of wheels 0 to 2: the global construction plane's when it is not the world plane and applies to
// all views, else the world's.
BaseParamPlane<double> FirstWheelAxes()
{
    if (GetApplyGlobalCPlaneToAllViews() && !IsWorldCPlane())
        return GetGlobalCPlane();
    return BaseParamPlane<double>();
}

// The planes are handed out as well as drawn, because the caller needs the plane of the wheel that
// gets picked. A circle that could not be made leaves a null entry, which the loops over the
// curves test for.
void BuildWheelCircles(BaseParamPlane<double> planes[c_WheelCount])
{
    GripWheels& wheels = GetGripManager().GetWheels();
    CalcWheelPlanes(wheels.plane, FirstWheelAxes(), planes);
    for (int i = 0; i < c_WheelCount; ++i)
    {
        CRefPtr<Curve> circle(CreateCircleCurve(planes[i], wheels.radius, nullptr));
        if (circle)
            circle->SetDisplayMode(DisplayMode_Wireframe);
        wheels.curves[i] = circle;
    }
    IncrementGeometryDatabaseRevision();
}

void RebuildWheelCircles()
{
    BaseParamPlane<double> planes[c_WheelCount];
    BuildWheelCircles(planes);
}

// Which part of the wheels the wheel picker is over, found after every snap calculation.
struct CircleSnapper
{
    // Stays -1 while no wheel is chosen. originHit and onWheel are not set together, and onWheel
    // stays false when an object snap chose the wheel; DragWheel treats the two cases differently.
    int hitWheel = -1;
    bool originHit = false;
    bool onWheel = false;

    void SnapFunc(PointPicker* picker)
    {
        GripWheels& wheels = GetGripManager().GetWheels();
        // One snapper serves the whole wait, so each call starts afresh and the results of the
        // last call are the ones read after the press.
        hitWheel = -1;
        originHit = onWheel = false;
        wheels.originHighlighted = false;
        picker->ClearSnapFuncPoint();
        Viewport* viewport = picker->GetViewport();
        if (!viewport)
            return;
        const View& view = viewport->GetView();
        // One and a half times the object snap radius: 10 gives 15 pixels.
        const double radius = double(GetObjectSnapRadius() * 3 / 2);
        const P2 mouse = picker->screenPt;
        P3 candidate;
        P2 screen;
        // The centre is tested first and wins over the wheels, which are not searched when it is
        // hit.
        if (view.ProjectPointToScreenCheckPerspective(wheels.plane.origin, screen) &&
            (screen - mouse).Length() < radius)
            originHit = true;
        else
        {
            // Starting at the radius shuts out wheels that are too far away, and each closer one
            // lowers the bar. With a radius of 15 and distances of 9, 12 and 6, the third wheel
            // wins; on a tie the earlier one stays.
            double nearest = radius;
            for (const int i : WheelsOf(*viewport))
            {
                const Curve* wheel = wheels.curves[i].Get();
                double t = 0;
                P3 point;
                if (!wheel || !FindClosestPointToMouse(wheel->GetJoinedSpline(), view, mouse.x, mouse.y, t, point) ||
                    !view.ProjectPointToScreenCheckPerspective(point, screen))
                    continue;
                const double distance = (screen - mouse).Length();
                if (distance < nearest)
                {
                    nearest = distance;
                    hitWheel = i;
                    candidate = point;
                }
            }
        }
        // Object snaps are dropped in a 3D viewport and over the centre, so the wheels or the
        // centre decide there.
        if (originHit || viewport->GetType() == Viewport_3D)
            picker->osnaps.clear();
        if (originHit)
            picker->SetSnapFuncPoint(wheels.plane.origin, L"");
        wheels.originHighlighted = originHit;
        // A wheel lights up only when the cursor itself is near it, not when an object snap picked
        // it.
        for (int i = 0; i < c_WheelCount; ++i)
            if (wheels.curves[i])
                wheels.curves[i]->SetFlagBits(ObjectFlags::SelectionTransition,
                                              i == hitWheel && picker->osnaps.empty());
        if (!picker->osnaps.empty())
        {
            // In an ortho viewport a snap turns its own wheel to the snapped point.
            const int type = viewport->GetType();
            hitWheel = type < Viewport_3D ? type : 3;
        }
        else if (hitWheel >= 0)
        {
            // The pick is pulled onto the circle, so the press gives a point on the wheel from
            // which the drag is measured.
            picker->SetSnapFuncPoint(candidate, L"");
            onWheel = true;
        }
        else if (!originHit)
        {
            // A click here ends the wheels: the wheel picker finishes on the press.
            P3 underCursor;
            if (picker->CalculateScreenRayPoint(viewport, int(mouse.x), int(mouse.y), underCursor))
                picker->SetSnapFuncPoint(underCursor, L"");
        }
        RedrawViewports(viewport);
    }
};

// Turns the receiving factory by the angle the pick makes about the rotation plane's z axis.
struct RotateWheelFunc
{
    // The caller fills these in before each drag. The factory is not owned: DoRotationWheels holds
    // the reference while the picker calls back.
    BaseParamPlane<double> plane;
    BaseMatrix<double> rotation;
    BaseMatrix<double> startTransform;
    GeometryFactoryBase* factory = nullptr;

    void PointFunc(PointPicker* picker)
    {
        // The angle is measured afresh from the start of the drag and put on top of
        // startTransform, so moves do not pile up. After an earlier turn of 30 degrees about the
        // same axis, dragging to 40 shows 70, and going on to 50 shows 80.
        rotation.Rotation(plane.origin, plane.zaxis, CalcWheelAngle(plane, picker->pt));
        ApplyWheelXForm(factory, Product(startTransform, rotation));
    }
};

void DropWheels(GripWheels& wheels)
{
    for (CRefPtr<Curve>& wheel : wheels.curves)
        wheel.Reset();
}

// Moves the wheel centre with a drag of it; false, the centre back where it was, when cancelled.
bool MoveWheelCentre(Viewport* viewport, GeometryFactoryBase* factory, std::vector<OsnapPoint>& baseSnaps)
{
    GripWheels& wheels = GetGripManager().GetWheels();
    QPoint at;
    viewport->IsMouseInside(&at);
    const DragOrUp_Type action = viewport->WaitForDragOrUp(at, 0, 0, false);
    if (action == DragOrUp_Cancelled)
        return false;
    // Kept because the bound function overwrites the wheel origin on every update; a cancel puts
    // this value back.
    const P3 centre = wheels.plane.origin;
    const CRefPtr<PointPicker> picker(CreatePointPicker());
    picker->BindFunc(
        [](PointPicker* moving)
        {
            GetGripManager().GetWheels().plane.origin = moving->pt;
            InvalidateViewports();
            RebuildWheelCircles();
        });
    // A button still held means a drag, which ends on its release. After a click that has already
    // let go, a release must not end the move.
    picker->finishOnMouseUp = IsLButtonDown();
    if (std::wstring(factory->GetName()) == pBackgroundImageRotateWheelFactoryName)
        AddBackgroundImageSnaps(picker.Get());
    // Switched on for the wait alone and off again whatever its outcome.
    factory->SetHitTestCreatedObjects(true);
    const bool moved = picker->WaitForEvent() && picker->GetEventState() == WaitableEvent_Finished;
    factory->SetHitTestCreatedObjects(false);
    if (moved)
    {
        // The snaps found at the new centre are kept for later drags that start from an object
        // snap. A cancelled move leaves the earlier ones in place.
        baseSnaps = picker->osnaps;
        return true;
    }
    wheels.plane.origin = centre;
    RebuildWheelCircles();
    InvalidateViewports();
    return false;
}

// One drag along a wheel.  True when it finished, false when it was cancelled.
bool DragWheel(const BaseParamPlane<double>& plane, const CircleSnapper& snapper, const P3& clicked,
               const std::vector<OsnapPoint>& baseSnaps, double& rememberedAngle, RotateWheelFunc& turn)
{
    const CRefPtr<PointPicker> picker(CreatePointPicker());
    // Bound by reference, so the caller can read the last rotation from turn after the drag.
    picker->BindFunc([&turn](PointPicker* p) { turn.PointFunc(p); });
    picker->RestrictToPlane(plane, true);
    picker->finishOnMouseUp = true;
    picker->disableVerticalStraightSnap = true;
    picker->disabledStraightSnapAngles.push_back(0);
    picker->signedAngles = true;
    picker->keepCommandStates = true;
    // A drag begun on the wheel itself follows the cursor without object snaps. One begun from a
    // snap keeps them and also gets the centre's snaps and the radial line through the clicked
    // point.
    if (snapper.onWheel)
    {
        picker->SetBasePt(plane.origin);
        picker->disableObjectSnap = true;
    }
    else
    {
        picker->SetBasePt(plane.origin, baseSnaps);
        picker->SetRadialIntersection(plane, clicked);
    }
    // Zero stands for no remembered angle, so a typed zero is not carried over to the next turn.
    if (rememberedAngle != 0)
        picker->SetAngleConstraint(rememberedAngle);
    bool finished = false;
    while (true)
    {
        // A failed wait, a UI event or a cancel leaves finished false; events other than these and
        // a finish go back to waiting.
        if (!picker->WaitForEvent() || picker->GetEventState() == WaitableEvent_UIEvent ||
            picker->GetEventState() == WaitableEvent_Cancel)
            break;
        if (picker->GetEventState() == WaitableEvent_Finished)
        {
            finished = true;
            // A typed angle is kept for the next turn of this run.
            if (picker->savedAngleConstraintOn)
                rememberedAngle = picker->angleConstraint * c_DegreesPerRadian;
            break;
        }
    }
    ClearPickedPoints();
    return finished;
}
} // namespace

// Wheels 0 to 2 take their directions from axes and wheels 3 to 5 from the wheel plane, so only
// the latter turn with the objects; all share the wheel plane's origin. Each normal is x cross y:
// with world axes, wheel 1 spans x and z and its normal is (0,-1,0).
void CalcWheelPlanes(const BaseParamPlane<double>& wheelPlane, const BaseParamPlane<double>& axes,
                     BaseParamPlane<double> planes[c_WheelCount])
{
    const P3& o = wheelPlane.origin;
    const auto plane = [&o](const P3& x, const P3& y) { return BaseParamPlane<double>(o, x, y, x.Cross(y)); };
    planes[0] = plane(axes.xaxis, axes.yaxis);
    planes[1] = plane(axes.xaxis, axes.zaxis);
    planes[2] = plane(axes.yaxis, axes.zaxis);
    planes[3] = plane(wheelPlane.xaxis, wheelPlane.yaxis);
    planes[4] = plane(wheelPlane.xaxis, wheelPlane.zaxis);
    planes[5] = plane(wheelPlane.yaxis, wheelPlane.zaxis);
}

double CalcWheelRadius(double width, double height, const View& view)
{
    // Half the diagonal, so a circle about the middle of the rectangle passes through its corners:
    // 6 by 8 gives 5.
    const double radius = 0.5 * std::sqrt(width * width + height * height);
    // Without any extent the circle would shrink to a point; a parallel view then uses a size
    // taken from its scale.
    if (radius < 1e-12 && !view.Perspective)
        return view.Scale / 6;
    return radius;
}

// Builds the plane in which a drag is measured, with x pointing from the centre to the click, so
// the drag starts at angle zero. For a centre at the origin, normal (0,0,1) and a click at
// (0,5,0), x is (0,1,0) and y is (-1,0,0).
bool CalcWheelRotationPlane(const BaseParamPlane<double>& wheel, const P3& clicked, BaseParamPlane<double>& plane)
{
    const P3 d = wheel.ProjectZ(clicked) - wheel.origin;
    // A click that projects onto the centre gives no direction for x; plane is then left
    // untouched.
    if (d.LengthSq() < 1e-24)
        return false;
    const P3 x = d.Normalized();
    const P3 y = wheel.zaxis.Cross(x).Normalized();
    plane = BaseParamPlane<double>(wheel.origin, x, y, x.Cross(y));
    return true;
}

double CalcWheelAngle(const BaseParamPlane<double>& plane, const P3& point)
{
    const P2 uv = plane.ConvertCoordinateBasis2D(point);
    const double length = uv.Length();
    // At the centre itself no angle is defined, and the division below would fail.
    if (length == 0)
        return 0;
    // Rounding can push the ratio just past 1, for which acos has no result, hence the clamp.
    const double angle = std::acos(std::clamp(uv.x / length, -1.0, 1.0));
    // acos covers only half a turn, so the sign of y picks the half and the result runs from 0 up
    // to a full turn. The point (0,-2) gives a quarter turn from acos and three quarters, 270
    // degrees, in the end.
    return uv.y < 0 ? 2 * c_Pi - angle : angle;
}

// Rows 0 to 2 say where the x, y and z axes go and row 3 where the origin goes, so the matrix can
// travel as a frame. The identity gives the world axes at the origin.
BaseParamPlane<double> WheelXFormFrame(const BaseMatrix<double>& m)
{
    const auto row = [&m](int i) { return P3{m.m[i][0], m.m[i][1], m.m[i][2]}; };
    return {row(3), row(0), row(1), row(2)};
}

// Input 1 of the factory takes the whole transform, not a step, so each call replaces the one
// before.
void ApplyWheelXForm(GeometryFactoryBase* factory, const BaseMatrix<double>& matrix)
{
    factory->SetCoordinateFrameInput(1, WheelXFormFrame(matrix));
    factory->Update();
}

bool AreGripsWheelsActive()
{
    return GetGripManager().GetWheels().active;
}

// The pointers are borrowed: GripWheels owns the curves, and they last only until the circles are
// rebuilt or dropped. An inactive run or a null viewport gives an empty list.
std::vector<Curve*> GetGripsWheels(const Viewport* viewport)
{
    std::vector<Curve*> curves;
    GripWheels& wheels = GetGripManager().GetWheels();
    if (!wheels.active || !viewport)
        return curves;
    for (const int i : WheelsOf(*viewport))
        if (wheels.curves[i])
            curves.push_back(wheels.curves[i].Get());
    return curves;
}

// Runs until a press misses the wheels or something is cancelled, and always ends the factory by a
// commit or a cancel. Turns finished before a cancel are kept. Returns true when the objects were
// turned or copies were made.
bool DoRotationWheels(Viewport* viewport, const GripData& data, GeometryFactoryBase* factory, bool allowCopies,
                      BaseMatrix<double>* result)
{
    bool copiesMade = false;
    GripManager& manager = GetGripManager();
    GripWheels& wheels = manager.GetWheels();
    const CRefPtr<GeometryFactoryBase> keep(factory);
    // The loop below is left by break and not by return, so the clean-up after it takes back this
    // flag and the registration.
    wheels.active = true;
    wheels.originHighlighted = false;
    RegisterBoundingBoxProvider(&manager);
    InvalidateDynamicVisibleCache();
    wheels.plane = data.frame;
    // The centre is the middle of the frame's rectangle: a width of 6 and a height of 8 put it at
    // (3,4) in the frame.
    wheels.plane.origin = data.frame.Evaluate(data.width / 2, data.height / 2, 0);
    wheels.radius = CalcWheelRadius(data.width, data.height, viewport->GetView());

    BaseMatrix<double> total;
    std::vector<OsnapPoint> baseSnaps;
    double rememberedAngle = 0;
    while (true)
    {
        // Rebuilt on every pass, as the last one may have moved the centre, turned the plane or
        // dropped circles.
        BaseParamPlane<double> planes[c_WheelCount];
        BuildWheelCircles(planes);
        CircleSnapper snapper;
        const CRefPtr<PointPicker> picker(CreatePointPicker());
        picker->AddSnapPostFunc([&snapper](PointPicker* p) { snapper.SnapFunc(p); });
        // Ends on the press, so that the button is still down when the drag or the move of the
        // centre takes over.
        picker->finishOnMouseDown = true;
        picker->finishOnMouseUp = false;
        picker->disableStraightSnap = true;
        picker->keepCommandStates = true;
        factory->SetHitTestCreatedObjects(true);
        const bool picked = picker->WaitForEvent() && picker->GetEventState() == WaitableEvent_Finished;
        factory->SetHitTestCreatedObjects(false);
        // A press on nothing ends the run in the same way as a cancel; turns already finished are
        // still committed below.
        if (!picked || (snapper.hitWheel < 0 && !snapper.originHit))
            break;

        if (snapper.originHit)
        {
            if (Viewport* at = picker->GetViewport())
                MoveWheelCentre(at, factory, baseSnaps);
            // Whether the centre moved or the move was cancelled, the wheels come up again for the
            // next pick.
            continue;
        }

        const int h = snapper.hitWheel;
        // Only the wheel being dragged stays in view; the others return when the next pass builds
        // them.
        for (int i = 0; i < c_WheelCount; ++i)
            if (wheels.curves[i])
            {
                wheels.curves[i]->SetFlagBits(ObjectFlags::SelectionTransition, false);
                if (i != h)
                    wheels.curves[i].Reset();
            }
        CRefPtr<GeometryFactoryBase> copies;
        // Ctrl is read once at the press, which settles for the whole drag whether it makes
        // copies. They come from a second factory, given the same objects as the first.
        if (allowCopies && IsCtrlDown(0))
        {
            copies = CreateFactory(L"objectframerotatewheel", nullptr);
            CRefPtr<ObjectList> objects;
            if (copies && factory->GetObjectListInput(0, objects))
                copies->SetObjectListInput(0, objects.Get());
            if (copies)
                copies->SetBoolInput(2, true);
        }
        BaseParamPlane<double> plane;
        // Without a rotation plane there is nothing to drag, and a copying factory has to be ended
        // before the loop is left.
        if (!CalcWheelRotationPlane(planes[h], picker->pt, plane))
        {
            if (copies)
                copies->Cancel();
            break;
        }
        RotateWheelFunc turn;
        turn.plane = plane;
        // A copying drag starts from the identity and leaves total alone; a plain one continues
        // from the turns finished so far.
        turn.startTransform = copies ? BaseMatrix<double>() : total;
        turn.factory = copies ? copies.Get() : factory;
        const bool finished = DragWheel(plane, snapper, picker->pt, baseSnaps, rememberedAngle, turn);
        if (copies)
        {
            if (!finished)
            {
                copies->Cancel();
                break;
            }
            // Committed at once and separately from the main factory, so copies survive even if
            // the main factory is cancelled at the end.
            copies->Commit();
            copiesMade = true;
            continue;
        }
        if (!finished)
        {
            // The preview still shows the abandoned angle. It is set back to the finished turns,
            // because the commit below would otherwise include it.
            ApplyWheelXForm(factory, total);
            break;
        }
        // Only this drag's rotation is applied, since the plane already carries the earlier ones.
        wheels.plane = TransformParamPlane(turn.rotation, wheels.plane);
        InvalidateViewports();
        // The new turn goes last, so it acts on objects already turned by the earlier ones.
        total = Product(total, turn.rotation);
    }

    DropWheels(wheels);
    // Without a turn the factory would only replace the objects by unturned copies.
    const bool turned = !IsIdentity(total);
    if (turned)
        factory->Commit();
    else
        factory->Cancel();
    if (CommandManager* commands = GetCommandManager())
        commands->ClearCommandStates();
    // Written on every outcome; after a run without a finished turn of the objects it is the
    // identity, even if copies were made.
    if (result)
        *result = total;
    wheels.active = false;
    wheels.originHighlighted = false;
    UnregisterBoundingBoxProvider(&manager);
    InvalidateDynamicVisibleCache();
    InvalidateViewports();
    return turned || copiesMade;
}

void OpenObjectFrameRotationWheels(Viewport* viewport, const GripData& data)
{
    GripManager& manager = GetGripManager();
    manager.ClearGripSelection();
    const CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"objectframerotatewheel", nullptr));
    // Leaves before the undo command starts, so each start below has its matching end.
    if (!factory)
        return;
    factory->SetObjectListInput(0, GatherFrameEditObjects(nullptr).Get());
    UndoManager& undo = GetUndoManager();
    // Opened before the run, so the copies and the final commit fall within one command.
    undo.OnCommandStart();
    BaseMatrix<double> turned;
    // A run that changed nothing took its previews back: what the undo manager saw of them is no step.
    if (!DoRotationWheels(viewport, data, factory.Get(), true, &turned))
        undo.ClearCommandTrackingLists();
    undo.OnCommandEnd(L"Drag rotation wheel");
    // The frame follows only a real turn of the objects; a run that made nothing but copies leaves
    // it where it is.
    if (!IsIdentity(turned) && GetSelectionRevision() != manager.GetFrameSelectionRevision())
    {
        manager.SetFrameOrientation(TransformParamPlane(turned, data.frame), true);
        // Raised for this one update, so that it works with the turned frame just set, and lowered
        // again for later updates.
        manager.SetKeepFrame(true);
        manager.Update();
        manager.SetKeepFrame(false);
    }
}
