/*
 * Turns a press on a highlighted edit-frame grip into a scale or rotation run by a factory, or
 * into a click action. ObjectFrameGripsLButtonDown waits to learn whether the press is a drag or a
 * click; DragGrip then feeds the gathered objects and the frame to a factory, binds its reference
 * point to a point picker and commits or cancels when the pick ends. The geometry helpers work out
 * the fixed point, snap points and restriction plane from the GripData read at the press. The grip
 * manager's drag record carries that data into the nested pick, so it is filled before the wait
 * and emptied after it.
 */
#include "picking/GripDrag.h"

#include "commands/FactoryRegistry.h"
#include "commands/GeometryFactory.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/Selection.h"
#include "database/SelectionServices.h"
#include "database/UndoManager.h"
#include "picking/ObjectEditFrame.h"
#include "picking/PointPicker.h"
#include "picking/RotationWheels.h"
#include "runtime/InputState.h"
#include "runtime/Line.h"
#include "views/ViewLinks.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <algorithm>
#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

constexpr double c_Zero = 1e-12;
// "objectframescale" and "objectframerotate" inputs.
constexpr size_t c_Objects = 0, c_Frame = 1, c_Width = 2, c_Height = 3, c_WhichGrip = 4, c_DragBasePt = 5,
                 c_RefPt = 6, c_MakeCopies = 8, c_FromCorner = 9, c_EnableMirrorCopy = 10;

std::wstring Text(const wchar_t* key)
{
    // The hook may be unset; the key itself is then shown as the text.
    const auto getText = GetViewLinks().getText;
    return getText ? getText(key) : std::wstring(key);
}

// Corner g in frame coordinates: bit 0 chooses x = width, bit 1 y = height.
bool RightColumn(int grip)
{
    return grip == 1 || grip == 3;
}
// Grip 4 answers false here and in RightColumn, just as corner 2 does, so both tests mean
// something only for corners 0 to 3.
bool BottomRow(int grip)
{
    return grip == 0 || grip == 1;
}

void OnScaleGripDrag(PointPicker*)
{
    if (const auto update = GetSelectionServices().updatePropertiesPanel)
        update(true);
}

// The corner and flat snap points a corner drag offers.
void AddCornerSnaps(PointPicker& picker, const GripData& data, int grip, const P3& pressPoint,
                    GripDragRecord& record)
{
    // The flat snaps go into the record first because CornerDragSnapPoints reads them from there,
    // along with the frame, grip and mirror flag that DragGrip has already set.
    CalcFlatSnapPoints(data, grip, pressPoint, record.flatSnapPoint, record.flatSnapActive);
    // Other corners also get the "Mirror" label: they are offered when scaling about the centre,
    // where reaching one flips the objects across it.
    for (const GripSnapPoint& snap : CornerDragSnapPoints(record))
        picker.AddSnapPoint(snap.point, Text(snap.flat ? L"Flat snap" : L"Mirror"));
    picker.BindFuncPostUpdate(&OnScaleGripDrag);
}
} // namespace

CRefPtr<ObjectList> GatherFrameEditObjects(bool* anyWholeObject)
{
    CRefPtr<ObjectList> list(new ObjectList);
    bool whole = false;
    if (const GeometryDatabase* database = GetGeometryDatabase())
        for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        {
            if (object->IsHidden())
                continue;
            // The edit point test comes first, so an object that shows its points and has one
            // selected does not count as whole even if it is selected itself. If only such objects
            // are found, DragGrip leaves mirroring off.
            if (object->IsShowingPoints() && HasSelectedEditPoint(object.Get()))
                list->Add(object.Get());
            else if (object->IsSelected())
            {
                list->Add(object.Get());
                whole = true;
            }
        }
    if (anyWholeObject)
        *anyWholeObject = whole;
    return list;
}

void CalcMirrorSnapPoints(const BaseParamPlane<double>& frame, double width, double height, int grip, P3& first,
                          P3& second, bool& firstValid, bool& secondValid)
{
    const bool right = RightColumn(grip), bottom = BottomRow(grip);
    // With width 10 and height 4, corner 3 at (10, 4) gives (-10, 4) and (10, -4), while corner 0
    // gives (20, 0) and (0, 8).
    first = frame.Evaluate(right ? -width : 2 * width, bottom ? 0 : height, 0);
    second = frame.Evaluate(right ? width : 0, bottom ? 2 * height : -height, 0);
    // A side counts as flat at one percent of the longer side or less: for 10 by 0.05 the margin
    // is 0.1, so only the first point is valid. A frame with no size has margin 0, and the strict
    // comparisons still reject both.
    const double margin = 0.01 * std::max(std::abs(width), std::abs(height));
    firstValid = std::abs(width) > margin;
    secondValid = std::abs(height) > margin;
}

void CalcMirror(const BaseParamPlane<double>& frame, double width, double height, int grip, int axis, P3& point,
                P3& normal)
{
    if (axis == 0)
    {
        // The plane passes through the side away from the corner: x = 0 for corners 1 and 3, x =
        // width for 0 and 2. Any axis value other than 0 takes the branch below.
        point = RightColumn(grip) ? frame.origin : frame.Evaluate(width, 0, 0);
        normal = frame.xaxis;
    }
    else
    {
        point = (grip == 2 || grip == 3) ? frame.origin : frame.Evaluate(0, height, 0);
        normal = frame.yaxis;
    }
}

P3 GripScaleCenter(const GripData& data, int grip)
{
    // The range test keeps the rotation grip out, since 3 - grip would be -1 for it; it gets the
    // centre, whatever fromCorner says.
    if (grip >= 0 && grip < c_RotationGrip && data.fromCorner == 1)
        return data.EvaluateCorner(3 - grip);
    return data.frame.Evaluate(data.width / 2, data.height / 2, 0);
}

void CalcFlatSnapPoints(const GripData& data, int grip, const P3& pressPoint, P3 points[2], bool active[2])
{
    const bool fromCorner = data.fromCorner != 0;
    active[0] = active[1] = false;
    if (data.width > c_Zero)
    {
        // xFix is the x of the point that stays put. For width 10 and corner 1 it is 5 about the
        // centre and 0 from the opposite corner; a corner dragged to that x leaves the objects no
        // width.
        const double xFix = !fromCorner ? data.width / 2 : (grip == 0 || grip == 2) ? data.width : 0;
        const double yRow = BottomRow(grip) ? 0 : data.height;
        // The line starts at the press point, not at the corner, so the offset of the press across
        // the line is kept. A press at (10.3, -0.2) with xFix 0 snaps to (0, -0.2).
        const BaseLine3D<double> line{pressPoint, pressPoint + data.frame.xaxis};
        active[0] = line.ClosestPoint(data.frame.Evaluate(xFix, yRow, 0), points[0]);
    }
    if (data.height > c_Zero)
    {
        const double xCol = (grip == 0 || grip == 2) ? 0 : data.width;
        const double yFix = !fromCorner ? data.height / 2 : BottomRow(grip) ? data.height : 0;
        const BaseLine3D<double> line{pressPoint, pressPoint + data.frame.yaxis};
        active[1] = line.ClosestPoint(data.frame.Evaluate(xCol, yFix, 0), points[1]);
    }
}

std::vector<GripSnapPoint> CornerDragSnapPoints(const GripDragRecord& record)
{
    std::vector<GripSnapPoint> snaps;
    const GripData& data = record.frame;
    const int grip = record.grip;
    if (grip < 0 || grip >= c_RotationGrip)
        return snaps;
    if (record.mirrorEnabled)
    {
        P3 mirrors[2];
        bool valid[2] = {};
        CalcMirrorSnapPoints(data.frame, data.width, data.height, grip, mirrors[0], mirrors[1], valid[0], valid[1]);
        for (int i = 0; i < 2; ++i)
            if (valid[i])
                snaps.push_back({mirrors[i], false});
    }
    if (data.fromCorner == 0)
    {
        const P3 dragged = data.EvaluateCorner(grip);
        for (int corner = 0; corner < c_RotationGrip; ++corner)
        {
            const P3 other = data.EvaluateCorner(corner);
            // In a frame with no width or height some corners coincide; one lying on the dragged
            // corner is left out, as snapping there would change nothing. The limit is squared
            // because it is compared with a squared length.
            if (corner != grip && (other - dragged).LengthSq() > c_Zero * c_Zero)
                snaps.push_back({other, false});
        }
    }
    for (int i = 0; i < 2; ++i)
        if (record.flatSnapActive[i])
            snaps.push_back({record.flatSnapPoint[i], true});
    return snaps;
}

BaseParamPlane<double> GripDragPlane(const GripData& data, int grip, const BaseParamPlane<double>& cplane)
{
    const BaseParamPlane<double>& frame = data.frame;
    // The new x axis is the frame's y, the direction from the centre to the rotation grip.
    // Negating the old x for the new y keeps the axes right-handed with the same normal.
    if (grip == c_RotationGrip)
        return {frame.origin, frame.yaxis, -frame.xaxis, frame.zaxis};
    BaseParamPlane<double> plane = frame;
    // The absolute values let axes that point opposite ways count as aligned too, as long as each
    // pair is within a degree.
    if (std::abs(frame.xaxis.Dot(cplane.xaxis)) > c_CosOneDegree &&
        std::abs(frame.yaxis.Dot(cplane.yaxis)) > c_CosOneDegree)
    {
        const P3 projected = frame.ProjectZ(cplane.origin);
        // When projecting does not move the origin, the construction plane's own value is taken,
        // so no rounding creeps into the grid position.
        plane.origin = (projected - cplane.origin).Length() <= c_Zero ? cplane.origin : projected;
    }
    return plane;
}

bool DragGrip(Viewport* viewport, int x, int y, const wchar_t* factoryName, const wchar_t* undoName, bool makeCopies,
              const GripData& data, int grip)
{
    GripManager& manager = GetGripManager();
    // Read before anything can turn the frame, because UpdateGripsRotation overwrites the
    // orientation during the preview and a cancel has to put this one back.
    BaseParamPlane<double> savedFrame;
    bool savedRotated = false;
    manager.GetFrameOrientation(savedFrame, savedRotated);
    const CRefPtr<GeometryFactoryBase> factory(CreateFactory(factoryName, nullptr));
    if (!factory)
        return false;
    P3 pressPoint;
    if (!viewport->CalculateScreenRayPlaneIntersection(x, y, data.frame, pressPoint))
        return false;

    // The drag has started: from here on it is one undo step, committed or cancelled.
    UndoManager& undo = GetUndoManager();
    undo.OnCommandStart();
    // UpdateGripsRotation does nothing unless this is set, so it has to come before the pick and
    // stay on until the pick has been settled.
    manager.SetKeepFrame(true);
    bool anyWholeObject = false;
    const CRefPtr<ObjectList> objects = GatherFrameEditObjects(&anyWholeObject);
    // The input is set only for copies; otherwise the factory's own default stands.
    if (makeCopies)
        factory->SetBoolInput(c_MakeCopies, true);
    factory->SetObjectListInput(c_Objects, objects.Get());
    factory->SetCoordinateFrameInput(c_Frame, data.frame);
    factory->SetDoubleInput(c_Width, data.width);
    factory->SetDoubleInput(c_Height, data.height);
    factory->SetIntInput(c_WhichGrip, grip);
    factory->SetPointInput(c_DragBasePt, pressPoint);
    AddFactoryToActiveList(factory.Get());
    // The picker is bound to this input below, which is how the picked point reaches the factory
    // while the mouse moves.
    const CRefPtr<QorScriptable> reference(factory->GetInput(c_RefPt));
    factory->SetBoolInput(c_FromCorner, data.fromCorner == 1);
    factory->SetBoolInput(c_EnableMirrorCopy, anyWholeObject);

    GripDragRecord& record = manager.GetDragRecord();
    // Resetting first clears the flat snap flags of an earlier drag, which CornerDragSnapPoints
    // would otherwise offer.
    record = GripDragRecord();
    record.frame = data;
    record.grip = grip;
    record.scaleCenter = GripScaleCenter(data, grip);
    record.mirrorEnabled = anyWholeObject;

    const CRefPtr<PointPicker> picker(CreatePointPicker());
    picker->BindResultPt(reference.Get());
    // The button is already down when the pick begins, so releasing it is what ends the drag.
    picker->finishOnMouseUp = true;
    picker->disableVerticalStraightSnap = true;
    picker->RestrictToPlane(GripDragPlane(data, grip, viewport->GetCPlane()), true);
    if (grip == c_RotationGrip)
    {
        picker->SetBasePt(data.frame.Evaluate(data.width / 2, data.height / 2, 0));
        picker->signedAngles = true;
    }
    else
        AddCornerSnaps(*picker, data, grip, pressPoint, record);

    // The event state is read only if the wait succeeded; any other outcome counts as a cancel.
    const bool finished = picker->WaitForEvent() && picker->GetEventState() == WaitableEvent_Finished;
    if (finished)
        factory->Commit();
    else
    {
        manager.SetFrameOrientation(savedFrame, savedRotated);
        factory->Cancel();
        // The cancel took back the preview; what the undo manager saw of it (originals related to copies
        // since removed) would only file a step that changes nothing, and filing it would drop the redo list.
        undo.ClearCommandTrackingLists();
    }
    // The record is emptied only after the commit or cancel, since a rotation preview reads its
    // frame from there.
    manager.Update();
    record = GripDragRecord();
    manager.SetKeepFrame(false);
    // Runs for a commit and a cancel alike, to pair with OnCommandStart. The result is true even
    // after a cancel; false means that no drag began.
    undo.OnCommandEnd(undoName);
    return true;
}

void UpdateGripsRotation(const BaseMatrix<double>& matrix)
{
    GripManager& manager = GetGripManager();
    // The matrix is applied to the frame recorded at the press, not to the current one, so
    // previews do not add up: a turn of 10 degrees followed by one of 20 shows 20, not 30.
    if (manager.IsKeepingFrame())
        manager.SetFrameOrientation(TransformParamPlane(matrix, manager.GetDragRecord().frame.frame), true);
}

void ObjectFrameGripsLButtonDown(Viewport* viewport, int x, int y)
{
    GripManager& manager = GetGripManager();
    if (!viewport || !InSelectionMode() || !IsEditFrameEnabled())
        return;
    manager.Update();
    GripData data;
    if (!manager.IsValid() || !manager.GetGripData(viewport, data))
        return;
    // If several grips are highlighted, the lowest number wins.
    const auto highlighted = std::find(std::begin(data.selected), std::end(data.selected), 1);
    if (highlighted == std::end(data.selected))
        return;
    const int grip = int(highlighted - std::begin(data.selected));
    // Ctrl is read before the nested wait, so its state at the press decides about copies, not its
    // state when the drag is recognised.
    const bool copies = IsCtrlDown(0);
    const DragOrUp_Type action = viewport->WaitForDragOrUp(QPoint(x, y), 0, 0, false);
    if (action == DragOrUp_Cancelled)
        return;
    const bool drag = action == DragOrUp_Dragged;
    if (grip < c_RotationGrip)
    {
        if (drag)
            DragGrip(viewport, x, y, L"objectframescale", L"Drag corner frame grip", copies, data, grip);
        else
        {
            manager.ToggleFromCorner();
            InvalidateViewports();
        }
        return;
    }
    if (drag)
        DragGrip(viewport, x, y, L"objectframerotate", L"Drag rotation frame grip", copies, data, grip);
    else
        OpenObjectFrameRotationWheels(viewport, data);
}
