#include "picking/BackgroundImageEditor.h"

#include "database/SelectionSettings.h"
#include "database/SelectionViewport.h"
#include "picking/BackgroundImageFactories.h"
#include "picking/DragLabel.h"
#include "picking/GripLayout.h"
#include "picking/ObjectSnaps.h"
#include "picking/PointPicker.h"
#include "picking/RotationWheels.h"
#include "picking/BackgroundImageUpdaters.h"
#include "picking/SnapSettings.h"
#include "runtime/Settings.h"
#include "script/MethodArgs.h"
#include "script/OsnapPoint.h"
#include "script/Variant.h"
#include "views/BackgroundImage.h"
#include "views/View.h"
#include "views/ViewDependentBounds.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using P2 = BasePoint2D<double>;
using P3 = BasePoint3D<double>;

constexpr double c_Perpendicular = 1e-12;
constexpr int c_SnapEnd = 3, c_SnapMid = 4, c_SnapCen = 5;
constexpr unsigned c_DragDistance = 15;

std::list<CRefPtr<BackgroundImage>>& Images()
{
    return GetBackgroundImageManager().images;
}

double SquaredHitRadius()
{
    const double radius = GetSelectionSettings().hitTestRadius;
    return radius * radius;
}

double DistanceSq(const P2& a, double x, double y)
{
    return (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y);
}

bool Editable(const BackgroundImage& image)
{
    return !image.hidden && !image.editing;
}

// In a parallel view an image whose plane holds the view direction shows only its edges.
bool SeenAlongItsPlane(const BackgroundImage& image, const View& view, double tolerance)
{
    return !view.Perspective && std::abs(image.frame.zaxis.Dot(view.DirectionAxis)) < tolerance;
}

bool BehindCamera(const View& view, const P3& point)
{
    return view.Perspective && view.EyePlanes[0].Value(point) <= 0;
}

void SetPart(BackgroundImage* image, int part, bool on)
{
    if (!image)
        return;
    if (part == c_BackgroundImageWhole)
        image->highlighted = on;
    else if (part >= 0 && part < 5)
        image->gripHighlight[part] = on;
}

struct GripHit
{
    BackgroundImage* image = nullptr;
    int part = c_BackgroundImageWhole;
};

GripHit HitTestImageGrips(Viewport* viewport, int x, int y)
{
    GripHit best;
    const View& view = viewport->GetView();
    double bestDistance = std::numeric_limits<double>::max();
    for (const CRefPtr<BackgroundImage>& image : Images())
    {
        if (!Editable(*image) || !image->showGrips || SeenAlongItsPlane(*image, view, c_Perpendicular))
            continue;
        double distance = 0;
        int grip = -1;
        HitTestGrips(view, {double(x), double(y)}, GetBackgroundImageGripData(*image), distance, grip);
        if (grip >= 0 && distance < bestDistance)
        {
            bestDistance = distance;
            best = {image.Get(), grip};
        }
    }
    return bestDistance <= SquaredHitRadius() ? best : GripHit();
}

BackgroundImage* HitTestInteriors(Viewport* viewport, int x, int y)
{
    const View& view = viewport->GetView();
    P3 start, direction;
    view.CreateScreenRay(x, y, start, direction);
    BackgroundImage* best = nullptr;
    double nearest = std::numeric_limits<double>::max();
    for (const CRefPtr<BackgroundImage>& image : Images())
    {
        const BaseParamPlane<double>& frame = image->frame;
        if (!Editable(*image) || SeenAlongItsPlane(*image, view, c_Perpendicular))
            continue;
        const double along = direction.Dot(frame.zaxis);
        if (std::abs(along) < c_Perpendicular)
            continue;
        const P3 hit = start + direction * ((frame.origin - start).Dot(frame.zaxis) / along);
        const double u = (hit - frame.origin).Dot(frame.xaxis), v = (hit - frame.origin).Dot(frame.yaxis);
        if (u < 0 || u > image->width || v < 0 || v > image->height)
            continue;
        const double depth = view.EyePlanes[0].Value(hit);
        if ((view.Perspective && depth <= 0) || depth >= nearest)
            continue;
        nearest = depth;
        best = image.Get();
    }
    return best;
}

// One pick the editor waits for, with "finishOnMouseUp" (the press that began the edit came before it).
struct BackgroundImagePick
{
    Viewport* viewport = nullptr;
    bool hasBasePoint = false;
    P3 basePoint;
    // The snap the base point was taken at, named beside the moving point.
    std::vector<OsnapPoint> baseSnaps;
    // The plane the pick is restricted to, and whether snapped points are projected onto it.
    BaseParamPlane<double> plane;
    bool projectToPlane = false;
    bool disableObjectSnap = false;
    bool disableTanPerpObjectSnap = false;
    bool disableVerticalStraightSnap = false;
    // Angles below the base direction count as negative.
    bool signedAngles = false;
    // The other images' snap points are offered.
    bool offerImageSnaps = false;
    // Called with every new point while the user drags.
    std::function<void(const P3&)> onPoint;
    // The text beside the moving point (none: no label).
    std::wstring dragLabel;
};

// True when the pick finished, false when it was cancelled or got a user-interface event.
bool RunPick(const BackgroundImagePick& pick)
{
    const CRefPtr<PointPicker> picker(CreatePointPicker());
    picker->finishOnMouseUp = true;
    if (pick.hasBasePoint)
        picker->SetBasePt(pick.basePoint, pick.baseSnaps);
    picker->RestrictToPlane(pick.plane, pick.projectToPlane);
    picker->disableObjectSnap = pick.disableObjectSnap;
    picker->disableTanPerpObjectSnap = pick.disableTanPerpObjectSnap;
    picker->disableVerticalStraightSnap = pick.disableVerticalStraightSnap;
    picker->signedAngles = pick.signedAngles;
    if (pick.offerImageSnaps)
        AddBackgroundImageSnaps(picker.Get());
    const std::function<void(const P3&)> onPoint = pick.onPoint;
    picker->BindFunc([onPoint](PointPicker* moving) { onPoint(moving->pt); });
    DragLabel label;
    label.Initialize(pick.dragLabel, picker.Get());
    return picker->WaitForEvent() && picker->GetEventState() == WaitableEvent_Finished;
}

// Waits on the pick with the image marked as being edited; a cancel puts the placement back exactly, a
// finish records it for undo.
void RunEdit(BackgroundImage* image, BackgroundImagePick& pick)
{
    const CRefPtr<BackgroundImage> keep(image);
    const BaseParamPlane<double> frame = image->frame;
    const double width = image->width, height = image->height;
    image->editing = true;
    const bool finished = RunPick(pick);
    image->editing = false;
    if (finished)
    {
        CreatePositionUndoUnit(image, frame, width, height);
        return;
    }
    image->frame = frame;
    image->width = width;
    image->height = height;
    BackgroundImagesChanged();
    InvalidateViewports();
}

// The clip planes keep the grips of the images that show them in view.
const bool s_Installed = []
{
    GetViewDependentBoundsLinks().uniteBackgroundImageGripBounds =
        [](const View& view, BoundingBox& box, const BaseMatrix<double>* matrix)
    {
        for (const CRefPtr<BackgroundImage>& image : Images())
        {
            BoundingBox grips;
            if (!image->hidden && image->showGrips &&
                GetGripsBoundingBox(view, GetBackgroundImageGripData(*image), grips, matrix))
                box.Union(grips);
        }
    };
    return true;
}();
} // namespace

// --- The editor ------------------------------------------------------------------------------------------

QOR_SCRIPTABLE_MEMBERS(BackgroundImageEditor, WaitableObject)
{
    table.Method(L"undo", &BackgroundImageEditor::undo);
    table.Method(L"redo", &BackgroundImageEditor::redo);
}

BackgroundImageEditor::BackgroundImageEditor()
{
    m_UndoStack.MaxMemorySizeMB = 20;
    m_UndoStack.MinNumberOfUndos = 10;
    TrackBackgroundImageEditor(&m_UndoStack);
}

BackgroundImageEditor::~BackgroundImageEditor()
{
    ShowImageGrips(false);
    ClearActiveBackgroundImage();
    ForgetBackgroundImageEditor(&m_UndoStack);
}

bool BackgroundImageEditor::WaitForEvent()
{
    const CRefPtr<BackgroundImageEditor> self(this);
    ShowImageGrips(true);
    const bool result = WaitableObject::WaitForEvent();
    if (!result || IsUIEvent(L"done"))
    {
        ShowImageGrips(false);
        ClearActiveBackgroundImage();
    }
    return result;
}

void BackgroundImageEditor::OnViewportMouseMove(Viewport* viewport, int x, int y, bool)
{
    BackgroundImage* image = nullptr;
    int part = c_BackgroundImageWhole;
    UpdateActiveImage(viewport, x, y, image, part);
}

void BackgroundImageEditor::OnViewportLButtonDown(Viewport* viewport, int x, int y, bool)
{
    const CRefPtr<BackgroundImageEditor> self(this);
    BackgroundImage* found = nullptr;
    int part = c_BackgroundImageWhole;
    UpdateActiveImage(viewport, x, y, found, part);
    const CRefPtr<BackgroundImage> image(found);
    const DragOrUp_Type action = viewport->WaitForDragOrUp(QPoint(x, y), c_DragDistance, 0, false);
    if (!image || action == DragOrUp_Cancelled)
        return;
    const bool drag = action == DragOrUp_Dragged;
    if (part == c_BackgroundImageWhole)
    {
        if (drag)
            DragImage(image.Get(), viewport, x, y);
    }
    else if (part == c_BackgroundImageRotationGrip)
        drag ? RotateImage(image.Get(), viewport) : DoRotationWheels(viewport, image.Get());
    else if (drag)
        ScaleImage(image.Get(), viewport, part);
    else
        ToggleScaleFromOppositeCorner();
}

QorVariant BackgroundImageEditor::undo(MethodArgs&)
{
    m_UndoStack.ExecUndo();
    return QorVariant();
}

QorVariant BackgroundImageEditor::redo(MethodArgs&)
{
    m_UndoStack.ExecRedo();
    return QorVariant();
}

GripData GetBackgroundImageGripData(const BackgroundImage& image)
{
    GripData data;
    data.frame = image.frame;
    data.width = image.width;
    data.height = image.height;
    std::copy(std::begin(image.gripHighlight), std::end(image.gripHighlight), data.selected);
    data.fromCorner = GetBackgroundImageManager().scaleFromOppositeCorner == 1 ? 1 : 0;
    return data;
}

// --- The active part -------------------------------------------------------------------------------------

void ShowImageGrips(bool show)
{
    bool changed = false;
    for (const CRefPtr<BackgroundImage>& image : Images())
    {
        if (image->showGrips == show)
            continue;
        image->showGrips = show;
        std::fill(std::begin(image->gripHighlight), std::end(image->gripHighlight), false);
        changed = true;
    }
    if (changed)
        BackgroundImagesChanged();
}

bool GetActiveImage(BackgroundImage*& image, int& part)
{
    for (const CRefPtr<BackgroundImage>& entry : Images())
        if (Editable(*entry) && entry->highlighted)
        {
            image = entry.Get();
            part = c_BackgroundImageWhole;
            return true;
        }
    for (const CRefPtr<BackgroundImage>& entry : Images())
    {
        if (!Editable(*entry) || !entry->showGrips)
            continue;
        for (int grip = 0; grip < 5; ++grip)
            if (entry->gripHighlight[grip])
            {
                image = entry.Get();
                part = grip;
                return true;
            }
    }
    image = nullptr;
    part = c_BackgroundImageWhole;
    return false;
}

void ClearActiveBackgroundImage()
{
    BackgroundImage* image = nullptr;
    int part = c_BackgroundImageWhole;
    if (GetActiveImage(image, part))
        SetPart(image, part, false);
    InvalidateViewports();
}

void UpdateActiveImage(Viewport* viewport, int x, int y, BackgroundImage*& image, int& part)
{
    image = nullptr;
    part = c_BackgroundImageWhole;
    if (viewport)
    {
        const GripHit grip = HitTestImageGrips(viewport, x, y);
        image = grip.image;
        part = grip.part;
        if (!image)
            image = HitTestImageEdges(true, viewport, x, y);
        if (!image)
            image = HitTestInteriors(viewport, x, y);
        if (!image)
            image = HitTestImageEdges(false, viewport, x, y);
        if (!image)
            part = c_BackgroundImageWhole;
    }
    BackgroundImage* current = nullptr;
    int currentPart = c_BackgroundImageWhole;
    GetActiveImage(current, currentPart);
    if (current == image && currentPart == part)
        return;
    SetPart(current, currentPart, false);
    SetPart(image, part, true);
    InvalidateViewports();
}

BackgroundImage* HitTestImageEdges(bool edgeOnOnly, Viewport* viewport, int x, int y)
{
    const View& view = viewport->GetView();
    BackgroundImage* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (const CRefPtr<BackgroundImage>& image : Images())
    {
        if (!Editable(*image) || SeenAlongItsPlane(*image, view, c_SinOneDegree) != edgeOnOnly)
            continue;
        P3 corners[4];
        image->GetBoundingPoints(corners);
        for (int edge = 0; edge < 4; ++edge)
        {
            const BaseLine3D<double> line{corners[edge], corners[(edge + 1) % 4]};
            P3 onLine;
            double t = 0;
            if (!viewport->CalculateScreenRayLineClosestPoint(x, y, line, onLine, &t))
                continue;
            const P3 point = line.start + (line.end - line.start) * std::clamp(t, 0.0, 1.0);
            if (BehindCamera(view, point))
                continue;
            P2 screen;
            view.ProjectPointToScreen(point, screen);
            const double distance = DistanceSq(screen, x, y);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = image.Get();
            }
        }
    }
    return bestDistance <= SquaredHitRadius() ? best : nullptr;
}

bool GetDragImageBasePoint(const BackgroundImage& image, Viewport* viewport, int x, int y, int& snapKind, P3& point)
{
    const View& view = viewport->GetView();
    BackgroundImageSnapPoint candidates[9];
    GetBackgroundImageSnapPoints(image, candidates);
    const double radius = std::floor(1.5 * GetObjectSnapRadius());
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < 9; ++i)
    {
        const P3 candidate = image.frame.Evaluate(candidates[i].x, candidates[i].y, 0);
        if (BehindCamera(view, candidate))
            continue;
        P2 screen;
        view.ProjectPointToScreen(candidate, screen);
        const double distance = DistanceSq(screen, x, y);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            point = candidate;
            snapKind = i < 4 ? c_SnapEnd : i < 8 ? c_SnapMid : c_SnapCen;
        }
    }
    if (bestDistance <= radius * radius)
        return true;
    snapKind = 0;
    return viewport->CalculateSimpleMousePoint(x, y, point);
}

// --- The edits -------------------------------------------------------------------------------------------

void DragImage(BackgroundImage* image, Viewport* viewport, int x, int y)
{
    int snapKind = 0;
    P3 base;
    if (!image || !GetDragImageBasePoint(*image, viewport, x, y, snapKind, base))
        return;
    BackgroundImagePick pick;
    pick.viewport = viewport;
    pick.hasBasePoint = true;
    pick.basePoint = base;
    // The plane through the base point parallel to the image, snapped points left where they are.
    pick.plane = image->frame;
    pick.plane.origin = base;
    pick.projectToPlane = false;
    pick.disableTanPerpObjectSnap = snapKind != 0;
    pick.disableObjectSnap = snapKind == 0;
    pick.offerImageSnaps = true;
    if (snapKind != 0)
    {
        pick.baseSnaps.emplace_back(snapKind, base);
        pick.dragLabel = GetObjectSnapText(snapKind).value_or(L"");
    }
    pick.onPoint = DragImageUpdater(image, base);
    RunEdit(image, pick);
}

void ScaleImage(BackgroundImage* image, Viewport* viewport, int corner)
{
    if (!image)
        return;
    BackgroundImagePick pick;
    pick.viewport = viewport;
    pick.offerImageSnaps = true;
    pick.plane = image->frame;
    // Lined up with the construction plane, the picker's grid falls on the construction-plane grid.
    if (viewport)
    {
        const BaseParamPlane<double>& cplane = viewport->GetCPlane();
        const BaseParamPlane<double>& frame = image->frame;
        if (std::abs(frame.xaxis.Dot(cplane.xaxis)) > c_CosOneDegree &&
            std::abs(frame.yaxis.Dot(cplane.yaxis)) > c_CosOneDegree)
            pick.plane.origin = frame.ProjectZ(cplane.origin);
    }
    pick.projectToPlane = true;
    pick.onPoint = ScaleGripUpdater(image, corner);
    RunEdit(image, pick);
}

void RotateImage(BackgroundImage* image, Viewport* viewport)
{
    if (!image)
        return;
    BackgroundImagePick pick;
    pick.viewport = viewport;
    pick.plane = GetBackgroundImageRotationPlane(*image);
    pick.projectToPlane = true;
    pick.disableVerticalStraightSnap = true;
    pick.signedAngles = true;
    pick.hasBasePoint = true;
    pick.basePoint = pick.plane.origin;
    pick.onPoint = RotateImageUpdater(image);
    RunEdit(image, pick);
}

void DoRotationWheels(Viewport* viewport, BackgroundImage* image)
{
    if (!image)
        return;
    const CRefPtr<BackgroundImageRotateWheelFactory> factory(new BackgroundImageRotateWheelFactory);
    factory->Initialize(image);
    DoRotationWheels(viewport, GetBackgroundImageGripData(*image), factory.Get(), false, nullptr);
    ClearActiveBackgroundImage();
}

void ToggleScaleFromOppositeCorner()
{
    int& mode = GetBackgroundImageManager().scaleFromOppositeCorner;
    mode = mode == 1 ? 0 : 1;
    InvalidateViewports();
}
