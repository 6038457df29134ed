#pragma once

// The background-image editor: while a command script waits on it, the pointer highlights the image part
// under it; dragging an image moves it (with snaps), dragging a corner grip scales it keeping the picture's
// proportions, dragging the rotation grip turns it about its centre; clicking the rotation grip opens the
// rotation wheels and clicking a corner grip switches the scaling anchor between the opposite corner and
// the centre.  Every finished edit lands on the editor's own undo stack, which its script methods "undo"
// and "redo" walk.  The newest editor is the live one that records; destroying an older one leaves it so.
// Main thread only.

#include "commands/WaitableObject.h"
#include "database/UndoStack.h"
#include "picking/GripData.h"
#include "runtime/ParamPlane.h"

class BackgroundImage;
class Viewport;

class BackgroundImageEditor : public WaitableObject
{
    QOR_SCRIPTABLE_CLASS(BackgroundImageEditor)

public:
    BackgroundImageEditor();
    ~BackgroundImageEditor() override;

    // Shows every image's grips for the wait; a cancel or the "done" event hides them again.
    bool WaitForEvent() override;
    void OnViewportMouseMove(Viewport* viewport, int x, int y, bool fromTouch) override;
    void OnViewportLButtonDown(Viewport* viewport, int x, int y, bool fromTouch) override;

    UndoStack& GetUndoStack() { return m_UndoStack; }

    QorVariant undo(MethodArgs& args);
    QorVariant redo(MethodArgs& args);

private:
    UndoStack m_UndoStack;
};

// The part of an image the editor can act on: -1 the whole image, 0 to 3 the corner grips, 4 the rotation
// grip.
constexpr int c_BackgroundImageWhole = -1;
constexpr int c_BackgroundImageRotationGrip = 4;

// The image's grip frame as the edit frame's grips are laid out, drawn and hit-tested.
GripData GetBackgroundImageGripData(const BackgroundImage& image);
// Every image's grips shown or hidden; an image whose flag changes loses its grip highlights.
void ShowImageGrips(bool show);
// The active part: the first highlighted image (part -1), else the first image showing grips with a grip
// highlighted (its lowest one).  Hidden images and images being edited are skipped.  False for none.
bool GetActiveImage(BackgroundImage*& image, int& part);
void ClearActiveBackgroundImage();
// Makes the part under the pixel the active one (grips, then edges of images seen edge-on, then interiors
// nearest the camera, then the other edges); repaints when it changed.
void UpdateActiveImage(Viewport* viewport, int x, int y, BackgroundImage*& image, int& part);
// The image whose edge lies nearest the pixel within the selection radius, among the images seen edge-on
// (edgeOnOnly) or the others; null for none.
BackgroundImage* HitTestImageEdges(bool edgeOnOnly, Viewport* viewport, int x, int y);
// The image's corner, edge midpoint or centre nearest the pixel within 1.5 object-snap radii (snapKind End,
// Mid or Cen), else the pointer's construction-plane point (snapKind 0); false when there is none.
bool GetDragImageBasePoint(const BackgroundImage& image, Viewport* viewport, int x, int y, int& snapKind,
                           BasePoint3D<double>& point);

// The editor's edits, each restoring the image exactly when cancelled and recording one position unit when
// finished.  viewport may be null for scaling (the picker's plane then keeps the image's own origin).
void DragImage(BackgroundImage* image, Viewport* viewport, int x, int y);
void ScaleImage(BackgroundImage* image, Viewport* viewport, int corner);
void RotateImage(BackgroundImage* image, Viewport* viewport);
void DoRotationWheels(Viewport* viewport, BackgroundImage* image);
// Flips the corner-grip scaling mode between the opposite corner and the centre.
void ToggleScaleFromOppositeCorner();
