/*
 * Runs one point pick from the start of the wait to the stored result. WaitForEvent clears the
 * state of the last pick and takes over typed constraints left pending; FinishPick then either
 * ends the wait and adds the point to the shared PointPickerData history, or, in construction line
 * mode, completes the line. That history links picks: GetBasePoint falls back to its last point,
 * and constraints typed before a base point exists are parked in it. Native and script callbacks
 * share the same lists, which CallEach runs until a call cancels the wait.
 */
#include "picking/PointPicker.h"

#include "commands/CommandManager.h"
#include "commands/WaitableObjectManager.h"
#include "database/GeometryDatabase.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "objects/ObjectTypes.h"
#include "picking/PickerSnapSolutions.h"
#include "picking/PointPickerCallbacks.h"
#include "script/Variant.h"
#include "picking/PointPickerData.h"
#include "script/PickedPointOM.h"
#include "script/PointOM.h"
#include "views/ActiveViewport.h"
#include "views/ConstructionPlanes.h"
#include "views/MenuLauncherTag.h"
#include "views/Viewport.h"
#include "views/ViewportOM.h"
#include "views/ViewportOperations.h"

#include <QCursor>

namespace
{
const BaseParamPlane<double> c_WorldFrame{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// One id for the whole process, shared by all pickers, so a line made during one pick can still be
// found in the next. A null id means that no line is active.
QUuid& ActiveConstructionLineId()
{
    static QUuid id;
    return id;
}

// Kinds of the snaps that move the previous point.
constexpr ObjectSnap_Type c_PerpPerpSnap = 17;
constexpr ObjectSnap_Type c_TanTanSnap = 18;
} // namespace

PointPicker::PointPicker()
    : m_LifeToken(std::make_shared<int>(0)), m_SnapSolutions(std::make_unique<PickerSnapSolutions>(*this))
{
    // The frame is chosen once, at construction: the construction plane when coordinates are shown
    // in it, otherwise the world axes.
    cplane = ShouldDisplayPointsInCPlaneCoordinates() ? GetGlobalCPlane() : c_WorldFrame;
}

// Defined here rather than in the header because the unique_ptr needs the complete
// PickerSnapSolutions type to delete it, and the header only forward-declares that class.
PointPicker::~PointPicker() = default;

PointPicker* CreatePointPicker()
{
    return new PointPicker;
}

PointPicker* AsPointPicker(QorScriptable* object)
{
    return dynamic_cast<PointPicker*>(object);
}

// ---- The wait and finishing a pick ----

bool PointPicker::WaitForEvent()
{
    // Holds a reference for the whole wait, since a callback may drop the last outside one while
    // this method still has members to read.
    CRefPtr<PointPicker> self(this);
    // Only the results of the previous pick are reset. Restrictions, bindings, snap functions and
    // a custom base point set before the wait stay in force.
    pointValid = false;
    xLocked = yLocked = zLocked = false;
    viewport.clear();
    projectToActiveConstructionLine = false;
    finishShiftDown = finishControlDown = finishAltDown = false;
    typedEntry = false;
    typedPoint = false;
    ClearCachedBasePointOsnaps();
    InvalidateViewports();

    WaitableObjectManager& manager = GetWaitableObjectManager();
    const WaitableObject* active = manager.GetActiveWaitableObject();
    // Another object is already waiting, so this pick runs inside that one. The answer is kept in
    // a local so that Push and Pop stay paired whatever the active object is after the wait.
    const bool nested = active && active != this;
    if (nested)
        GetPointPickerData().Push();
    // Comes after the Push because it reads the pending values from the history and tests for a
    // base point there.
    ApplyPendingDistanceAngleConstraints();

    const bool result = WaitableObject::WaitForEvent();

    if (nested)
        GetPointPickerData().Pop();
    const CommandManager* commands = GetCommandManager();
    if (commands && !commands->GetRunningCommand() && !keepCommandStates)
        GetCommandManager()->ClearCommandStates();
    return result;
}

void PointPicker::FinishPick()
{
    // The event state is left alone in this branch: completing a construction line does not finish
    // the pick.
    if (IsConstructionLineMode())
    {
        FinishConstructionLine();
        ClearCachedBasePointOsnaps();
        InvalidateViewports();
        return;
    }
    SetEventState(WaitableEvent_Finished);
    pointValid = true;
    ApplyToTargets(false);

    PointPickerData& history = GetPointPickerData();
    // A snap that moves the previous point has to correct the history too. This must precede
    // AddPickedPoint, while back() is still the previous pick.
    if (HaveRelocatedBasePt() && !history.points.empty())
        history.points.back() = relocatedBasePt;
    history.AddPickedPoint(pt, osnaps);

    distanceConstraintOn = false;
    savedAngleConstraintOn = angleConstraintOn;
    angleConstraintOn = false;
    relativeOffsetPending = false;
    ClearCachedBasePointOsnaps();
    InvalidateViewports();
}

void PointPicker::UpdatePoint(const BasePoint3D<double>& point)
{
    // A locked coordinate keeps its typed value: with x locked at 5, the point (1, 2, 3) gives (5,
    // 2, 3).
    if (!xLocked)
        pt.x = point.x;
    if (!yLocked)
        pt.y = point.y;
    if (!zLocked)
        pt.z = point.z;
}

// ---- Base point ----

bool PointPicker::GetBasePoint(BasePoint3D<double>* point, std::vector<OsnapPoint>* snaps) const
{
    // Either output may be null, which is how HaveBasePoint asks without copying. A source without
    // snaps empties the caller's list, so no old snaps remain in it.
    const auto answer = [&](const BasePoint3D<double>& at, const std::vector<OsnapPoint>* with)
    {
        if (point)
            *point = at;
        if (snaps)
        {
            if (with)
                *snaps = *with;
            else
                snaps->clear();
        }
        return true;
    };
    const PointPickerData& history = GetPointPickerData();
    const bool lineMode = IsConstructionLineMode();
    // A construction line has its own start, so the switch does not apply to it.
    if (disableBasePt && !lineMode)
        return false;
    if (!customBasePtSet && history.points.empty() && !lineMode && restriction != 1)
        return false;
    // The first match wins: the line being drawn, the line being edited, the custom point, the
    // restriction line's start, the last picked point, the restriction plane's point. With (1, 0,
    // 0) in the history and a custom point (5, 0, 0), the answer is (5, 0, 0).
    if (creatingConstructionLine)
        return answer(constructionLineStart, &constructionLineStartOsnaps);
    if (editingConstructionLine)
        return answer(constructionLine.start, &constructionLineStartOsnaps);
    if (customBasePtSet)
        return answer(customBasePt, &customBasePtOsnaps);
    if (restriction == 3)
        return answer(restrictionLine.start, nullptr);
    if (!history.points.empty() && !history.pointOsnaps.empty())
        return answer(history.points.back(), &history.pointOsnaps.back());
    if (restriction == 1)
        return answer(restrictionPoint, nullptr);
    return false;
}

bool PointPicker::HaveRelocatedBasePt() const
{
    return osnaps.size() == 1 && (osnaps[0].kind == c_PerpPerpSnap || osnaps[0].kind == c_TanTanSnap);
}

void PointPicker::SetBasePt(const BasePoint3D<double>& point, const std::vector<OsnapPoint>& snaps)
{
    customBasePtOsnaps = snaps;
    customBasePt = point;
    customBasePtSet = true;
}

bool PointPicker::SetBasePt(QorScriptable* object)
{
    // Cleared before the object is examined, so a plain point does not inherit the snaps of an
    // earlier base point.
    customBasePtOsnaps.clear();
    BasePoint3D<double> point;
    if (!PointFromInterface(point, object))
        return false;
    if (const auto* picked = dynamic_cast<PickedPoint*>(object))
        customBasePtOsnaps = picked->GetSnaps();
    customBasePt = point;
    customBasePtSet = true;
    return true;
}

void PointPicker::ClearBasePt()
{
    customBasePtOsnaps.clear();
    // customBasePt keeps its old value; only the flag tells whether it counts.
    customBasePtSet = false;
}

// ---- Restrictions and typed constraints ----

void PointPicker::RestrictToPlaneThroughPt(const BasePoint3D<double>& point, bool strict)
{
    restriction = 1;
    restrictionPoint = point;
    restrictionPlaneStrict = strict;
}

void PointPicker::RestrictToPlane(const BaseParamPlane<double>& plane, bool strict)
{
    restriction = 2;
    restrictionPlane = plane;
    restrictionPlaneStrict = strict;
}

void PointPicker::RestrictToLine(const BaseLine3D<double>& line, bool strict)
{
    restrictionLine = line;
    restriction = 3;
    restrictionLineStrict = strict;
}

void PointPicker::RestrictToObject(GeomObjectBase* object)
{
    if (!object)
    {
        // A null object is how ClearRestriction works, and it lifts a restriction of any kind. The
        // snap switches are not touched here; Reset sets them back itself.
        restriction = 0;
        restrictionObject.Reset();
        return;
    }
    disableStraightSnap = true;
    disableTanPerpObjectSnap = true;
    const GeomObject_Type type = object->GetType();
    if (type == GeomObject_BRep || type == GeomObject_Face)
        enableOnSrfObjectSnap = true;
    else
        enableOnObjectSnap = true;
    restriction = 4;
    restrictionObject = IsSingleFaceBRep(object) ? GetBRepFace(object) : object;
}

void PointPicker::SetDistanceConstraint(double distance)
{
    // The value takes effect at once only if there is a point to measure from; 0 switches the
    // constraint off. Otherwise it waits in the history until a picker starts its wait.
    if (creatingConstructionLine || HaveBasePoint())
    {
        recalcRequested = true;
        distanceConstraintOn = distance != 0;
        distanceConstraint = distance;
        return;
    }
    PointPickerData& history = GetPointPickerData();
    history.pendingDistanceSet = true;
    history.pendingDistance = distance;
}

void PointPicker::SetPendingRelativeOffset(const BasePoint3D<double>& offset)
{
    recalcRequested = true;
    relativeOffsetPending = true;
    pendingRelativeOffset = offset;
}

void PointPicker::SetAngleConstraint(double degrees)
{
    if (IsConstructionLineMode() || (HaveBasePoint() && !onlyUseSnapFunc))
    {
        recalcRequested = true;
        angleConstraintOn = degrees != 0;
        // Stored in radians, so 90 becomes pi/2. The pending copy below stays in degrees because
        // it comes back through this method and is converted then.
        angleConstraint = degrees * M_PI / 180;
        return;
    }
    PointPickerData& history = GetPointPickerData();
    history.pendingAngleSet = true;
    history.pendingAngle = degrees;
}

void PointPicker::ApplyPendingDistanceAngleConstraints()
{
    PointPickerData& history = GetPointPickerData();
    if (history.pendingDistanceSet)
    {
        // The flag is dropped before the call, since the setter raises it again when there is
        // still no base point. Clearing it afterwards would lose the value.
        history.pendingDistanceSet = false;
        SetDistanceConstraint(history.pendingDistance);
    }
    if (history.pendingAngleSet)
    {
        history.pendingAngleSet = false;
        SetAngleConstraint(history.pendingAngle);
    }
}

void PointPicker::SetRadialIntersection(const BaseParamPlane<double>& plane, const BasePoint3D<double>& point)
{
    const double radius = plane.origin.DistanceTo(plane.ProjectZ(point));
    // A point that gives practically no radius makes no circle, and a circle set earlier stays.
    if (radius > 1e-12)
        radialIntersectionCircle = CreateCircleCurve(plane, radius, nullptr);
}

// ---- Construction lines ----

void PointPicker::FinishConstructionLine()
{
    if (creatingConstructionLine)
    {
        creatingConstructionLine = false;
        const BasePoint3D<double> start = HaveRelocatedBasePt() ? relocatedBasePt : constructionLineStart;
        // When the end equals the start no line is made, but the saved constraints are still
        // restored below.
        if (!(pt == start))
        {
            CRefPtr<ConstructionLine> line = CreateConstructionLine({start, pt}, true, QUuid());
            if (GeometryDatabase* database = GetGeometryDatabase())
            {
                database->AddObject(line);
                // Set after AddObject because GetActiveConstructionLine looks the id up in the
                // database.
                SetActiveConstructionLineId(line->GetId());
                AddMenuLauncherTag(L"ConstructionLineMenu.htm");
            }
        }
        distanceConstraintOn = savedDistanceConstraintOn;
        distanceConstraint = savedDistanceConstraint;
        angleConstraintOn = savedAngleConstraintOn;
        angleConstraint = savedAngleConstraint;
    }
    else if (editingConstructionLine)
    {
        editingConstructionLine = false;
        if (ConstructionLine* line = GetActiveConstructionLine())
        {
            const BaseLine3D<double> old = line->GetLine();
            if (reorientingConstructionLine)
            {
                // Compares squared lengths, so the limit is a length of 1e-12. A shorter drag
                // gives no direction, and the line stays as it was.
                if ((pt - old.start).LengthSq() > 1e-24)
                    line->Edit(old.start, pt, false);
            }
            else
            {
                // Moves the whole line and keeps its direction and length: (0, 0, 0)-(2, 0, 0)
                // dropped at (5, 1, 0) becomes (5, 1, 0)-(7, 1, 0).
                line->Edit(pt, pt + (old.end - old.start), false);
                // The start now lies at the picked point, so the snaps found there become the
                // start's snaps. What is swapped into osnaps is discarded below.
                std::swap(osnaps, constructionLineStartOsnaps);
            }
            ClearCachedOsnaps();
            AddMenuLauncherTag(L"ConstructionLineMenu.htm");
            line->SetHitTest(true);
            ObjectService::InvalidateHitTestMap();
        }
    }
    straightSnaps.clear();
    osnaps.clear();
    pointValid = false;
    xLocked = yLocked = zLocked = false;
    ClearCachedBasePointOsnaps();
    // Recalculates at the cursor right away; otherwise there would be no current point until the
    // mouse moved again.
    if (Viewport* under = GetViewportUnderMouse())
    {
        const QPoint at = under->mapFromGlobal(QCursor::pos());
        OnViewportMouseMove(under, at.x(), at.y(), false);
    }
}

void PointPicker::SetActiveConstructionLineId(const QUuid& id)
{
    ActiveConstructionLineId() = id;
}

const QUuid& PointPicker::GetActiveConstructionLineId()
{
    return ActiveConstructionLineId();
}

ConstructionLine* PointPicker::GetActiveConstructionLine()
{
    const QUuid& id = ActiveConstructionLineId();
    GeometryDatabase* database = GetGeometryDatabase();
    if (id.isNull() || !database)
        return nullptr;
    return CastToConstructionLine(database->FindObject(id));
}

PickedPoint* PointPicker::CreatePickedPoint() const
{
    // The leading :: is needed to reach the free function, as the plain name would find this
    // method.
    return ::CreatePickedPoint(pt, screenPt, osnaps, viewport ? viewport->GetScriptObject() : nullptr);
}

void PointPicker::Reset()
{
    ClearRestriction();
    stickToSurfacesMode = 0;
    disableStraightSnap = disableVerticalStraightSnap = disableObjectSnap = false;
    enableOnObjectSnap = allowMidObjectSnap = disableTanPerpObjectSnap = false;
    disableSnapToBasePt = onlyUseSnapFunc = enableOnSrfObjectSnap = false;
    disabledStraightSnapAngles.clear();
    ClearBindings();
    ClearSnapFuncs();
    distanceConstraintOn = false;
    angleConstraintOn = false;
    relativeOffsetPending = false;
}

// ---- Function lists ----

void PointPicker::AppendCallable(ScriptableList& list, QorScriptable* function)
{
    // Null functions are dropped here, so CallEach can call every entry without a check.
    if (function)
        list.emplace_back(function);
}

void PointPicker::AppendNative(ScriptableList& list, NativeFunc function)
{
    // The wrapper gives a native function the same interface as a script function, so both run
    // from one list in the order they were added.
    list.emplace_back(new TargetFuncWrapper(this, std::move(function)));
}

void PointPicker::AppendTarget(ScriptableList& list, QorScriptable* target)
{
    if (target)
        list.emplace_back(target);
}

void PointPicker::BindFunc(NativeFunc function)
{
    AppendNative(boundFuncs, std::move(function));
}

void PointPicker::BindFuncPostUpdate(NativeFunc function)
{
    AppendNative(boundPostFuncs, std::move(function));
}

void PointPicker::AddSnapFunc(NativeFunc function)
{
    AppendNative(snapFuncs, std::move(function));
}

void PointPicker::AddSnapPostFunc(NativeFunc function)
{
    AppendNative(snapPostFuncs, std::move(function));
}

bool PointPicker::CallEach(const ScriptableList& functions, const std::function<bool()>& stopAfter)
{
    // A copy: a callback may clear or extend the list it was called from.
    const ScriptableList calls = functions;
    const QorVariant self(static_cast<QorScriptable*>(this));
    for (const CRefPtr<QorScriptable>& function : calls)
    {
        function->CallFunctionObject(1, &self);
        // Tested before stopAfter, so a call that both cancels and meets the stop condition
        // reports the cancel.
        if (IsCancelled())
            return false;
        if (stopAfter && stopAfter())
            return true;
    }
    return true;
}

// The picker's lists own the wrapper, so a counted reference back would form a cycle and neither
// would be freed. It keeps a raw pointer and a weak token instead; the picker must not be null.
TargetFuncWrapper::TargetFuncWrapper(PointPicker* picker, PointPicker::NativeFunc function)
    : m_Picker(picker), m_PickerAlive(picker->GetLifeToken()), m_Function(std::move(function))
{
}

QorVariant TargetFuncWrapper::CallFunctionObject(size_t, const QorVariant*)
{
    // The token is checked before the raw pointer is used, as a script may still hold the wrapper
    // after the picker is gone.
    if (m_PickerAlive.expired() || !m_Function)
        return {};
    // Keeps the picker alive for the length of the call, even if the function releases the last
    // other reference.
    CRefPtr<PointPicker> hold(m_Picker);
    m_Function(m_Picker);
    return {};
}
