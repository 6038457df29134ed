/*
 * Builds and queries a pixel map of object ids for picking and snapping. Create reserves the ids,
 * draws the scene's objects into an off-screen target with ids as colours, and copies the result
 * into two arrays, one for what is visible and one for what lies behind something. The draw
 * callbacks take no arguments, so they reach the map through the shared HitTestFrame, which Create
 * fills first and partly clears at the end. The queries read only those arrays and the object
 * table. Pass order decides which object owns a pixel; the view and database revisions decide how
 * long the map holds.
 */
#include "render/HitTestMap.h"

#include "database/GeometryDatabase.h"
#include "database/SelectionFilters.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "platform/renderer/Renderer.h"
#include "render/FrameBuffer.h"
#include "render/FrameSettings.h"
#include "render/AnnotationRendering.h"
#include "render/FrameViewSetup.h"
#include "render/HitTestFrame.h"
#include "render/RendererSetup.h"
#include "render/ShaderPrograms.h"
#include "render/RenderBatchKinds.h"
#include "runtime/Log.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace
{
// Colour, alpha and depth write, depth test less-or-equal; the same with depth test less; colour and alpha
// only; colour and alpha where something lies in front.  No blending anywhere: a colour is an id.
constexpr uint64_t c_DepthLE = bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::WriteZ |
                               bgfx::state::DepthTestLequal;
// With a strict test the earlier pass keeps a pixel at equal depth, so an unselected annotation
// lying on an edge or curve does not take its pixels.
constexpr uint64_t c_DepthLT = bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::WriteZ |
                               bgfx::state::DepthTestLess;
constexpr uint64_t c_NoDepth = bgfx::state::WriteRgb | bgfx::state::WriteA;
// No depth is written here, so where several hidden lines cross a pixel the last one drawn stays,
// not the nearest.
constexpr uint64_t c_Behind = bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::DepthTestGreater;
// The hidden layer's distance penalty in pixels, across and down.
constexpr int c_HiddenPenaltyX = 3, c_HiddenPenaltyY = 2;

struct QSizeLess
{
    // Width decides first and height only breaks ties, which gives the strict order std::map
    // needs: 800x600 comes before 800x700, and both before 801x100.
    bool operator()(const QSize& a, const QSize& b) const
    {
        return a.width() != b.width() ? a.width() < b.width() : a.height() < b.height();
    }
};

// Off-screen frame buffers by size, shared by the maps of equal size; a null entry is a size that could
// not be made.
std::map<QSize, std::shared_ptr<FrameBuffer>, QSizeLess> s_OffScreenCache;
// Grow-only read-back memory.
std::unique_ptr<uint8_t[]> s_pStagingMem;
// Bytes allocated in the staging memory; it must change together with the pointer, since the
// read-back trusts it when deciding whether to grow.
size_t s_StagingMemSize = 0;

// Undoes a red and blue exchange made by the read-back: with the flag set, a stored 0x00120000
// becomes id 0x12. The clear value 0xFFFFFFFF is the same either way, so pixels can be tested for
// "no object" before this call.
uint32_t ReadId(uint32_t value)
{
    return g_TextureReadbackSwapRB ? (value & 0xFF00FF00u) | (value >> 16 & 0xFFu) | (value & 0xFFu) << 16 : value;
}

QSize MapSize(const Viewport& viewport)
{
    return {int(viewport.GetView().ScreenWidth), int(viewport.GetView().ScreenHeight)};
}

// The cached frame buffer of the size, made (after pruning sizes no viewport has any more) when missing.
FrameBuffer* OffScreenFrameBuffer(const QSize& size)
{
    // A null entry is returned as well, so a size that failed is not tried again while its entry
    // remains.
    if (const auto found = s_OffScreenCache.find(size); found != s_OffScreenCache.end())
        return found->second.get();
    std::vector<QSize> inUse;
    for (ViewPanel* panel : GetViewPanels())
        for (Viewport* viewport : panel->GetViewports())
            if (viewport)
                inUse.push_back(MapSize(*viewport));
    // The requested size is not in the cache yet, so it cannot be pruned here. Erasing yields the
    // next iterator, which keeps the loop valid.
    for (auto it = s_OffScreenCache.begin(); it != s_OffScreenCache.end();)
        it = std::find(inUse.begin(), inUse.end(), it->first) == inUse.end() ? s_OffScreenCache.erase(it)
                                                                               : std::next(it);
    auto frameBuffer = std::make_shared<FrameBuffer>(size);
    std::string why;
    if (!bgfx::isValid(frameBuffer->handle))
        frameBuffer.reset();
    else if (!bgfx::isExactColorTarget(frameBuffer->handle, why))
    {
        // Ids read from such a target would be wrong without any sign of it.
        WriteLog("Hit-test map: the off-screen frame buffer does not keep exact colours (" + why +
                 "); picking falls back to no hits");
        frameBuffer.reset();
    }
    // Failures are stored too, as null.
    s_OffScreenCache[size] = frameBuffer;
    return frameBuffer.get();
}

// One id for each segment and one more, so a curve of 3 segments takes 4. The cast is unchecked:
// callers may pass curves only.
uint64_t CurveIdCount(const GeomObjectBase* object)
{
    const auto* curve = static_cast<const Curve*>(object);
    return curve->GetSegmentCount() + 1;
}

// Null outside a build, so the callbacks below must run before Create clears the frame's map.
HitTestMap* Map()
{
    return GetHitTestFrame().map;
}

// The state is set immediately before each submission, and the callback is drawn later, so it must
// take what it needs from the frame at that time.
void SubmitLines(bgfx::DrawCallback callback, uint64_t state)
{
    AliasedLineRenderBatch::SetRenderState(state);
    bgfx::submitDrawCallback(GetHitTestFrame().viewId, GetSolidColorProgram(), callback, false);
}

void DrawBRepsSurfacesCallback()
{
    Map()->DrawBRepsSurfaces();
}

void DrawOsnapPointsCallback()
{
    Map()->DrawOsnapPoints();
}

void DrawConstructionLinesCallback()
{
    Map()->DrawConstructionLines();
}

// Records where the edge ids begin and moves the shared counter past them. The start is taken when
// the callback runs, not when it is submitted, because only then have the earlier passes advanced
// the counter.
void DrawUnselectedBRepsEdgesCallback()
{
    HitTestFrame& frame = GetHitTestFrame();
    frame.edgeStartIdCounter = frame.idCounter;
    Map()->DrawBRepsEdges(frame.idCounter, false, HitTestMap::BRepTarget_Unselected);
}

// Counts on a copy from the recorded start, so edges get the same ids as in the unselected pass
// and the shared counter is not moved twice. The other repeated passes work the same way.
void DrawSelectedBRepsEdgesCallback()
{
    uint32_t counter = GetHitTestFrame().edgeStartIdCounter;
    Map()->DrawBRepsEdges(counter, false, HitTestMap::BRepTarget_Selected);
}

// Must run after the unselected edges, whose ids come before those of the curves.
void DrawUnselectedCurvesCallback()
{
    HitTestFrame& frame = GetHitTestFrame();
    frame.curveStartIdCounter = frame.idCounter;
    Map()->DrawCurves(frame.idCounter, false);
}

void DrawBRepsSelectedEdgesCallback()
{
    uint32_t counter = GetHitTestFrame().edgeStartIdCounter;
    Map()->DrawBRepsEdges(counter, true, HitTestMap::BRepTarget_All);
}

void DrawSelectedCurvesCallback()
{
    uint32_t counter = GetHitTestFrame().curveStartIdCounter;
    Map()->DrawCurves(counter, true);
}

// Which edges count as hidden lines follows the display setting, so that only edges the user can
// see as hidden lines are found.
void DrawBRepsHiddenEdgesCallback()
{
    uint32_t counter = GetHitTestFrame().edgeStartIdCounter;
    const bool selectedOnly = GetFrameSettings().hiddenLinesSelectedOnly;
    Map()->DrawBRepsEdges(counter, false,
                          selectedOnly ? HitTestMap::BRepTarget_SelectedOrEdgeSelected : HitTestMap::BRepTarget_All);
}

void DrawHiddenCurvesCallback()
{
    uint32_t counter = GetHitTestFrame().curveStartIdCounter;
    Map()->DrawCurves(counter, false);
}

// Fixes the start for all annotation passes; every AnnotationPassCallback depends on this one
// having run first.
void DrawUnselectedAnnotationsLinesCallback()
{
    HitTestFrame& frame = GetHitTestFrame();
    frame.annotationStartIdCounter = frame.idCounter;
    Map()->DrawAnnotationsLines(frame.idCounter, false);
}

// The pass and the selected flag are template arguments because the renderer takes a plain
// function pointer, which leaves no room for captured values.
template <void (HitTestMap::*Pass)(uint32_t&, bool), bool Selected> void AnnotationPassCallback()
{
    uint32_t counter = GetHitTestFrame().annotationStartIdCounter;
    (Map()->*Pass)(counter, Selected);
}

// Submits geometry text, screen text and 3D text, each with its own program. The caller's state
// reaches only the last two; geometry text keeps the batch's own settings.
void SubmitAnnotationTexts(bool selected, uint64_t textState)
{
    const bgfx::ViewId id = GetHitTestFrame().viewId;
    SolidColorDisplayMeshRenderBatch::SetRenderState(true, false, false);
    bgfx::submitDrawCallback(id, GetDisplayMeshSolidColorProgram(),
                             selected ? &AnnotationPassCallback<&HitTestMap::DrawAnnotationsDisplayMeshText, true>
                                      : &AnnotationPassCallback<&HitTestMap::DrawAnnotationsDisplayMeshText, false>,
                             false);
    TextureVertexRenderBatch::SetRenderState(textState);
    bgfx::submitDrawCallback(id, GetTextSolidColorProgram(),
                             selected ? &AnnotationPassCallback<&HitTestMap::DrawAnnotationsText, true>
                                      : &AnnotationPassCallback<&HitTestMap::DrawAnnotationsText, false>,
                             false);
    TextureVertexRenderBatch::SetRenderState(textState);
    bgfx::submitDrawCallback(id, GetText3DSolidColorProgram(),
                             selected ? &AnnotationPassCallback<&HitTestMap::DrawAnnotationsText3D, true>
                                      : &AnnotationPassCallback<&HitTestMap::DrawAnnotationsText3D, false>,
                             false);
}

// Colour only from now on: the surfaces' depth stays for the passes after.
void ClearColourOnly(bgfx::ViewId id)
{
    // Depth left by the surfaces must survive, or lines behind a face would be drawn as visible in
    // the next frame.
    bgfx::setViewClear(id, bgfx::c_ClearColor, 0xFFFFFFFF, 1.0f, 0);
}
} // namespace

HitTestFrame& GetHitTestFrame()
{
    static HitTestFrame frame;
    return frame;
}

HitTestMap::HitTestMap() : viewId(GetUniqueViewId()) {}

// Release only clears the snap visibility flags, which keeps their capacity; the swap gives the
// memory back.
HitTestMap::~HitTestMap()
{
    Release();
    std::vector<uint8_t>().swap(osnapVisible);
}

// Revision 0 stands for "not built". An empty object table is accepted when no ids were handed
// out, so the map of an empty scene stays valid. Any change of camera or database ends the
// validity.
bool HitTestMap::IsValid(const Viewport* viewport) const
{
    const GeometryDatabase* database = GetGeometryDatabase();
    return viewport && ids && hiddenIds && (!objects.empty() || objectCount == 0) && viewRevision != 0 &&
           viewRevision == viewport->GetView().Revision && database && databaseRevision == database->GetRevision();
}

// Maps for selection and for snapping are not interchangeable, as they differ in locked objects,
// filters and annotation text.
bool HitTestMap::IsValid(const Viewport* viewport, HitTestUse_Type requested) const
{
    return IsValid(viewport) && use == requested;
}

// Keeps the pixel arrays so that the next Create can reuse them. The zero revisions are what make
// IsValid fail, since an empty table with a zero count would pass.
void HitTestMap::Invalidate()
{
    use = HitTestUse_None;
    viewRevision = databaseRevision = 0;
    std::vector<CRefPtr<GeomObjectBase>>().swap(objects);
    objectCount = 0;
}

void HitTestMap::Release()
{
    Invalidate();
    FreePixels();
    osnapVisible.clear();
}

// Carries the map over database changes that do not affect it. With the map at 41, a given
// revision of 40 and the database now at 43, the map moves to 43; a map at 39 stays there and
// remains out of date. A map that was never built stays at 0.
void HitTestMap::Preserve(uint64_t revision)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (database && databaseRevision != 0 && databaseRevision >= revision)
        databaseRevision = database->GetRevision();
}

void HitTestMap::FreePixels()
{
    ids.reset();
    hiddenIds.reset();
    width = height = 0;
}

// Ids past the table are ignored, so the size Create computes must cover every id the passes
// count.
void HitTestMap::StoreObject(uint32_t id, GeomObjectBase* object)
{
    if (id < objects.size())
        objects[id] = object;
}

// Outside the map, or without pixels, the answer is c_NoHitTestId. GetObject turns that into null,
// because Create refuses tables large enough to contain it.
uint32_t HitTestMap::GetId(uint32_t x, uint32_t y, bool hidden) const
{
    const uint32_t* buffer = hidden ? hiddenIds.get() : ids.get();
    return buffer && x < width && y < height ? buffer[size_t(y) * width + x] : c_NoHitTestId;
}

GeomObjectBase* HitTestMap::GetObject(uint32_t id) const
{
    return id < objects.size() ? objects[id].Get() : nullptr;
}

// Returns true when a usable map exists, either still valid or newly built. A scene without
// objects or a viewport without pixels counts as success, with no ids in it.
bool HitTestMap::Create(Viewport* viewport, HitTestUse_Type requested)
{
    if (!viewport)
        return false;
    if (IsValid(viewport, requested))
        return true;
    GeometryDatabase* database = GetGeometryDatabase();
    // Cleared before any work, so each early failure below leaves a map that IsValid rejects.
    viewRevision = databaseRevision = 0;
    use = requested;
    const View& view = viewport->GetView();
    const uint32_t w = uint32_t(std::max(view.ScreenWidth, 0.0)), h = uint32_t(std::max(view.ScreenHeight, 0.0));
    // Arrays of the right size are kept and refilled below; only a change of size costs an
    // allocation.
    if (ids && (w != width || h != height))
        FreePixels();
    width = w;
    height = h;
    const size_t pixels = size_t(width) * height;
    if (!ids)
        ids.reset(new uint32_t[pixels]);
    if (!hiddenIds)
        hiddenIds.reset(new uint32_t[pixels]);
    std::vector<CRefPtr<GeomObjectBase>>().swap(objects);
    osnapVisible.clear();
    objectCount = 0;
    // GetBits copies only pixels that hold an id, so the arrays must start out as "no object".
    std::fill_n(ids.get(), pixels, c_NoHitTestId);
    std::fill_n(hiddenIds.get(), pixels, c_NoHitTestId);

    if (!database)
        return false;
    // Annotations come from the static and the dynamic cache, whereas the other objects are
    // counted from the database.
    const uint64_t annotations = GetStaticVisibleCache().annotations.size() + GetDynamicVisibleCache().annotations.size();
    const uint64_t n = database->GetCurves().size() + database->GetConstructionLines().size() +
                       database->GetBReps().size() + annotations;
    // Nothing can be drawn, so the renderer is not touched and the cleared arrays are the finished
    // map.
    if (n == 0 || pixels == 0)
    {
        viewRevision = view.Revision;
        databaseRevision = database->GetRevision();
        return true;
    }
    // Each object has one id to begin with; faces and curve segments add theirs. A BRep with 6
    // faces and 12 single-segment edges takes 1 + 6 + 12 * 2 = 31.
    uint64_t count = n;
    for (const GeomObjectBase* object : database->GetBReps())
    {
        const auto* brep = static_cast<const BRep*>(object);
        count += brep->GetFaces().size();
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            count += CurveIdCount(edge.Get());
    }
    for (const GeomObjectBase* curve : database->GetCurves())
        count += CurveIdCount(curve);
    // Ids run up to 0xFFFFFFFE; the clear colour means no object.
    if (count >= c_NoHitTestId)
        return false;
    objects.resize(size_t(count));
    objectCount = count;
    InitTextureReadbackFlags();

    // The cache owns the frame buffer, and this pointer is borrowed for the length of the build.
    frameBuffer = IsBGFXInitialized() ? OffScreenFrameBuffer(MapSize(*viewport)) : nullptr;
    if (!frameBuffer)
    {
        Invalidate();
        return false;
    }

    const FrameSettings& settings = GetFrameSettings();
    {
        // The setup object lives for this block only. The render view is copied after it is made,
        // so that the copy is the camera fitted for drawing.
        const ViewRenderSetup2 setup(viewport);
        const RenderBoundsInfo& bounds = setup.GetRenderInfo();
        HitTestFrame& frame = GetHitTestFrame();
        frame.map = this;
        frame.viewport = viewport;
        frame.viewId = viewId;
        frame.renderView = viewport->GetView();
        frame.idCounter = 0;
        frame.sortedAnnotations = &GetVisibleAnnotationsSortedByFont();
        frame.didNormalize = bounds.didNormalize;
        frame.normalizeXForm = bounds.normalizeTransform;
        // Points into the static frame, so it stays usable after this function's locals are gone.
        frame.normalizeXFormPointer = bounds.didNormalize ? &frame.normalizeXForm : nullptr;
        frame.maxEdgeCurveZBias = bounds.maxEdgeCurveZBias;
        // Selection always leaves locked objects out; snapping does so only when the settings do
        // not allow snapping to them.
        frame.excludeLocked = use == HitTestUse_Selection || !settings.snapToLockedObjects;
        frame.filterActive = use == HitTestUse_Selection && AnySelectionFilter();

        bgfx::setViewClear(viewId, bgfx::c_ClearColor | bgfx::c_ClearDepth, 0xFFFFFFFF, 1.0f, 0);
        bgfx::setViewFrameBuffer(viewId, frameBuffer->handle);
        bgfx::setViewRect(viewId, 0, 0, uint16_t(frameBuffer->width), uint16_t(frameBuffer->height));
        // Sequential mode keeps the order of submission. The id counters and the passes without a
        // depth test both depend on it.
        bgfx::setViewMode(viewId, bgfx::ViewMode::Sequential);
        bgfx::setViewTransform(viewId, frame.renderView.ViewMatrixF, frame.renderView.ProjectionMatrixF);
        // Makes the view get cleared even if no draw call ends up in it.
        bgfx::touch(viewId);

        SolidColorDisplayMeshRenderBatch::SetRenderState(true, false, false);
        bgfx::submitDrawCallback(viewId, GetDisplayMeshSolidColorProgram(), &DrawBRepsSurfacesCallback, false);
        // The surfaces alone first, so that the later passes' empty pixels keep the faces under them.
        if (EndFrame())
            GetBits(false);
        // The face ids are already in the array, so the colours can go. Later read-backs skip
        // cleared pixels and leave those faces in place.
        ClearColourOnly(viewId);
        // Snap points over the surfaces' depth, where hidden lines would not show them anyway.
        if (use == HitTestUse_Snapping && (!settings.showHiddenLines || settings.hiddenLinesSelectedOnly))
        {
            SolidColorPointRenderBatch::SetRenderState();
            bgfx::submitDrawCallback(viewId, GetSolidColorProgram(), &DrawOsnapPointsCallback, false);
            if (EndFrame())
                GetVisibleOsnapPoints();
        }

        // Construction lines ignore depth and write none, so anything drawn after them that passes
        // its own depth test paints over them.
        SubmitLines(&DrawConstructionLinesCallback, c_NoDepth);
        SubmitLines(&DrawUnselectedBRepsEdgesCallback, c_DepthLE);
        // Less-or-equal lets a selected edge replace an unselected one at the same depth, which is
        // why it is drawn second.
        SubmitLines(&DrawSelectedBRepsEdgesCallback, c_DepthLE);
        SubmitLines(&DrawUnselectedCurvesCallback, c_DepthLE);
        SubmitLines(&DrawUnselectedAnnotationsLinesCallback, c_DepthLT);
        // Annotation text is picked only for selection.
        if (use == HitTestUse_Selection)
            SubmitAnnotationTexts(false, c_DepthLT);
        // From here on the selected items ignore depth, so they can be picked through whatever
        // covers them. Of these, edges and curves come last and win over selected annotations.
        SubmitLines(&AnnotationPassCallback<&HitTestMap::DrawAnnotationsLines, true>, c_NoDepth);
        if (use == HitTestUse_Selection)
            SubmitAnnotationTexts(true, c_NoDepth);
        SubmitLines(&DrawBRepsSelectedEdgesCallback, c_NoDepth);
        SubmitLines(&DrawSelectedCurvesCallback, c_NoDepth);
        if (EndFrame())
            GetBits(false);

        if (settings.showHiddenLines)
        {
            // The colours of the visible pass must go, or GetBits would copy them into the hidden
            // array. The depth stays, as the "behind" test compares against it.
            ClearColourOnly(viewId);
            // A line at exactly the stored depth fails the greater-than test, so a visible line is
            // not entered as hidden by its own depth.
            SubmitLines(&DrawBRepsHiddenEdgesCallback, c_Behind);
            SubmitLines(&DrawHiddenCurvesCallback, c_Behind);
            if (EndFrame())
                GetBits(true);
        }
        // The frame is static and outlives the build, so pointers to this map, its viewport and
        // the annotation list must not remain in it.
        frame.map = nullptr;
        frame.viewport = nullptr;
        frame.sortedAnnotations = nullptr;
        bgfx::discard();
    }
    // Read after the setup object is gone, so that the revision is the one IsValid will compare
    // with.
    viewRevision = viewport->GetView().Revision;
    databaseRevision = database->GetRevision();
    // A later build of another size may prune this buffer from the cache, so the pointer is not
    // kept.
    frameBuffer = nullptr;
    return true;
}

// Runs what was submitted so far and starts a new renderer frame. Callers read pixels back only
// when this returns true; false means there is no colour target.
bool HitTestMap::EndFrame()
{
    if (!frameBuffer || !bgfx::isValid(frameBuffer->colorTexture))
        return false;
    bgfx::frame();
    return true;
}

// The result points into the shared staging memory, so it holds only until the next read or until
// ClearHitTestResources.
HitTestPixels ReadHitTestColourTarget(const FrameBuffer& frameBuffer)
{
    if (!bgfx::isValid(frameBuffer.colorTexture))
        return {};
    // Four bytes a pixel: 1920 by 1080 needs 8294400 bytes. The product is formed in size_t to
    // keep large targets from overflowing.
    const size_t bytes = size_t(frameBuffer.width) * frameBuffer.height * 4;
    if (s_StagingMemSize < bytes)
    {
        s_pStagingMem.reset(new uint8_t[bytes]);
        s_StagingMemSize = bytes;
    }
    auto* data = reinterpret_cast<const uint32_t*>(s_pStagingMem.get());
    if (!bgfx::readTexture(frameBuffer.colorTexture, s_pStagingMem.get(), 0))
        return {};
    const bgfx::Caps* caps = bgfx::getCaps();
    // Without renderer capabilities the rows are taken as bottom first, the default of
    // HitTestPixels.
    return {data, frameBuffer.width, frameBuffer.height, !caps || caps->originBottomLeft};
}

bool HitTestMap::GetBits(bool hidden)
{
    // Rows are copied using the map's width and height, so a target of another size would be read
    // out of step or out of bounds.
    if (!frameBuffer || frameBuffer->width != width || frameBuffer->height != height)
        return false;
    const HitTestPixels source = ReadHitTestColourTarget(*frameBuffer);
    if (!source.data)
        return false;
    uint32_t* target = hidden ? hiddenIds.get() : ids.get();
    // Row counts from the top whatever the renderer delivers, so the arrays always have the top
    // row first. Pixels without an id leave the earlier content, which is how lines are laid over
    // the faces read before.
    for (uint32_t i = 0; i < height; ++i)
    {
        const uint32_t* row = source.Row(i);
        uint32_t* out = target + size_t(i) * width;
        for (uint32_t j = 0; j < width; ++j)
            if (row[j] != c_NoHitTestId)
                out[j] = row[j];
    }
    return true;
}

// Collects the objects within the radius of a pixel, each once with its smallest squared distance.
// Hidden pixels are treated as 3 further across and 2 further down: with radius 5 the limit is 25,
// so a hidden line right under the cursor scores 9 + 4 = 13 and is found, while a visible one 3
// pixels away scores 9 and is nearer. At radius 3 or less hidden objects are never found.
void HitTestMap::FindObjects(int x, int y, unsigned radius, std::vector<HitTestObjectEntry>& out) const
{
    out.clear();
    if (!ids || !hiddenIds || width == 0 || height == 0)
        return;
    // Signed 64-bit, so that x - r can go below zero and be clamped instead of wrapping round.
    const int64_t r = radius;
    const int64_t x0 = std::max<int64_t>(x - r, 0), y0 = std::max<int64_t>(y - r, 0);
    const int64_t x1 = std::min<int64_t>(x + r, int64_t(width) - 1), y1 = std::min<int64_t>(y + r, int64_t(height) - 1);
    if (x0 >= width || y0 >= height || x0 > x1 || y0 > y1 || x1 < 0 || y1 < 0)
        return;
    const int64_t limit = r * r;
    struct Record
    {
        int64_t distance;
        bool hidden;
    };
    std::map<GeomObjectBase*, Record> found;
    for (int64_t yy = y0; yy <= y1; ++yy)
        for (const bool hidden : {true, false})
        {
            const uint32_t* row = (hidden ? hiddenIds.get() : ids.get()) + size_t(yy) * width;
            const int64_t px = hidden ? c_HiddenPenaltyX : 0, py = hidden ? c_HiddenPenaltyY : 0;
            for (int64_t xx = x0; xx <= x1; ++xx)
            {
                if (row[xx] == c_NoHitTestId)
                    continue;
                const uint32_t id = ReadId(row[xx]);
                const int64_t dx = std::abs(xx - x) + px, dy = std::abs(yy - y) + py;
                const int64_t d = dx * dx + dy * dy;
                // The square around the cursor is cut to a circle here; ids outside the table are
                // dropped before they are used as an index.
                if (d > limit || id >= objectCount)
                    continue;
                GeomObjectBase* object = objects[id].Get();
                if (!object)
                    continue;
                const auto [it, inserted] = found.try_emplace(object, Record{d, hidden});
                // Ties are let in so that a visible pixel as near as a hidden one clears the
                // hidden flag. Nothing sets the flag again, even if a hidden pixel turns out
                // nearer later.
                if (!inserted && d <= it->second.distance)
                {
                    it->second.distance = d;
                    if (!hidden)
                        it->second.hidden = false;
                }
            }
        }
    // Objects may have been removed from the database since the map was built, so their state is
    // checked now.
    for (const auto& [object, record] : found)
        if (object->GetObjectDatabaseState() != ObjectDatabaseState_Removed)
            out.push_back({object, double(record.distance), record.hidden});
    // The map above is ordered by address, which means nothing to the caller, hence the sort.
    std::sort(out.begin(), out.end(), HitTestObjectEntrySorter());
}

// Reads the visible array only; objects found solely behind others are not reported.
void HitTestMap::EnumerateVisibleObjects(std::set<GeomObjectBase*>& set) const
{
    if (!ids)
        return;
    const size_t pixels = size_t(width) * height;
    uint32_t last = c_NoHitTestId;
    for (size_t i = 0; i < pixels; ++i)
    {
        // Neighbouring pixels mostly repeat an id, so a run costs one lookup; the set takes care
        // of ids that come back later.
        if (ids[i] == c_NoHitTestId || ids[i] == last)
            continue;
        last = ids[i];
        const uint32_t id = ReadId(ids[i]);
        if (id < objectCount && objects[id])
            set.insert(objects[id].Get());
    }
}

// Drops the frame buffers and staging memory shared by all maps. The next build makes them again,
// and sizes that failed before get another try.
void ClearHitTestResources()
{
    s_OffScreenCache.clear();
    s_pStagingMem.reset();
    s_StagingMemSize = 0;
}
