#pragma once

// Operations over every viewport of every view panel (panels in list order, viewports in the order 3D,
// Top, Front, Right): repaints, resets, views restored from files and linked ortho views.  Main thread only.

#include "runtime/ParamPlane.h"
#include "runtime/Point.h"

#include <vector>

class Viewport;

// Schedules a repaint of every viewport.
void InvalidateViewports();
// Repaints at once: the given viewport first when there is one, then every other.
void RedrawViewports(Viewport* viewport = nullptr);
// A full repaint at the next geometry check; selection changes batch their repaints with it.
void DeferInvalidateViewports();
// After every event: the deferred repaint, then a repaint of the viewports that painted an older database
// revision when the revision moved.
void InvalidateViewportsIfGeometryChanged();
// Until each viewport places its overlay again on its next size change, the overlays stay as they are.
void InvalidateViewControlsTexture();
void GetDisplayedViewports(std::vector<Viewport*>& list);
// Every viewport removes its menu-launcher tags whose menu is not open.
void RemoveAllTags();
// The first viewport whose tag menu is open, or null.
Viewport* ViewportWithActiveTag();

// The hard default (mode 4) also resets the construction plane.
void ResetViewports(int mode);
// After a file was opened: the views the file did not set are fitted to the geometry, or all four reset
// when it set none.
void FitToGeometryOnLoad(bool topSet, bool frontSet, bool rightSet, bool threeDSet);

// Views read from a file, for the viewport of that kind in every panel.  A view whose numbers are not
// finite, or whose plane, direction, up vector or scale is unusable, changes nothing and gives false.
bool Set3DView(const BaseParamPlane<double>& plane, const BasePoint3D<double>& camera,
               const BasePoint3D<double>& direction, const BasePoint3D<double>& up,
               const BasePoint3D<double>* target, double scale, bool perspective);
bool SetTopBottomView(const BaseParamPlane<double>& plane, const BasePoint3D<double>& camera,
                      const BasePoint3D<double>& direction, const BasePoint3D<double>& up, double scale,
                      bool reversed);
bool SetFrontBackView(const BaseParamPlane<double>& plane, const BasePoint3D<double>& camera,
                      const BasePoint3D<double>& direction, const BasePoint3D<double>& up, double scale,
                      bool reversed);
bool SetRightLeftView(const BaseParamPlane<double>& plane, const BasePoint3D<double>& camera,
                      const BasePoint3D<double>& direction, const BasePoint3D<double>& up, double scale,
                      bool reversed);

// With linked ortho views: every other parallel viewport takes the viewport's pivot and scale at its own
// eye distance.
void SynchronizeOrthoViews(Viewport* viewport);
