#pragma once

// The display preferences of the view object ("qor.view"): background-image options, lighting, display
// meshing, hidden lines, colours and overlays.  Most live in the stores their readers use (the renderer's
// lighting, frame and text settings, the view settings; the three background-image options, which have no
// settings key and change only by assignment and when a model file is read, in the frame settings); the
// rest are kept here and installed after every load, assignment and restore.  Colours are 0x00RRGGBB unless said.  Main thread only.

#include "objects/ObjectColors.h"
#include "render/FrameSettings.h"
#include "render/LightingSettings.h"
#include "render/TextSettings.h"
#include "views/ViewSettings.h"

#include <cstdint>

struct ViewDisplaySettings
{
    // Degrees, always positive.
    double meshAngle = 10.0;
    bool meshDetailedInflections = true;
    // Runtime: 0 shaded, 1 hidden-line wireframe.
    int32_t shadeMode = 0;
    // Kept and written back; nothing draws with it.
    uint32_t surfaceUnselectedColor = 0xFFFFFF;
    uint32_t orientationPickerPixelSize = 150;
    // Installed whole into the object colours after every change.
    ObjectColorSettings colors;
};

// The stores the display preferences live in.
struct ViewDisplayStores
{
    LightingSettings& lighting;
    FrameSettings& frame;
    TextSettings& text;
    ViewSettings& view;
    ViewDisplaySettings& own;
};

// Hands the settings kept here to their readers: the display mesh settings, the object colours and the
// renderer's shade mode.  The display meshes are not rebuilt.
void InstallViewDisplaySettings(const ViewDisplaySettings& settings);
// Hidden lines decide which snaps a pick may find: a point picker that waits for its first event drops the
// snap candidates it has cached.
void ClearWaitingPointPickerOsnaps();
