#pragma once

// Deforming a standalone curve whose points are shown by dragging a point of the curve itself.  The
// deformation factory and the point picker belong to the command and picking layers, which install
// DragPointOnCurveServices.  Main thread only.

#include "objects/ObjectTypes.h"
#include "runtime/Point.h"

class Curve;
class CurveSegment;

struct DragPointOnCurveRequest
{
    Curve* curve = nullptr;
    // The editable copy the factory deforms, its segment under the press point and the parameter there.
    Curve* editable = nullptr;
    CurveSegment* segment = nullptr;
    double parameter = 0;
    SavedSelection selection;
    // The picker stays on the plane through this point.
    BasePoint3D<double> planePoint;
};

struct DragPointOnCurveServices
{
    // The pick ray through the pixel (a point and a unit direction). Default: none.
    bool (*pickRay)(int x, int y, BasePoint3D<double>& origin, BasePoint3D<double>& direction) = nullptr;
    // Runs the factory and its picker to the button release; true when committed, false when cancelled.
    // Default: nothing is dragged.
    bool (*runFactory)(DragPointOnCurveRequest& request) = nullptr;
};

DragPointOnCurveServices& GetDragPointOnCurveServices();

// True when a drag was committed; a cancelled drag leaves the curve and its selection as they were.
bool DragPointOnCurve(int x, int y, Curve* curve);
