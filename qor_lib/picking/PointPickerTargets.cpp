// The picker's bound targets: factory inputs of the running command and script point and frame objects that
// follow the current point, and the functions called around each update.

#include "picking/PointPicker.h"
#include "picking/PointPickerTargets.h"

#include "commands/GeometryFactory.h"
#include "commands/GeometryFactoryInput.h"
#include "script/CoordinateFrameOM.h"
#include "script/PickedPointOM.h"
#include "script/PointOM.h"

namespace
{
// A null result is how callers tell a script object from a factory input, so one target list can
// hold both kinds.
GeometryFactoryInputBase* AsFactoryInput(QorScriptable* target)
{
    return dynamic_cast<GeometryFactoryInputBase*>(target);
}

// The frame a coordinate-frame input holds, or null.
QorCoordinateFrame* InputFrame(GeometryFactoryInputBase& input)
{
    const QorVariant value = input.GetValue();
    return value.IsObject() ? CastToQorCoordinateFrame(value.ToObject()) : nullptr;
}

// A factory input is handled by its type: a frame input has its origin moved, a point input takes
// pointObject itself, and other types are left as they are. A target that is no factory input gets
// the coordinates written into it instead.
void ApplyPointTarget(QorScriptable* target, QorScriptable* pointObject, const BasePoint3D<double>& point)
{
    if (GeometryFactoryInputBase* input = AsFactoryInput(target))
    {
        if (input->GetType() == FactoryInput_CoordinateFrame)
        {
            // A frame input moves only its origin.
            if (QorCoordinateFrame* frame = InputFrame(*input))
            {
                BaseParamPlane<double> moved = frame->GetFrame();
                // The frame is read, changed and written back whole, so its axes survive the move.
                moved.origin = point;
                frame->SetFrame(moved);
                // The input is handed its own frame object again, so the change also reaches it as
                // a value being set.
                input->SetValue(QorVariant(static_cast<QorScriptable*>(frame)));
            }
        }
        else if (input->GetType() == FactoryInput_Point)
        {
            input->SetValue(QorVariant(pointObject));
        }
        return;
    }
    SetPointObject(target, point);
}


// The counterpart of moving the origin: the frame keeps its place and takes new x and y
// directions. A factory input that is not a frame input, or holds no frame, ends up with a null
// frame and is skipped.
void ApplyOrientationTarget(QorScriptable* target, const BasePoint3D<double>& xAxis, const BasePoint3D<double>& yAxis)
{
    QorCoordinateFrame* frame = nullptr;
    GeometryFactoryInputBase* input = AsFactoryInput(target);
    if (input)
        frame = input->GetType() == FactoryInput_CoordinateFrame ? InputFrame(*input) : nullptr;
    else
        frame = CastToQorCoordinateFrame(target);
    if (!frame)
        return;
    BaseParamPlane<double> turned = frame->GetFrame();
    turned.xaxis = xAxis;
    turned.yaxis = yAxis;
    frame->SetFrame(turned);
    if (input)
        input->SetValue(QorVariant(static_cast<QorScriptable*>(frame)));
}

// Emptying concerns factory inputs alone; script point and frame objects keep the last values they
// were given.
void ApplyEmptyTarget(QorScriptable* target)
{
    if (GeometryFactoryInputBase* input = AsFactoryInput(target))
        input->SetValue(QorVariant());
}

// Applies to every target of the list, or empties them; true when there was any.
template <class Apply> bool VisitTargets(const PointPicker::ScriptableList& targets, bool clear, Apply apply)
{
    if (targets.empty())
        return false;
    // A copy: applying a value may run script code that changes the bindings.
    const PointPicker::ScriptableList copy = targets;
    for (const CRefPtr<QorScriptable>& target : copy)
    {
        if (clear)
            ApplyEmptyTarget(target);
        else
            apply(target.Get());
    }
    // True says that the list had entries, not that a target accepted the value.
    return true;
}
} // namespace

// Serves both the plane targets and the frame targets of the picker, which differ just in the
// origin of the plane passed in.
void ApplyCoordinateFrameTarget(QorScriptable* target, QorScriptable* frameObject, const BaseParamPlane<double>& plane)
{
    if (GeometryFactoryInputBase* input = AsFactoryInput(target))
    {
        if (input->GetType() == FactoryInput_CoordinateFrame)
            input->SetValue(QorVariant(frameObject));
        return;
    }
    SetCoordinateFrame(target, plane);
}

// Bound functions run first, then the five target lists, then one factory update and last the post
// functions. A clearing call goes through even when nothing is marked as changed.
void PointPicker::ApplyToTargets(bool clear)
{
    if (!clear && !targetsDirty)
        return;
    // Lowered before any script runs, so a function that raises it again during this update is not
    // overruled at the end.
    targetsDirty = false;
    // A bound function may drop the last script reference to the picker.
    CRefPtr<PointPicker> self(this);
    if (!CallEach(boundFuncs))
        return;

    bool visited = false;
    if (!basePointTargets.empty())
    {
        // GetBasePoint is asked only when there is no relocated base point. With neither, this
        // list is passed over.
        BasePoint3D<double> base = relocatedBasePt;
        if (HaveRelocatedBasePt() || GetBasePoint(&base, nullptr))
        {
            CRefPtr<QorScriptable> value(CreatePoint(base));
            visited |= VisitTargets(basePointTargets, clear,
                                    [&](QorScriptable* target) { ApplyPointTarget(target, value, base); });
        }
    }
    if (!pointTargets.empty())
    {
        // One object is created per update and offered to each target in the list.
        CRefPtr<QorScriptable> value(CreatePickedPoint());
        visited |=
            VisitTargets(pointTargets, clear, [&](QorScriptable* target) { ApplyPointTarget(target, value, pt); });
    }
    if (!planeTargets.empty())
    {
        CRefPtr<QorScriptable> value(CreateCoordinateFrame(cplane));
        visited |= VisitTargets(planeTargets, clear,
                                [&](QorScriptable* target) { ApplyCoordinateFrameTarget(target, value, cplane); });
    }
    if (!frameTargets.empty())
    {
        // Plane targets get the construction plane as it stands, frame targets the same axes at
        // the picked point. With a plane origin of (0,0,0) and a pick at (3,4,0), the first
        // receive origin (0,0,0) and the second (3,4,0).
        BaseParamPlane<double> frame = cplane;
        frame.origin = pt;
        CRefPtr<QorScriptable> value(CreateCoordinateFrame(frame));
        visited |= VisitTargets(frameTargets, clear,
                                [&](QorScriptable* target) { ApplyCoordinateFrameTarget(target, value, frame); });
    }
    if (!orientationTargets.empty())
    {
        visited |= VisitTargets(orientationTargets, clear, [&](QorScriptable* target)
                                { ApplyOrientationTarget(target, cplane.xaxis, cplane.yaxis); });
    }
    // Done once after all lists, so a factory with several bound inputs is updated with all of
    // them in place.
    if (visited)
        UpdateActiveFactories();
    // The updates above may have run script that cancelled the picker; the post functions are then
    // not called.
    if (IsCancelled())
        return;
    CallEach(boundPostFuncs);
}

// Only the bindings go; values already applied to the targets stay. An update in progress finishes
// the list it is on, because it walks a copy.
void PointPicker::ClearBindings()
{
    for (ScriptableList* list :
         {&boundFuncs, &boundPostFuncs, &pointTargets, &planeTargets, &frameTargets, &orientationTargets,
          &basePointTargets})
        list->clear();
}
