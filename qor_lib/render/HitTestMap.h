#pragma once

// A viewport's off-screen picture of its pickable objects: every face, construction line, curve or edge
// segment (and annotation) drawn in a colour that is its id, read back into two arrays of 32-bit ids of the
// view's pixel size, the second holding the edges and curves that lie behind surfaces.  Selection and point
// picking ask it which objects lie near a pixel instead of testing geometry.  It is rebuilt only when the
// camera, the view size, the document or the requested use changed.  Main thread only; building is not
// reentrant.

#include "database/SelectionViewport.h"
#include "runtime/Point.h"
#include "script/RefCounted.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class Curve;
class FrameBuffer;
class GeomObjectBase;
class PointObject;
class RenderBatch;
class Viewport;

enum HitTestUse_Type : int32_t
{
    HitTestUse_None = 0,
    // Object selection and selecting every visible object.
    HitTestUse_Selection = 1,
    // Point picking and the snap markers.
    HitTestUse_Snapping = 2,
};

// No object covers the pixel.
inline constexpr uint32_t c_NoHitTestId = 0xFFFFFFFF;

// Orders entries by their squared distance, nearest first.
struct HitTestObjectEntrySorter
{
    bool operator()(const HitTestObjectEntry& a, const HitTestObjectEntry& b) const { return a.distance < b.distance; }
};

class HitTestMap
{
public:
    // Which B-reps an edge pass draws.
    enum BRepTarget_Type : int32_t
    {
        BRepTarget_All = 0,
        BRepTarget_Selected = 1,
        BRepTarget_Unselected = 2,
        BRepTarget_SelectedOrEdgeSelected = 3,
    };

    HitTestMap();
    ~HitTestMap();
    HitTestMap(const HitTestMap&) = delete;
    HitTestMap& operator=(const HitTestMap&) = delete;

    // Makes the map current for the viewport and the use; false only when no off-screen frame buffer of the
    // viewport's size can be had (the map then stays not built).
    bool Create(Viewport* viewport, HitTestUse_Type use);
    // Built, and neither the viewport's camera nor the document changed since.
    bool IsValid(const Viewport* viewport) const;
    bool IsValid(const Viewport* viewport, HitTestUse_Type use) const;
    // Not built; the object references go, the pixel buffers stay for reuse.
    void Invalidate();
    // Frees the pixel buffers and the object table too.
    void Release();
    // Database changes since the revision do not make the map stale when it was built at or after it.
    void Preserve(uint64_t revision);

    // The objects drawn within radius pixels of (x, y), nearest first (equal distances in no set order);
    // hidden-layer hits carry a penalty of 3 px across and 2 px down.  Removed objects are left out.
    void FindObjects(int x, int y, unsigned radius, std::vector<HitTestObjectEntry>& out) const;
    // The owner of every id present in the main buffer.
    void EnumerateVisibleObjects(std::set<GeomObjectBase*>& objects) const;

    // The read-back steps of Create.
    bool EndFrame();
    bool GetBits(bool hidden);

    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    // The id at a pixel of the main or hidden buffer, as read (before TextureReadbackSwapRB); c_NoHitTestId
    // outside the map.
    uint32_t GetId(uint32_t x, uint32_t y, bool hidden = false) const;
    // The owner of an id, or null.
    GeomObjectBase* GetObject(uint32_t id) const;
    HitTestUse_Type GetUse() const { return use; }
    // One byte per snap point of the last snap-point pass, 1 when it can be seen; empty when no pass ran
    // (hidden lines shown for every object), and then every point counts as visible.
    const std::vector<uint8_t>& GetOsnapVisible() const { return osnapVisible; }

    // Pass bodies, run by the renderer inside EndFrame.
    void DrawBRepsSurfaces();
    void DrawConstructionLines();
    void DrawBRepsEdges(uint32_t& counter, bool selectedPass, BRepTarget_Type target);
    void DrawCurves(uint32_t& counter, bool selectedPass);
    void DrawCurve(uint32_t& counter, Curve* curve, bool skip, RenderBatch& batch);
    // Each annotation takes one id for its lines and texts alike.
    void DrawAnnotationsLines(uint32_t& counter, bool selectedPass);
    void DrawAnnotationsDisplayMeshText(uint32_t& counter, bool selectedPass);
    void DrawAnnotationsText(uint32_t& counter, bool selectedPass);
    void DrawAnnotationsText3D(uint32_t& counter, bool selectedPass);
    // Every snap point as one pixel in the colour of its index, over the surfaces' depth.
    void DrawOsnapPoints();
    // Flags the snap points whose pixels survived, those tied to a visible point at the same place, and
    // those of selected curves.
    bool GetVisibleOsnapPoints();

private:
    void StoreObject(uint32_t id, GeomObjectBase* object);
    void DrawAnnotationsGlyphText(uint32_t& counter, bool selectedPass, bool threeD);
    void FreePixels();

    uint32_t width = 0, height = 0;
    std::unique_ptr<uint32_t[]> ids;
    std::unique_ptr<uint32_t[]> hiddenIds;
    std::vector<CRefPtr<GeomObjectBase>> objects;
    std::vector<uint8_t> osnapVisible;
    uint64_t objectCount = 0;
    HitTestUse_Type use = HitTestUse_None;
    uint64_t viewRevision = 0;
    uint64_t databaseRevision = 0;
    uint8_t viewId = 0;
    FrameBuffer* frameBuffer = nullptr;
};

// The point object nearest to p on the screen, else the curve nearest to it, within the selection hit-test
// radius; null when none.  t receives the parameter (on the curve's joined spline) of a curve returned.
GeomObjectBase* HitTestPointsAndCurves(const Viewport* viewport, const BasePoint2D<double>& p,
                                       const std::vector<CRefPtr<Curve>>& curves,
                                       const std::vector<CRefPtr<PointObject>>& points, double* t);

// Destroys the cached off-screen frame buffers and the staging memory (renderer shutdown).
void ClearHitTestResources();
