#pragma once

// The camera of a viewport fitted to the scene for one hit test or export: clip planes around the scene box
// and the view-dependent items.  A parallel camera may be moved back for it; Cleanup puts it back, keeping
// the revision.  Main thread only.

#include "runtime/Point.h"

class BoundingBox;
class View;
class Viewport;

class ViewRenderSetup
{
public:
    // The scene box goes into box.
    ViewRenderSetup(Viewport& viewport, BoundingBox& box);
    ~ViewRenderSetup() { Cleanup(); }
    ViewRenderSetup(const ViewRenderSetup&) = delete;
    ViewRenderSetup& operator=(const ViewRenderSetup&) = delete;

    void Cleanup();

private:
    View& m_View;
    bool m_CameraMoved = false;
    BasePoint3D<double> m_SavedCamera;
};
