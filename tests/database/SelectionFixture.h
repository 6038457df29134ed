#pragma once

#include "DatabaseFixture.h"

#include "database/BRepDisplayMeshes.h"
#include "database/Selection.h"
#include "database/SelectionFilters.h"
#include "database/SelectionPickServices.h"
#include "database/SelectionServices.h"
#include "database/SelectionSettings.h"
#include "database/SelectionViewport.h"
#include "objects/BRep.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "views/ViewSelectionViewport.h"

#include <functional>
#include <map>
#include <memory>

// A parallel top view of 800 x 600 pixels, 20 pixels a unit, the world origin at its centre; its mouse waits
// answer what the test scripts.
class TestViewport : public ViewSelectionViewport
{
public:
    TestViewport()
    {
        View view;
        view.SetToDefaultView(BaseParamPlane<double>(), View_Top, true, true);
        view.SetScreenSize(800, 600);
        SetView(view);
    }

    QPoint Pixel(const BasePoint3D<double>& point) const
    {
        int x = 0, y = 0;
        GetView().ProjectPointToScreen(point, x, y);
        return {x, y};
    }

    bool FindHitTestObjects(int x, int y, int radius, std::vector<HitTestObjectEntry>& entries) override
    {
        if (!hitTestAvailable)
            return false;
        return SelectionViewport::FindHitTestObjects(x, y, radius, entries);
    }
    DragOrUp_Type WaitForDragOrUp(const QPoint& start, unsigned threshold) override
    {
        lastThreshold = threshold;
        if (moveTo)
        {
            const QPoint d = *moveTo - start;
            return unsigned(d.x() * d.x() + d.y() * d.y()) > threshold * threshold ? DragOrUp_Dragged
                                                                                  : DragOrUp_Released;
        }
        return waitResult;
    }
    bool DragScreenRect(QPoint& start, QPoint& end, RectCallback callback, void* data) override
    {
        for (const QPoint& move : rectMoves)
            callback(this, start, move, data);
        end = rectEnd;
        ++rectDrags;
        return rectCompleted;
    }
    void SetRubberBandStyle(RubberBand_Type style) override { rubberBand = style; }
    bool GetCursorInside(QPoint&) const override { return false; }
    void RedrawNow() override { ++redraws; }

    bool hitTestAvailable = true;
    DragOrUp_Type waitResult = DragOrUp_Released;
    std::unique_ptr<QPoint> moveTo;
    unsigned lastThreshold = 0;
    std::vector<QPoint> rectMoves;
    QPoint rectEnd;
    bool rectCompleted = true;
    int rectDrags = 0;
    RubberBand_Type rubberBand = RubberBand_Solid;
    int redraws = 0;
};

// Display meshes for planar faces bounded by straight edges along the axes (the faces of boxes and planes):
// two triangles spanning the box of the face's edges.
class FlatFaceMeshes
{
public:
    FlatFaceMeshes() : m_Saved(GetBRepMeshServices())
    {
        s_Current = this;
        GetBRepMeshServices().faceMeshes = [](const Face* face) -> const DisplayMeshList*
        { return s_Current->MeshesOf(face); };
    }
    ~FlatFaceMeshes()
    {
        GetBRepMeshServices() = m_Saved;
        s_Current = nullptr;
    }

private:
    const DisplayMeshList* MeshesOf(const Face* face)
    {
        auto [entry, added] = m_Meshes.try_emplace(face);
        if (added)
            Build(*face, entry->second);
        return &entry->second;
    }

    static void Build(const Face& face, DisplayMeshList& meshes)
    {
        BoundingBox box;
        for (const CRefPtr<Curve>& edge : face.GetEdgeCurves())
        {
            BoundingBox edgeBox;
            if (edge->GetBoundingBox(edgeBox))
                box.valid ? box.Union(edgeBox) : void(box = edgeBox);
        }
        if (!box.valid)
            return;
        const double lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
        int flat = 0;
        for (int axis = 1; axis < 3; ++axis)
            if (hi[axis] - lo[axis] < hi[flat] - lo[flat])
                flat = axis;
        const int u = (flat + 1) % 3, v = (flat + 2) % 3;
        auto corner = [&](bool highU, bool highV)
        {
            double p[3];
            p[flat] = lo[flat];
            p[u] = highU ? hi[u] : lo[u];
            p[v] = highV ? hi[v] : lo[v];
            return BasePoint3D<double>{p[0], p[1], p[2]};
        };
        const BasePoint3D<double> corners[4] = {corner(false, false), corner(true, false), corner(true, true),
                                                corner(false, true)};
        const LTriFace triangles[2] = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
        CreateMeshes(4, 2, corners, nullptr, nullptr, triangles, true, meshes);
    }

    BRepMeshServices m_Saved;
    std::map<const Face*, DisplayMeshList> m_Meshes;
    static inline FlatFaceMeshes* s_Current = nullptr;
};

// An object that shows edit points (kept apart from curves, whose lists are typed).
class EditPointObject : public GeomObjectBase
{
public:
    explicit EditPointObject(std::vector<BasePoint3D<double>> points) : GeomObjectBase(GeomObject_Annotation, QUuid())
    {
        for (const BasePoint3D<double>& point : points)
            m_Points.push_back({point, 0});
    }
    bool HasEditPoints() const override { return !m_Points.empty(); }
    const std::vector<EditPoint>& GetEditPoints() const override { return m_Points; }

protected:
    std::vector<EditPoint>* GetSelectableEditPoints() override { return &m_Points; }

private:
    std::vector<EditPoint> m_Points;
};

// A database with the selection's notices counted, modifier keys and settings under the test's control.
class SelectionTest : public DatabaseTest
{
protected:
    SelectionTest() : m_SavedSelection(GetSelectionServices()), m_SavedSettings(GetSelectionSettings())
    {
        s_Current = this;
        SelectionServices& services = GetSelectionServices();
        services.isShiftDown = [] { return s_Current->shift; };
        services.isCtrlDown = [] { return s_Current->ctrl; };
        services.isAltDown = [] { return false; };
        services.pause = [](uint32_t) {};
        services.updatePropertiesPanel = [](bool) { ++s_Current->panelRefreshes; };
        GetSelectionSettings() = SelectionSettings();
        GetSelectionFilters().Clear();
        ClearSelectionUndo();
    }
    ~SelectionTest() override
    {
        GetSelectionServices() = m_SavedSelection;
        GetSelectionSettings() = m_SavedSettings;
        GetSelectionFilters().Clear();
        s_Current = nullptr;
    }

    template <typename T> T* Add(T* object)
    {
        m_Database->AddObject(object);
        return object;
    }
    // A box from (x, y, 0) of the given size, in the database.
    BRep* AddBox(double x, double y, double size)
    {
        BaseParamPlane<double> frame;
        frame.origin = {x, y, 0};
        return Add(CreateBox(frame, size, size, size));
    }
    Curve* AddLine(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
    {
        return Add(CreateLineCurve(a, b));
    }

    bool shift = false;
    bool ctrl = false;
    int panelRefreshes = 0;
    TestViewport viewport;

private:
    SelectionServices m_SavedSelection;
    SelectionSettings m_SavedSettings;
    static inline SelectionTest* s_Current = nullptr;
};
