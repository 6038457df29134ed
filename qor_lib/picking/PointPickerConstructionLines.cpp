// The edits of the active construction line that the drawing aids offer while a point is picked: moving it,
// turning it about its start, rotating it in the construction plane, dividing it and keeping picked points
// on it.

#include "picking/PointPicker.h"

#include "objects/ConstructionLine.h"
#include "objects/ObjectServices.h"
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
    // The line must not snap to itself while it follows the mouse.
    line->SetHitTest(false);
    ObjectService::InvalidateHitTestMap();
}

void PointPicker::DoConstructionLineReposition()
{
    StartConstructionLineEdit(false);
}

void PointPicker::DoConstructionLineReorient()
{
    StartConstructionLineEdit(true);
}

void PointPicker::RotateConstructionLine(double degrees)
{
    ConstructionLine* line = GetActiveConstructionLine();
    if (!line || IsConstructionLineMode())
        return;
    Viewport* view = ViewportWithActiveTag();
    if (!view)
        view = GetViewport();
    if (!view)
        return;
    // The end turns about the axis through the start along the construction plane's normal (Rodrigues).
    const BasePoint3D<double> k = view->GetCPlane().zaxis.Normalized();
    const BaseLine3D<double> old = line->GetLine();
    const BasePoint3D<double> v = old.end - old.start;
    const double a = degrees * 0.017453292519943295, c = std::cos(a), s = std::sin(a);
    const BasePoint3D<double> turned = v * c + k.Cross(v) * s + k * (k.Dot(v) * (1 - c));
    line->Edit(old.start, old.start + turned, false);
}

void PointPicker::SetDivisionSnap(double divisions)
{
    if (ConstructionLine* line = GetActiveConstructionLine(); line && !IsConstructionLineMode())
        line->SetDivisionSnap(true, divisions);
}

void PointPicker::DoConstructionLineProject()
{
    if (const ConstructionLine* line = GetActiveConstructionLine())
    {
        activeConstructionLineCopy = line->GetLine();
        projectToActiveConstructionLine = true;
    }
}
