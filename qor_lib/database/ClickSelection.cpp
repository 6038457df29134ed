#include "database/ClickSelection.h"

#include "database/BRepDisplayMeshes.h"
#include "database/DragObjects.h"
#include "database/DragPointOnCurve.h"
#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/SelectionFilters.h"
#include "database/SelectionPickServices.h"
#include "database/SelectionScreenTests.h"
#include "database/SelectionServices.h"
#include "database/SelectionSettings.h"
#include "database/SelectionViewport.h"
#include "database/WindowSelection.h"
#include "objects/BRep.h"
#include "objects/BRepEdgeFaceQueries.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "objects/PointObject.h"

#include <algorithm>

namespace
{
// Mouse travel, in pixels, that turns a press into a drag: from an edit point, from a curve whose points
// are dragged, otherwise; doubled for touch input.
constexpr unsigned c_EditPointDragThreshold = 7;
constexpr unsigned c_CurvePointDragThreshold = 11;
constexpr unsigned c_DragThreshold = 15;
// The pause that lets the edge flash of a clicked face be seen.
constexpr uint32_t c_EdgeFlashMilliseconds = 50;

bool s_InLButtonDown = false;

struct LButtonDownScope
{
    LButtonDownScope() { s_InLButtonDown = true; }
    ~LButtonDownScope() { s_InLButtonDown = false; }
};

bool Unpickable(const GeomObjectBase* object)
{
    return object->HasFlag(ObjectFlags::SelectionLock | ObjectFlags::NotHitTestable | ObjectFlags::Hidden |
                           ObjectFlags::Locked);
}

bool IsSelectionLocked(const GeomObjectBase* object)
{
    return object->HasFlag(ObjectFlags::SelectionLock);
}

// The candidate an entry stands for in the curve and annotation pick: an annotation itself, a segment its
// curve.
GeomObjectBase* CurveOrAnnotation(const HitTestObjectEntry& entry)
{
    if (entry.object->GetType() == GeomObject_Annotation)
        return entry.object;
    if (const CurveSegment* segment = CastToCurveSegment(entry.object))
        return segment->GetParentCurve();
    return nullptr;
}

bool Accepted(const GeomObjectBase* candidate)
{
    if (IsEdgeCurve(candidate))
        return AcceptEdge(CastToCurve(candidate));
    return PassesSelectionFilter(candidate);
}

// The B-rep a click on one of its parts (a face or an edge curve) selects instead of the part: at first,
// since once the B-rep or one of its parts is selected clicks reach the parts; null when the part stays.
BRep* PromotedBRep(GeomObjectBase* part, bool deselect)
{
    auto* brep = dynamic_cast<BRep*>(GetParentBRep(part));
    if (!brep)
        return nullptr;
    bool promote = !brep->IsSelected() && !brep->HasSubObjectSelection();
    promote = promote || (deselect && brep->IsSelected());
    if (AnySelectionFilter())
    {
        const bool brepPasses = PassesSelectionFilter(brep);
        const bool partPasses = PassesSelectionFilter(part);
        if (brepPasses && !partPasses)
            promote = true;
        else if (partPasses && !brepPasses)
            promote = false;
    }
    if (part->GetType() == GeomObject_Face && brep->GetFaces().size() > 1)
    {
        const auto waiting = GetSelectionPickServices().isSingleFacePickerWaiting;
        if (waiting && waiting())
            promote = false;
    }
    return promote ? brep : nullptr;
}

void PromoteToBRep(SelectionItem& result, bool deselect)
{
    if (!result.IsObject())
        return;
    if (BRep* brep = PromotedBRep(result.object.Get(), deselect))
        result = SelectionItem(brep, 0.0);
}

// Whether a click on a part of a B-rep would select what the waiting object picker could never take, so that
// the click passes over the part to the next one under the cursor: over an edge in front of a face that the
// picker wants, say.  A B-rep selected on the way counts when the picker takes it or any of its parts, which
// the next clicks on it reach (the filter tells faces, and edges, of one B-rep alike).  Objects of their own,
// and deselecting, are left to the ordinary selection.
bool RefusedByWaitingPicker(GeomObjectBase* part, bool deselect)
{
    const auto accepts = GetSelectionPickServices().waitingPickerAccepts;
    if (!accepts || deselect || !GetParentBRep(part) || accepts(part))
        return false;
    const BRep* brep = PromotedBRep(part, deselect);
    if (!brep)
        return true;
    const auto& faces = brep->GetFaces();
    const auto& edges = brep->GetEdgeCurves();
    return !accepts(brep) && !(!faces.empty() && accepts(faces.front().Get())) &&
           !(!edges.empty() && accepts(edges.front().Get()));
}

void FindPointCandidates(const SelectionViewport& viewport, int x, int y, int radius,
                         std::vector<SelectionItem>& candidates)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    const bool filters = AnySelectionFilter();
    const unsigned rSquared = unsigned(radius * radius);
    for (GeomObjectBase* object : database->GetPointObjects())
    {
        const PointObject* point = CastToPointObject(object);
        unsigned distance = 0;
        if (point && !Unpickable(object) && (!filters || PassesSelectionFilter(object)) &&
            IsPointWithinRadius(viewport, x, y, rSquared, point->GetPoint(), distance))
            candidates.emplace_back(object, double(distance));
    }
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
    {
        if (!object->IsShowingPoints() || Unpickable(object) || (filters && !PassesSelectionFilter(object)))
            continue;
        const std::vector<EditPoint>& points = object->GetEditPoints();
        for (size_t i = 0; i < points.size(); ++i)
        {
            unsigned distance = 0;
            if (IsPointWithinRadius(viewport, x, y, rSquared, points[i].point, distance))
                candidates.emplace_back(object.Get(), i, double(distance));
        }
    }
}

// The curve or annotation under the cursor; false when none.
bool PickCurveOrAnnotation(const std::vector<HitTestObjectEntry>& entries, int radius, bool deselect,
                           SelectionItem& result, GeomObjectBase*& hitObject)
{
    const double closeRange = double((radius / 2) * (radius / 2));
    bool unwantedInFront = false;
    for (const HitTestObjectEntry& entry : entries)
    {
        if (entry.distance > closeRange)
            break;
        GeomObjectBase* candidate = CurveOrAnnotation(entry);
        if (!candidate || IsSelectionLocked(candidate) || !Accepted(candidate) ||
            RefusedByWaitingPicker(candidate, deselect))
            continue;
        const bool wanted = candidate->IsSelected() == deselect;
        if (wanted && (!entry.occluded || deselect || !unwantedInFront))
        {
            result = SelectionItem(candidate, entry.distance);
            hitObject = entry.object;
            return true;
        }
        unwantedInFront = unwantedInFront || (!wanted && !entry.occluded);
    }
    for (const HitTestObjectEntry& entry : entries)
    {
        GeomObjectBase* candidate = CurveOrAnnotation(entry);
        if (candidate && !IsSelectionLocked(candidate) && Accepted(candidate) &&
            !RefusedByWaitingPicker(candidate, deselect))
        {
            result = SelectionItem(candidate, entry.distance);
            hitObject = entry.object;
            return true;
        }
    }
    return false;
}

bool PickSurface(const std::vector<HitTestObjectEntry>& entries, bool deselect, SelectionItem& result,
                 GeomObjectBase*& hitObject)
{
    const bool filters = AnySelectionFilter();
    for (const HitTestObjectEntry& entry : entries)
    {
        GeomObjectBase* object = entry.object;
        const GeomObject_Type type = object->GetType();
        if (IsSelectionLocked(object) || type == GeomObject_CurveSegment || type == GeomObject_Annotation ||
            RefusedByWaitingPicker(object, deselect))
            continue;
        bool take = !filters || PassesSelectionFilter(object);
        if (const auto* face = dynamic_cast<const Face*>(object))
        {
            const BRep* brep = face->GetParentBRep();
            if (brep && brep->HasEdgeSelection() && !brep->HasFaceSelection())
                continue;
            take = take || (brep && PassesSelectionFilter(brep));
        }
        if (take)
        {
            result = SelectionItem(object, entry.distance);
            hitObject = object;
            return true;
        }
    }
    return false;
}

// Moves the highlight to the result; true when a redraw is needed.
bool UpdateHighlight(const SelectionItem& result, SelectionTransitionMode_t mode)
{
    const bool isCurve = result.IsObject() && result.object->GetType() == GeomObject_Curve;
    if (mode == SelectionTransition_None || result.IsEmpty() || (mode == SelectionTransition_CurvesOnly && !isCurve))
        return ClearSelectionTransition();
    const bool wasHighlighted = HasSelectionTransition(result);
    SetSelectionTransition(result, false);
    GeomObjectBase* selectedBRep = nullptr;
    bool brepWasHighlighted = false;
    if (result.IsObject() && (mode == SelectionTransition_All || IsStandaloneCurve(result.object.Get())))
    {
        GeomObjectBase* brep = GetParentBRep(result.object.Get());
        if (brep && brep->IsSelected())
        {
            selectedBRep = brep;
            brepWasHighlighted = brep->HasFlag(ObjectFlags::SelectionTransition);
            brep->SetFlagBits(ObjectFlags::SelectionTransition, false);
        }
    }
    ClearSelectionTransition();
    SetSelectionTransition(result, true);
    bool redraw = false;
    if (!wasHighlighted)
    {
        ObjectService::ObjectColorChanged(result.object.Get());
        redraw = true;
    }
    if (selectedBRep)
    {
        selectedBRep->SetFlagBits(ObjectFlags::SelectionTransition, true);
        redraw = redraw || !brepWasHighlighted;
    }
    return redraw;
}

bool IsBRepPartOrBRep(const GeomObjectBase* object)
{
    return object->GetType() == GeomObject_BRep || object->GetType() == GeomObject_Face;
}

void SetEdgeHighlight(GeomObjectBase* object, bool on)
{
    if (auto* brep = dynamic_cast<BRep*>(object))
        brep->SetEdgeHighlight(on);
    else if (auto* face = dynamic_cast<Face*>(object))
        for (const CRefPtr<Curve>& edge : face->GetEdgeCurves())
            edge->SetFlagBits(ObjectFlags::EdgeHighlight, on);
}

uint64_t DatabaseRevision()
{
    return GetGeometryDatabase()->GetRevision();
}

// Runs the drag of the selection, or of a curve point, inside one undo step.
void RunDrag(SelectionViewport*, int x, int y, const SelectionItem& item, GeomObjectBase* hitObject,
             bool dragCurvePoint)
{
    const SelectionServices& services = GetSelectionServices();
    if (services.beginUndoStep)
        services.beginUndoStep();
    const uint64_t before = DatabaseRevision();
    if (dragCurvePoint)
        DragPointOnCurve(x, y, CastToCurve(item.object.Get()));
    else
        Drag(x, y, DragItem{item.object.Get(), item.isEditPoint ? int(item.editPointIndex) : -1}, hitObject);
    if (services.recordDragRevisions)
        services.recordDragRevisions(before, DatabaseRevision());
    if (services.endUndoStep)
        services.endUndoStep(dragCurvePoint ? L"DragCurve" : L"Drag");
}
} // namespace

SelectionTransitionMode_t GetSelectionTransitionMode(bool fromTouch)
{
    const SelectionSettings& settings = GetSelectionSettings();
    if (fromTouch || settings.disablePreselectionHighlighting)
        return SelectionTransition_None;
    return settings.disablePreselectionHighlightingExceptCurves ? SelectionTransition_CurvesOnly
                                                                : SelectionTransition_All;
}

bool AcceptEdge(const Curve* curve)
{
    const auto* brep = dynamic_cast<const BRep*>(GetParentBRep(curve));
    if (!brep)
        return false;
    if (AnySelectionFilter())
        return PassesSelectionFilter(curve) || PassesSelectionFilter(brep);
    if (brep->IsSelected() || brep->HasEdgeSelection())
        return true;
    if (brep->HasFaceSelection())
        return false;
    return IsWireframeEdge(curve);
}

bool TrackActiveObject(SelectionViewport* viewport, int x, int y, SelectionItem& result, bool allowGrips,
                       bool* gripHit, GeomObjectBase** hitObject, SelectionTransitionMode_t mode)
{
    result = SelectionItem();
    if (gripHit)
        *gripHit = false;
    if (hitObject)
        *hitObject = nullptr;
    if (!GetGeometryDatabase())
        return false;
    const int radius = GetSelectionSettings().hitTestRadius;
    const bool deselect = DoDeselection();
    GeomObjectBase* hit = nullptr;

    std::vector<SelectionItem> candidates;
    FindPointCandidates(*viewport, x, y, radius, candidates);
    std::vector<HitTestObjectEntry> entries;
    if (!candidates.empty())
        result = *std::min_element(candidates.begin(), candidates.end());
    else
    {
        if (!viewport->FindHitTestObjects(x, y, radius, entries))
            return false;
        PickCurveOrAnnotation(entries, radius, deselect, result, hit);
    }

    const SelectionPickServices& picking = GetSelectionPickServices();
    bool gripWon = false;
    int gripIndex = -1;
    double gripDistance = 0;
    if (allowGrips && picking.isEditFrameEnabled && picking.isEditFrameEnabled() && picking.objectFrameHitTest &&
        picking.objectFrameHitTest(viewport, x, y, gripIndex, gripDistance))
    {
        if (result.IsEmpty())
            gripWon = true;
        else if (result.distance > gripDistance * gripDistance)
        {
            gripWon = true;
            result = SelectionItem();
            hit = nullptr;
        }
    }
    if (!gripWon && result.IsEmpty() && !entries.empty())
        PickSurface(entries, deselect, result, hit);
    PromoteToBRep(result, deselect);

    bool redraw = UpdateHighlight(result, mode);
    if (gripHit)
        *gripHit = gripWon;
    if (gripWon && picking.setObjectFrameGripsSelection)
        redraw = picking.setObjectFrameGripsSelection(viewport, gripIndex) || redraw;
    else if (!gripWon && picking.clearObjectFrameGripsSelection)
        redraw = picking.clearObjectFrameGripsSelection() || redraw;
    if (hitObject)
        *hitObject = hit;
    return redraw;
}

bool SelectionMouseMove(SelectionViewport* viewport, int x, int y, bool allowGrips, bool allowWindowing,
                        bool fromTouch)
{
    if (fromTouch || (allowWindowing && SelectionService::IsShiftDown() && SelectionService::IsCtrlDown()))
    {
        if (!ClearSelectionTransition())
            return false;
        SelectionService::InvalidateViewports();
        return true;
    }
    SelectionItem item;
    if (!TrackActiveObject(viewport, x, y, item, allowGrips, nullptr, nullptr,
                           GetSelectionTransitionMode(false)))
        return false;
    SelectionService::InvalidateViewports();
    return true;
}

bool SelectionLButtonDown(SelectionViewport* viewport, int x, int y, bool allowDrag, bool allowWindowing,
                          bool fromTouch)
{
    const SelectionSettings& settings = GetSelectionSettings();
    const bool dragAllowed = allowDrag && !settings.disableObjectDrag;
    if (s_InLButtonDown || !GetGeometryDatabase())
        return false;
    LButtonDownScope scope;
    SaveSelectionUndo();
    const SelectionPickServices& picking = GetSelectionPickServices();
    if (picking.prepVisibleAnnotationsText)
        picking.prepVisibleAnnotationsText();

    const bool forcedWindow = allowWindowing && SelectionService::IsShiftDown() && SelectionService::IsCtrlDown();
    const bool replace = settings.ReplacesWithoutShift() && !SelectionService::IsShiftDown();
    const SelectionTransitionMode_t mode = GetSelectionTransitionMode(fromTouch);
    SelectionItem item;
    GeomObjectBase* hitObject = nullptr;
    if (forcedWindow)
        ClearSelectionTransition();
    else
    {
        bool gripHit = false;
        TrackActiveObject(viewport, x, y, item, dragAllowed, &gripHit, &hitObject, mode);
        if (gripHit)
        {
            if (picking.objectFrameGripsLButtonDown)
                picking.objectFrameGripsLButtonDown(viewport, x, y);
            return false;
        }
    }

    BasePoint3D<double> rayOrigin, rayDirection;
    viewport->CreateScreenRay(x, y, rayOrigin, rayDirection);
    const bool dragCurvePoint = dragAllowed && item.IsObject() && IsStandaloneCurve(item.object.Get()) &&
                                item.object->IsShowingPoints() && !item.object->IsSelected();

    bool changed = false;
    bool toggledOnPress = false;
    const bool flash = !settings.disableSelectionEdgeFlash;
    if (!item.IsEmpty() && !fromTouch)
    {
        bool toggleNow = true;
        if (dragAllowed)
        {
            const GeomObjectBase* parent = item.IsObject() ? GetParentBRep(item.object.Get()) : nullptr;
            const auto* parentBRep = dynamic_cast<const BRep*>(parent);
            const bool partOfUntouchedBRep = parentBRep && !parentBRep->HasSubObjectSelection();
            const bool mayDrag = partOfUntouchedBRep || IsSelected(item) || dragCurvePoint;
            // A B-rep that fails the filter is not dragged.
            const GeomObjectBase* brep =
                parent ? parent : (item.object->GetType() == GeomObject_BRep ? item.object.Get() : nullptr);
            toggleNow = !mayDrag || (AnySelectionFilter() && brep && !PassesSelectionFilter(brep));
        }
        if (toggleNow)
        {
            if (replace)
                ClearSelection(false, false);
            ToggleSelectionClick(item, rayOrigin, rayDirection);
            if (flash && IsSelected(item) && item.IsObject() && IsBRepPartOrBRep(item.object.Get()))
                SetEdgeHighlight(item.object.Get(), true);
            viewport->RedrawNow();
            toggledOnPress = changed = true;
        }
    }

    unsigned threshold = item.isEditPoint ? c_EditPointDragThreshold
                         : dragCurvePoint ? c_CurvePointDragThreshold
                                          : c_DragThreshold;
    if (fromTouch)
        threshold *= 2;
    const DragOrUp_Type wait = viewport->WaitForDragOrUp(QPoint(x, y), threshold);

    if (toggledOnPress)
    {
        if (flash && item.IsObject() && IsBRepPartOrBRep(item.object.Get()))
            SetEdgeHighlight(item.object.Get(), false);
        SelectionChange();
    }
    if (wait == DragOrUp_Cancelled && fromTouch)
        return false;

    bool dragged = false;
    if (wait == DragOrUp_Released && !toggledOnPress)
    {
        if (!item.IsEmpty())
        {
            ToggleSelectionClick(item, rayOrigin, rayDirection);
            SelectionChange();
            changed = true;
            if (flash && item.IsObject() && item.object->GetType() == GeomObject_Face && IsSelected(item))
            {
                SetEdgeHighlight(item.object.Get(), true);
                viewport->RedrawNow();
                SelectionService::Pause(c_EdgeFlashMilliseconds);
                SetEdgeHighlight(item.object.Get(), false);
            }
        }
        else
            changed = ClearSelection(true, false);
    }
    else if (wait == DragOrUp_Dragged)
    {
        if (!item.IsEmpty() && dragAllowed)
        {
            if (toggledOnPress && !(item.IsObject() && GetParentBRep(item.object.Get())))
            {
                ClearSelection(false, false);
                ToggleSelectionClick(item, rayOrigin, rayDirection);
                SelectionChange();
            }
            RunDrag(viewport, x, y, item, hitObject, dragCurvePoint);
            dragged = true;
        }
        else if (item.IsEmpty() && allowWindowing)
        {
            if (replace)
                ClearSelection(false, false);
            changed = DoWindowSelection(viewport, QPoint(x, y)) || changed;
        }
    }

    QPoint cursor;
    if (!forcedWindow && viewport->GetCursorInside(cursor))
    {
        SelectionItem scratch;
        TrackActiveObject(viewport, cursor.x(), cursor.y(), scratch, dragAllowed, nullptr, nullptr, mode);
    }
    if (!dragged && changed)
        SetSelectionUndoRevision();
    viewport->RedrawNow();
    return changed;
}
