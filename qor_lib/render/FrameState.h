#pragma once

// The per-frame values every drawing routine of a frame reads: written by the frame drawing before any pass
// is queued, valid while the passes run, and left in place afterwards (outside a frame the accessors give
// the last frame's values).  One frame at a time; main thread only.

#include "runtime/Matrix.h"
#include "views/View.h"

#include <cstdint>
#include <vector>

class GeomObjectBase;
class Viewport;

struct FrameState
{
    uint8_t viewId = 0;
    Viewport* renderViewport = nullptr;
    // The camera as prepared for the frame: clip planes fitted and, when normalised, in normalised space.
    View renderView;
    // The same camera in world coordinates (object boxes are culled against it).
    View originalView;
    bool didNormalize = false;
    BaseMatrix<double> normalizeXForm;
    // &normalizeXForm when the frame is normalised, else null: applied to every world coordinate drawn.
    const BaseMatrix<double>* normalizeXFormPointer = nullptr;
    // Model transform of the static display buffers.
    BaseMatrix<double> staticToRender;
    double maxEdgeCurveZBias = 0;
    double devicePixelRatio = 1;
    // The size of the view's target in device pixels.
    uint16_t targetWidth = 0;
    uint16_t targetHeight = 0;
    // The exponent of line coverage (crisper edges when larger) of the line passes queued from now on.
    float lineCoverageExponent = 1;
    // The visible annotations sorted by font, for the text passes.
    const std::vector<GeomObjectBase*>* sortedAnnotations = nullptr;
    // Set by a pass that leaves a selected edge, curve or annotation to the selected-item passes.
    bool anySelectedEdges = false;
    bool anySelectedCurves = false;
    bool anySelectedAnnotations = false;
    // 0xAARRGGBB, alpha 255.
    uint32_t selectedColor = 0;
    uint32_t selectedTransitionColor = 0;
    uint32_t unselectedTransitionColor = 0;
};

FrameState& GetFrameState();

uint8_t GetRenderViewId();
Viewport* GetRenderViewport();
const BaseMatrix<double>* GetRenderNormalizeTransform();
const View* GetRenderOriginalView();

// The colour with red and blue exchanged (0xAARRGGBB and the vertex order 0xAABBGGRR into each other).
inline uint32_t SwapRedBlue(uint32_t colour)
{
    return (colour & 0xFF00FF00) | (colour >> 16 & 0xFF) | (colour & 0xFF) << 16;
}
