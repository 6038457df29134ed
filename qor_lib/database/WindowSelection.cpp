#include "database/WindowSelection.h"

#include "database/BRepDisplayMeshes.h"
#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/SelectionFilters.h"
#include "database/SelectionPickServices.h"
#include "database/SelectionServices.h"
#include "database/SelectionSettings.h"
#include "database/SelectionViewport.h"
#include "objects/BRep.h"
#include "objects/BRepEdgeFaceQueries.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "objects/PointObject.h"

#include <QString>

#include <algorithm>
#include <set>

namespace
{
// The pause that lets the edge flash of newly selected faces be seen.
constexpr uint32_t c_EdgeFlashMilliseconds = 50;

bool Fits(const GeomObjectBase* object, WindowHitTestTarget_Type target)
{
    return object->IsSelected() == (target == WindowHitTestTarget_Deselect);
}

bool Unpickable(const GeomObjectBase* object)
{
    return object->HasFlag(ObjectFlags::SelectionLock | ObjectFlags::Hidden | ObjectFlags::Locked);
}

// Without a box, culled by the view, or projecting outside the window.  The projection is kept for the drag.
bool OutsideWindow(const GeomObjectBase* object, const SelectionViewport& viewport, const BasePoint2D<double>& min,
                   const BasePoint2D<double>& max, WindowHitTestCache& cache)
{
    WindowHitTestCacheEntry& entry = cache[object];
    if (!entry.boundsKnown)
    {
        entry.boundsKnown = true;
        BoundingBox box;
        entry.culled = !object->GetBoundingBox(box) || !box.valid;
        if (!entry.culled)
        {
            box.UpdateBoxPoints();
            entry.culled = box.IsCulled(viewport.GetProjection().GetViewVolume());
            entry.bounds.AddBBox(viewport.GetProjection(), box);
        }
    }
    return entry.culled || entry.bounds.IsDisjointFromWindow(min, max);
}

void Normalize(const QPoint& start, const QPoint& end, BasePoint2D<double>& min, BasePoint2D<double>& max)
{
    min = {double(std::min(start.x(), end.x())), double(std::min(start.y(), end.y()))};
    max = {double(std::max(start.x(), end.x())), double(std::max(start.y(), end.y()))};
}

WindowHitTestTarget_Type CurrentTarget()
{
    return DoDeselection() ? WindowHitTestTarget_Deselect : WindowHitTestTarget_Select;
}

// The screen box of the face's display meshes, cached for the drag.
const WindowHitTestCacheEntry& FaceScreenBox(const Face* face, const DisplayMeshList& meshes,
                                             const SelectionViewport& viewport, WindowHitTestCache& cache)
{
    WindowHitTestCacheEntry& entry = cache[face];
    if (!entry.boxKnown)
    {
        entry.boxKnown = true;
        entry.box.AddMeshList(viewport.GetProjection(), &meshes);
    }
    return entry;
}

class BRepWindowTest
{
public:
    BRepWindowTest(SelectionViewport* viewport, const BasePoint2D<double>& min, const BasePoint2D<double>& max,
                   bool crossing, WindowHitTestTarget_Type target, WindowHitTestCache& cache,
                   std::list<SelectionItem>& items)
        : m_Viewport(viewport), m_Min(min), m_Max(max), m_Crossing(crossing), m_Target(target), m_Cache(cache),
          m_Items(items), m_Filters(AnySelectionFilter())
    {
    }

    void Run(BRep* brep);

private:
    void Collect(GeomObjectBase* object) { m_Items.emplace_back(object, 0.0); }
    bool CurveHit(Curve* curve, WindowHitTestTarget_Type target)
    {
        return WindowHitTestCurve(curve, m_Viewport, m_Min, m_Max, m_Crossing, target, m_Buffers, m_Cache);
    }
    void CollectEdges(BRep* brep)
    {
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            if (CurveHit(edge.Get(), m_Target))
                Collect(edge.Get());
    }

    SelectionViewport* m_Viewport;
    BasePoint2D<double> m_Min, m_Max;
    bool m_Crossing;
    WindowHitTestTarget_Type m_Target;
    WindowHitTestCache& m_Cache;
    std::list<SelectionItem>& m_Items;
    bool m_Filters;
    LinearizeBuffers m_Buffers;
};

void BRepWindowTest::Run(BRep* brep)
{
    if (Unpickable(brep) || OutsideWindow(brep, *m_Viewport, m_Min, m_Max, m_Cache))
        return;
    const bool es = brep->HasEdgeSelection();
    const bool fs = brep->HasFaceSelection();
    const bool whole = !es && !fs && (!m_Filters || PassesSelectionFilter(brep));
    if (whole && !Fits(brep, m_Target))
        return;
    if (es && !m_Filters && !fs)
    {
        CollectEdges(brep);
        return;
    }
    // Faces are collected one by one, rather than standing for their B-rep.
    const bool facesAlone = fs || (m_Filters && !whole && !es);
    std::set<const Face*> collected;
    bool allInside = true;
    bool added = false;
    for (const CRefPtr<Face>& face : brep->GetFaces())
    {
        const DisplayMeshList* meshes = GetFaceDisplayMeshes(face.Get());
        if (face->IsHidden() || !meshes || meshes->empty())
            continue;
        if (SkipFace(face.Get(), m_Viewport, m_Min, m_Max, m_Target, facesAlone))
        {
            allInside = false;
            continue;
        }
        if (FaceScreenBox(face.Get(), *meshes, *m_Viewport, m_Cache).box.IsContainedByWindow(m_Min, m_Max))
        {
            if (face->IsLocked())
                continue;
            if (facesAlone)
            {
                Collect(face.Get());
                collected.insert(face.Get());
            }
            else if (whole && m_Crossing)
            {
                Collect(brep);
                added = true;
                break;
            }
            continue;
        }
        allInside = false;
        if (whole && !m_Crossing)
            break;
    }
    if (whole && !added && (allInside || m_Crossing))
    {
        bool complete = true;
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
        {
            if (edge->IsHidden() || edge->IsLocked() || !IsWireframeEdge(edge.Get()))
                continue;
            const bool hit = CurveHit(edge.Get(), WindowHitTestTarget_Select);
            if (m_Crossing && hit)
            {
                Collect(brep);
                added = true;
                break;
            }
            if (!m_Crossing && !hit)
            {
                complete = false;
                break;
            }
        }
        // In crossing mode a touch has been looked for already: with no meshed face, allInside says nothing
        // was outside, not that anything was inside.
        if (!added && !m_Crossing && complete && allInside)
        {
            Collect(brep);
            added = true;
        }
    }
    if (m_Crossing && !added)
    {
        for (const CRefPtr<Face>& face : brep->GetFaces())
        {
            if (face->IsLocked() || SkipFace(face.Get(), m_Viewport, m_Min, m_Max, m_Target, facesAlone))
                continue;
            if ((m_Filters || fs) && collected.count(face.Get()))
                continue;
            const DisplayMeshList* meshes = GetFaceDisplayMeshes(face.Get());
            if (!meshes || !MeshListIntersectsWindow(*meshes, *m_Viewport, m_Min, m_Max))
                continue;
            if (whole)
            {
                Collect(brep);
                added = true;
                break;
            }
            if (!((es || !m_Filters) && !fs))
                Collect(face.Get());
        }
    }
    if (es || (m_Filters && !fs && !whole && !added))
        CollectEdges(brep);
}

void CollectEditPoints(const SelectionViewport& viewport, const BasePoint2D<double>& min,
                       const BasePoint2D<double>& max, WindowHitTestTarget_Type target, bool filters,
                       std::list<SelectionItem>& items)
{
    for (const CRefPtr<GeomObjectBase>& object : GetGeometryDatabase()->GetObjects())
    {
        if (!object->IsShowingPoints() || Unpickable(object) || (filters && !PassesSelectionFilter(object)))
            continue;
        const std::vector<EditPoint>& points = object->GetEditPoints();
        for (size_t i = 0; i < points.size(); ++i)
            if (((points[i].flags & EditPoint::Selected) != 0) == (target == WindowHitTestTarget_Deselect) &&
                IsPointInsideWindow(points[i].point, viewport, min, max))
                items.emplace_back(object.Get(), i, 0.0);
    }
}

void HighlightFaceEdges(Face* face)
{
    for (const CRefPtr<Curve>& edge : face->GetEdgeCurves())
        edge->SetFlagBits(ObjectFlags::EdgeHighlight, true);
}
} // namespace

bool IsCrossingWindow(const QPoint& start, const QPoint& end)
{
    const QString mode = QString::fromStdWString(GetSelectionSettings().windowSelectMode);
    if (mode.compare("intersect", Qt::CaseInsensitive) == 0)
        return true;
    if (mode.compare("contained", Qt::CaseInsensitive) == 0)
        return false;
    return end.x() < start.x();
}

bool SkipFace(Face* face, SelectionViewport* viewport, const BasePoint2D<double>& min,
              const BasePoint2D<double>& max, WindowHitTestTarget_Type target, bool respectFaceSelection)
{
    if (face->HasFlag(ObjectFlags::SelectionLock | ObjectFlags::Hidden))
        return true;
    if (respectFaceSelection && !Fits(face, target))
        return true;
    const DisplayMeshList* meshes = GetFaceDisplayMeshes(face);
    BoundingBox box;
    if (meshes)
        box.Union(*meshes);
    box.UpdateBoxPoints();
    if (!box.valid || box.IsCulled(viewport->GetProjection().GetViewVolume()))
        return true;
    ScreenBoundingBox screen;
    screen.AddBBox(viewport->GetProjection(), box);
    if (screen.IsDisjointFromWindow(min, max))
        return true;
    return AnySelectionFilter() && !PassesSelectionFilter(face) && !PassesSelectionFilter(GetParentBRep(face));
}

bool WindowHitTestCurve(Curve* curve, SelectionViewport* viewport, const BasePoint2D<double>& min,
                        const BasePoint2D<double>& max, bool crossing, WindowHitTestTarget_Type target,
                        LinearizeBuffers& buffers, WindowHitTestCache& cache)
{
    if (Unpickable(curve) || !Fits(curve, target) || OutsideWindow(curve, *viewport, min, max, cache))
        return false;
    if (AnySelectionFilter() && !PassesSelectionFilter(curve))
    {
        const GeomObjectBase* brep = GetParentBRep(curve);
        if (!brep || !PassesSelectionFilter(brep))
            return false;
    }
    if (IsCurveContainedInsideWindow(*curve, *viewport, min, max, buffers, cache))
        return true;
    return crossing && DoesCurveIntersectWindow(*curve, *viewport, min, max, buffers);
}

void WindowHitTest(SelectionViewport* viewport, const BasePoint2D<double>& min, const BasePoint2D<double>& max,
                   bool crossing, WindowHitTestTarget_Type target, WindowHitTestCache& cache,
                   std::list<SelectionItem>& items)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database || !viewport)
        return;
    const bool filters = AnySelectionFilter();
    BRepWindowTest brepTest(viewport, min, max, crossing, target, cache, items);
    for (GeomObjectBase* object : database->GetBReps())
        if (auto* brep = dynamic_cast<BRep*>(object))
            brepTest.Run(brep);

    LinearizeBuffers buffers;
    for (GeomObjectBase* object : database->GetCurves())
        if (Curve* curve = CastToCurve(object);
            curve && WindowHitTestCurve(curve, viewport, min, max, crossing, target, buffers, cache))
            items.emplace_back(curve, 0.0);

    for (GeomObjectBase* object : database->GetPointObjects())
    {
        const PointObject* point = CastToPointObject(object);
        if (!point || Unpickable(object) || object->HasFlag(ObjectFlags::NotHitTestable) || !Fits(object, target) ||
            (filters && !PassesSelectionFilter(object)))
            continue;
        if (IsPointInsideWindow(point->GetPoint(), *viewport, min, max))
            items.emplace_back(object, 0.0);
    }

    if (const auto annotationTest = GetSelectionPickServices().annotationWindowHitTest)
        for (GeomObjectBase* object : database->GetAnnotations())
        {
            if (Unpickable(object) || object->HasFlag(ObjectFlags::NotHitTestable) || !Fits(object, target) ||
                (filters && !PassesSelectionFilter(object)))
                continue;
            if (annotationTest(object, viewport, min, max, crossing, cache))
                items.emplace_back(object, 0.0);
        }

    CollectEditPoints(*viewport, min, max, target, filters, items);
}

void OnWindowSelectMouseMove(SelectionViewport* viewport, QPoint start, QPoint end, void* data)
{
    auto& cache = *static_cast<WindowHitTestCache*>(data);
    const bool crossing = IsCrossingWindow(start, end);
    viewport->SetRubberBandStyle(crossing ? RubberBand_Dashed : RubberBand_Solid);
    ClearSelectionTransition();
    BasePoint2D<double> min, max;
    Normalize(start, end, min, max);
    std::list<SelectionItem> items;
    WindowHitTest(viewport, min, max, crossing, CurrentTarget(), cache, items);
    for (const SelectionItem& item : items)
    {
        SetSelectionTransition(item, true);
        ObjectService::ObjectColorChanged(item.object.Get());
    }
    SelectionService::InvalidateViewports();
}

bool CompleteWindowSelection(SelectionViewport* viewport, const QPoint& start, const QPoint& end,
                             WindowHitTestCache& cache)
{
    BasePoint2D<double> min, max;
    Normalize(start, end, min, max);
    const WindowHitTestTarget_Type target = CurrentTarget();
    std::list<SelectionItem> items;
    WindowHitTest(viewport, min, max, IsCrossingWindow(start, end), target, cache, items);

    bool redrawHitTestMap = false;
    bool edgesHighlighted = false;
    if (target == WindowHitTestTarget_Deselect)
    {
        for (const SelectionItem& item : items)
        {
            SetSelected(item, false, false);
            redrawHitTestMap = redrawHitTestMap || item.object->GetType() == GeomObject_BRep ||
                               GetParentBRep(item.object.Get());
        }
    }
    else
    {
        const bool flash = !GetSelectionSettings().disableSelectionEdgeFlash;
        std::set<GeomObjectBase*> owners;
        for (const SelectionItem& item : items)
        {
            if (item.isEditPoint)
            {
                SetSelected(item, true, false);
                owners.insert(item.object.Get());
                continue;
            }
            GeomObjectBase* object = item.object.Get();
            SetSelected(item, true, false);
            object->SetPickKind(2);
            object->SetSelectionOrder(IncrementSelectionCounter());
            if (!flash)
                continue;
            if (auto* face = dynamic_cast<Face*>(object))
            {
                HighlightFaceEdges(face);
                edgesHighlighted = true;
            }
            else if (auto* brep = dynamic_cast<BRep*>(object))
            {
                brep->SetEdgeHighlight(true);
                edgesHighlighted = redrawHitTestMap = true;
            }
        }
        for (GeomObjectBase* owner : owners)
            owner->SetSelectionOrder(IncrementSelectionCounter());
    }
    ClearSelectionTransition();
    if (redrawHitTestMap)
        ObjectService::InvalidateHitTestMap();
    if (edgesHighlighted)
    {
        viewport->RedrawNow();
        SelectionService::Pause(c_EdgeFlashMilliseconds);
        ClearEdgeHighlight();
    }
    return !items.empty();
}

bool DoWindowSelection(SelectionViewport* viewport, const QPoint& start)
{
    WindowHitTestCache cache;
    QPoint from = start;
    QPoint end = start;
    if (!viewport->DragScreenRect(from, end, &OnWindowSelectMouseMove, &cache))
    {
        ClearSelectionTransition();
        return false;
    }
    return CompleteWindowSelection(viewport, from, end, cache);
}
