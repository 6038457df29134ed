#pragma once

// The state of the one hit-test map being built, shared by the map's build and its passes; valid only
// while HitTestMap::Create runs.  Main thread only.

#include "runtime/Buffer.h"
#include "runtime/Matrix.h"
#include "runtime/Point.h"
#include "views/View.h"

#include <cstdint>
#include <vector>

class Curve;
class GeomObjectBase;
class FrameBuffer;
class HitTestMap;
class Viewport;

struct HitTestFrame
{
    HitTestMap* map = nullptr;
    Viewport* viewport = nullptr;
    uint8_t viewId = 0;
    // The drawing camera of the build (fitted, normalised when the frame is).
    View renderView;
    uint32_t idCounter = 0;
    uint32_t edgeStartIdCounter = 0;
    uint32_t curveStartIdCounter = 0;
    uint32_t annotationStartIdCounter = 0;
    // The visible annotations sorted by font.
    const std::vector<GeomObjectBase*>* sortedAnnotations = nullptr;
    bool didNormalize = false;
    BaseMatrix<double> normalizeXForm;
    // &normalizeXForm when normalised, else null.
    const BaseMatrix<double>* normalizeXFormPointer = nullptr;
    double maxEdgeCurveZBias = 0;
    // Locked objects take their ids but draw nothing (faces draw as "no object", so they still hide).
    bool excludeLocked = false;
    // A selection filter applies: selection use and a filter set.
    bool filterActive = false;
    // The snap points of the last snap-point pass in their one order, each with the curve it belongs to
    // (null for a face's point); a point's index is the colour it was drawn in.
    struct OsnapPoint
    {
        BasePoint3D<double> point;
        const Curve* curve = nullptr;
    };
    std::vector<OsnapPoint> osnapPoints;
    Buffer<BasePoint3D<double>> polylinePoints;
    Buffer<uint64_t> polylineStarts;
};

HitTestFrame& GetHitTestFrame();

// A colour target read back into the staging memory.
struct HitTestPixels
{
    // Null when it could not be read.
    const uint32_t* data = nullptr;
    uint32_t width = 0, height = 0;
    // The renderer delivers the bottom row first.
    bool bottomUp = true;

    // Row y counted from the top.
    const uint32_t* Row(uint32_t y) const { return data + size_t(bottomUp ? height - 1 - y : y) * width; }
};

HitTestPixels ReadHitTestColourTarget(const FrameBuffer& frameBuffer);
