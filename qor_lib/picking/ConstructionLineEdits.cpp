// The edits of the active construction line that the drawing aids offer while a point is picked:
// reposition and reorient (the line follows the mouse until the release), rotation about the line's start
// in the construction plane, the division snap, and the projection that keeps picked points on the line.

#include "picking/PointPicker.h"

#include "objects/ConstructionLine.h"
#include "objects/ObjectServices.h"
#include "runtime/Matrix.h"
#include "views/ViewportOperations.h"

#include <cmath>

void PointPicker::StartConstructionLineEdit(bool reorient)
{
    ConstructionLine* line = GetActiveConstructionLine();
    if (!line || IsConstructionLineMode())
        return;
    editingConstructionLine = true;
    reorientingConstructionLine = reorient;
    constructionLine = line->GetLine();
    projectToActiveConstructionLine = false;
    // The line must not snap to itself while it moves.
    line->SetHitTest(false);
    ObjectService::InvalidateHitTestMap();
}

void PointPicker::RotateConstructionLine(double degrees)
{
    ConstructionLine* line = GetActiveConstructionLine();
    if (!line || IsConstructionLineMode())
        return;
    Viewport* view = ViewportWithActiveTag();
    if (!view)
        view = viewport.data();
    if (!view)
        return;
    const BaseLine3D<double> old = line->GetLine();
    BaseMatrix<double> rotation;
    rotation.Rotation(old.start, view->GetCPlane().zaxis, degrees * 0.017453292519943295);
    line->Edit(old.start, rotation.Transform(old.end).Dehomogenize(), false);
    InvalidateViewports();
}

void PointPicker::SetDivisionSnap(double divisions)
{
    ConstructionLine* line = GetActiveConstructionLine();
    // A count that is not finite would reach the division points.
    if (!line || IsConstructionLineMode() || !std::isfinite(divisions))
        return;
    line->SetDivisionSnap(true, divisions);
    ClearCachedOsnaps();
    InvalidateViewports();
}

void PointPicker::DoConstructionLineProject()
{
    const ConstructionLine* line = GetActiveConstructionLine();
    if (!line)
        return;
    activeConstructionLineCopy = line->GetLine();
    projectToActiveConstructionLine = true;
    recalcRequested = true;
}
