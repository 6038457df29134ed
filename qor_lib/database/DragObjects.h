#pragma once

// Dragging the selection in a viewport without a command: the objects that move (or, with Ctrl, are
// copied), the base point the drag starts from and whether a snap near the press point is close enough
// to be used.  The drag factory and the point picker that carry the drag out belong to the command and
// picking layers, which install DragServices.  Main thread only.

#include "runtime/Point.h"

#include <vector>

class GeomObjectBase;

// What was under the press point: an object, or one of its edit points.
struct DragItem
{
    GeomObjectBase* object = nullptr;
    int editPoint = -1;
};

// A base-point candidate with its squared distance in pixels from the press point.
struct DragSnapCandidate
{
    BasePoint3D<double> point;
    int kind = 0;
    double pixelDistanceSquared = 0;
};

// Object snap kinds of base points: exactly a point, or somewhere on an object.
constexpr int c_DragSnapPoint = 11;
constexpr int c_DragSnapOnObject = 13;

struct DragRequest
{
    std::vector<GeomObjectBase*> objects;
    BasePoint3D<double> basePoint;
    int snapKind = 0;
    bool makeCopies = false;
};

struct DragServices
{
    // Whether the copy key is held. Default: the Control role's key as of the events so far (the press
    // that starts the drag), as for the selection's Ctrl clicks.
    bool (*isCopyKeyHeld)() = nullptr;
    // Snap candidates on the item's object near the press point, nearest first, per the drawing-aids
    // settings. Default: none.
    std::vector<DragSnapCandidate> (*gatherSnaps)(GeomObjectBase* object, int x, int y) = nullptr;
    // The point of the object under the press point. Default: none.
    bool (*pointUnderPress)(GeomObjectBase* hitObject, int x, int y, BasePoint3D<double>& point) = nullptr;
    // The press point on the construction plane. Default: none.
    bool (*pointOnConstructionPlane)(int x, int y, BasePoint3D<double>& point) = nullptr;
    // Runs the drag factory and its picker to the button release; true when committed. Default: nothing
    // is dragged.
    bool (*runDragFactory)(const DragRequest& request) = nullptr;
    // The object snap radius in pixels (default 15).
    int snapRadius = 15;
};

DragServices& GetDragServices();

// The objects a drag takes, walking every object and its sub-objects: shown and unlocked along the owner
// chain, and selected or showing points with a selected edit point.  Parts of B-reps and curve segments
// only take part in copies.
std::vector<GeomObjectBase*> CollectDragObjects(const std::vector<GeomObjectBase*>& topLevel, bool copy);
// A snap at that squared pixel distance is used for the base point: within one and a half radii.
bool IsDragSnapInReach(double pixelDistanceSquared, int snapRadius);
// The base point for the item: its edit point or point object, a snap within reach, the point under the
// press point, or the press point on the construction plane; false when there is none.
bool FindDragBasePoint(const DragItem& item, GeomObjectBase* hitObject, int x, int y, BasePoint3D<double>& point,
                       int& snapKind);
// Drags (or, with Ctrl, copies) the document's selection; true when a drag was committed.
bool Drag(int x, int y, const DragItem& item, GeomObjectBase* hitObject);
// True while a drag runs.
bool InDrag();
