// The frame's picture passes: edit points (faint behind surfaces, then in front), point objects, the
// coincident edit-point warnings, the object-snap markers around the cursor, the points already picked, the
// sprites and the active point.  Each queues one draw callback that binds its picture and fills textured
// batches; a picture that cannot be loaded leaves its group out.

#include "database/DisplayExtras.h"
#include "database/GeometryDatabase.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"
#include "render/FramePassLinks.h"
#include "render/FrameSettings.h"
#include "render/FrameState.h"
#include "render/HitTestMap.h"
#include "render/ObjectSnapSwitches.h"
#include "render/PointDrawing.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "render/Textures.h"
#include "render/ViewportHitTestMaps.h"
#include "runtime/StringUtils.h"
#include "views/QuadPoints.h"
#include "views/Viewport.h"

#include <QImage>

#include <vector>

namespace
{
using P2 = BasePoint2D<double>;
using P3 = BasePoint3D<double>;

// None of the three states writes depth, so the pictures never hide one another: where two
// overlap, the later one blends over the earlier one.
constexpr uint64_t c_Overlay = bgfx::state::WriteRgb | bgfx::state::BlendAlpha;
constexpr uint64_t c_DepthTested = c_Overlay | bgfx::state::DepthTestLequal;
// The opposite of the less-or-equal test. A pixel of a point drawn at its own depth passes here
// only where the depth buffer holds something nearer, and passes the other test everywhere else,
// so the two passes split a point between them without blending any pixel twice.
constexpr uint64_t c_Hidden = c_Overlay | bgfx::state::DepthTestGreater;
// Colours are added to the picture's own, so black at full alpha shows a picture unchanged.
constexpr uint32_t c_OpaqueBlack = 0xFF000000;
constexpr uint8_t c_EditSelected = EditPoint::Selected, c_EditTransition = EditPoint::SelectionTransition;

FrameState& Frame()
{
    return GetFrameState();
}

// The callbacks below do not set a render state of their own. A group that needs another depth
// test must therefore be queued as a separate callback, as the hidden points are.
void Queue(bgfx::DrawCallback callback, uint64_t state)
{
    TextureVertexRenderBatch::SetRenderState(state);
    bgfx::submitDrawCallback(Frame().viewId, GetTextureBitBltProgram(), callback, false);
}

// The selected pass's three groups and the picture of each; the unselected pass has one group.
struct PointGroup
{
    const wchar_t* picture;
    bool selected, transition;
};
// The two flags pick at most one group for a point: selected alone takes the first, transition
// alone the second, both together the third. A point with neither flag matches no group and is
// left to the unselected pass.
constexpr PointGroup c_SelectedGroups[] = {{L"Point_selected.png", true, false},
                                           {L"Point_transitiontoselected.png", false, true},
                                           {L"Point_transitionfromselected.png", true, true}};

// --- Edit points and point objects -------------------------------------------------------------------------

void DrawEditPoints(bool selectedPass, bool hiddenPass)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    const PointGroup unselected{L"Point.png", false, false};
    const PointGroup* groups = selectedPass ? c_SelectedGroups : &unselected;
    const size_t groupCount = selectedPass ? 3 : 1;
    std::vector<P3> warnings;
    // The objects are walked once per group, because each group binds its own picture and fills
    // its own batch.
    for (size_t g = 0; g < groupCount; ++g)
    {
        TextureInfo info;
        // A picture that fails to bind must not end the loop: the first group's walk also collects
        // the coincident points, which have a picture of their own.
        const bool bound = BindPicture(groups[g].picture, info);
        TextureVertexRenderBatch batch;
        for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        {
            if (!object->IsShowingPoints() || object->IsHidden())
                continue;
            const bool wireframe = object->GetDisplayMode() == DisplayMode_Wireframe;
            const Curve* curve = CastToCurve(object.Get());
            const uint32_t baseAlpha = wireframe ? 96 : 255;
            // Used behind surfaces only: a curve shows at 96 in wireframe and 112 otherwise, while
            // other objects drop to 32.
            const uint32_t hiddenAlpha = curve ? (wireframe ? 96 : 112) : 32;
            if (bound)
                for (const EditPoint& edit : object->GetEditPoints())
                {
                    const bool selected = edit.flags & c_EditSelected, transition = edit.flags & c_EditTransition;
                    if (!selectedPass)
                    {
                        // Selected points are left out of the hidden pass as well. The selected
                        // pass draws them at the near plane, where surfaces cannot cover them.
                        if (selected)
                            continue;
                        // A point in transition keeps its full strength behind surfaces. For a
                        // shaded curve in the hidden pass a plain point gets 112, so its colour
                        // starts with 0x70, while one in transition gets 255 and starts with 0xFF.
                        const uint32_t alpha = hiddenPass && !transition ? hiddenAlpha : baseAlpha;
                        // Drawn at its own depth, since the split between the hidden and the front
                        // pass rests on the depth test. A point in transition that is not yet
                        // selected is drawn here and again by the second selected group.
                        RenderZBufferedPoint(edit.point, SwapRedBlue(object->GetWireColor() & 0xFFFFFF) | alpha << 24,
                                             info, batch);
                    }
                    else if (selected == groups[g].selected && transition == groups[g].transition)
                    {
                        // No wire colour is added here: the group's picture alone carries the
                        // colour, and only the alpha follows the display mode.
                        RenderPoint(edit.point, baseAlpha << 24, info, batch);
                    }
                }
            // Limited to the first group so that three groups do not collect the same points three
            // times. Both front calls, unselected and selected, reach this, so the warnings are
            // drawn again over the selected pictures.
            if (g == 0 && curve && !hiddenPass)
                FindCoincidentEditPoints(curve->GetEditPoints(), curve->IsClosed(), warnings);
        }
    }
    // A separate picture and batch, begun only after all groups are done, so that the warnings lie
    // over the edit points of this call.
    TextureInfo info;
    if (warnings.empty() || !BindPicture(L"Point_warning.png", info))
        return;
    TextureVertexRenderBatch batch;
    for (const P3& point : warnings)
        RenderPoint(point, c_OpaqueBlack, info, batch);
}

// Works like the edit points, with three differences: there is no hidden pass, the points are
// always drawn at the near plane, and wireframe uses alpha 64 instead of 96. Nothing else is
// collected here, so a picture that fails to bind can skip its group at once.
void DrawPointObjects(bool selectedPass)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database || database->GetPointObjects().empty())
        return;
    const PointGroup unselected{L"Point.png", false, false};
    const PointGroup* groups = selectedPass ? c_SelectedGroups : &unselected;
    const size_t groupCount = selectedPass ? 3 : 1;
    for (size_t g = 0; g < groupCount; ++g)
    {
        TextureInfo info;
        if (!BindPicture(groups[g].picture, info))
            continue;
        TextureVertexRenderBatch batch;
        for (GeomObjectBase* object : database->GetPointObjects())
        {
            const PointObject* point = CastToPointObject(object);
            // Labelled points are drawn by the label pass.
            if (!point || point->IsHidden() || !point->GetLabel().empty())
                continue;
            const bool selected = point->IsSelected();
            const bool transition = point->HasFlag(ObjectFlags::SelectionTransition);
            const uint32_t alpha = point->GetDisplayMode() == DisplayMode_Wireframe ? 64 : 255;
            if (!selectedPass)
            {
                if (!selected)
                    RenderPoint(point->GetPoint(), SwapRedBlue(point->GetWireColor() & 0xFFFFFF) | alpha << 24, info,
                                batch);
            }
            else if (selected == groups[g].selected && transition == groups[g].transition)
            {
                RenderPoint(point->GetPoint(), alpha << 24, info, batch);
            }
        }
    }
}

void DrawHiddenPointsCallback()
{
    DrawEditPoints(false, true);
}

// A draw callback takes no arguments, so the flag is handed over through this variable: DrawPoints
// writes it when queuing and DrawPointsCallback reads it when it runs.
bool s_AnyPointsOn = false;

void DrawPointsCallback()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    const bool anyPointObjects = database && !database->GetPointObjects().empty();
    // The order decides what ends up on top: everything unselected goes first, edit points and
    // then point objects, and the selected pictures follow so that they cover their unselected
    // neighbours.
    if (s_AnyPointsOn)
        DrawEditPoints(false, false);
    if (anyPointObjects)
        DrawPointObjects(false);
    if (s_AnyPointsOn)
        DrawEditPoints(true, false);
    if (anyPointObjects)
        DrawPointObjects(true);
}

void DrawPoints(bool anyPointsOn)
{
    s_AnyPointsOn = anyPointsOn;
    // Queued before the front pass, so the faint pictures are submitted first and the visible ones
    // follow.
    if (anyPointsOn)
        Queue(&DrawHiddenPointsCallback, c_Hidden);
    // Queued even with all edit points off, because point objects do not depend on that switch.
    // The callback finds out for itself whether there are any.
    Queue(&DrawPointsCallback, c_DepthTested);
}

// --- Object-snap markers ---------------------------------------------------------------------------------

struct MarkerDraw
{
    P2 cursor;
    double radius;
    uint32_t alpha;
    // This and the members below are references: a MarkerDraw is valid only inside the callback
    // that owns the picture, the batch and the switches.
    const TextureInfo& info;
    RenderBatch& batch;
    const ObjectSnapSwitches& switches;
    const Viewport& viewport;
};

// One list of masked candidates: drawn when wanted, the mask position moved past it either way.
template <typename Record>
void MarkList(const MarkerDraw& d, bool wanted, const std::vector<Record>& records, const std::vector<uint8_t>* mask,
              size_t& position)
{
    // A list must lie wholly inside the mask. With a mask of 10 bytes, position 8 and 3 records, 8
    // + 3 = 11 does not fit: nothing is drawn, rather than bytes past the end being read, and the
    // position still moves to 11.
    const bool fits = mask && position + records.size() <= mask->size();
    if (wanted && (!mask || fits))
        RenderOsnapPointsWithinScreenRadius(d.cursor, d.radius, records.data(), records.size(), d.alpha, d.info,
                                            d.batch, fits ? mask->data() + position : nullptr);
    // Lists whose snap kind is switched off still use up their bytes; otherwise every later list
    // would read the mask of another one.
    if (mask)
        position += records.size();
}

bool OffersMarkers(const GeomObjectBase& object, const ObjectSnapSwitches& switches)
{
    return !object.HasFlag(ObjectFlags::Hidden | ObjectFlags::NotHitTestable) &&
           (!object.IsLocked() || switches.snapToLockedObjects);
}

void RenderCurveOsnapPoints(const MarkerDraw& d, const Curve& curve, const std::vector<uint8_t>* mask,
                            size_t& position)
{
    // Returns before the position moves, so an object that offers no markers takes no bytes of the
    // mask. The lists, their order and these skips must agree with the map's layout.
    if (!OffersMarkers(curve, d.switches))
        return;
    MarkList(d, d.switches.end, curve.GetEndSnaps(), mask, position);
    MarkList(d, d.switches.mid, curve.GetMidSnaps(), mask, position);
    MarkList(d, d.switches.cen, curve.GetCenterSnaps(), mask, position);
    for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
    {
        const CurveSegment* segment = curve.GetSegment(i);
        if (segment->HasFlag(ObjectFlags::NotHitTestable))
            continue;
        // MarkList reads the member called point of each record, so the bare quadrant points are
        // wrapped to fit it.
        struct Quadrant
        {
            P3 point;
        };
        P3 points[4];
        // The viewport is passed in, so the quadrant points are worked out for the view being
        // drawn and are not stored with the curve.
        const int count = CalculateQuadPoints(segment, &d.viewport, points);
        std::vector<Quadrant> quadrants;
        for (int k = 0; k < count; ++k)
            quadrants.push_back({points[k]});
        MarkList(d, d.switches.quad, quadrants, mask, position);
    }
}

void MarkMaskedCandidates(const MarkerDraw& d)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    const FrameSettings& settings = GetFrameSettings();
    Viewport& viewport = const_cast<Viewport&>(d.viewport);
    const HitTestMap& map = GetViewportHitTestMap(viewport);
    const std::vector<uint8_t>* mask = nullptr;
    // The mask is wanted only if something must be held back: when hidden lines are not shown at
    // all, or are shown just for selected objects. With hidden lines shown for everything, or
    // without a valid map, the mask stays null and all candidates may be marked.
    if (map.IsValid(&viewport, HitTestUse_Snapping) && !map.GetOsnapVisible().empty() &&
        (!settings.showHiddenLines || settings.hiddenLinesSelectedOnly))
        mask = &map.GetOsnapVisible();
    // Unmasked objects read a mask of ones so that the position stays in step with the map's layout.
    const std::vector<uint8_t> ones(mask ? mask->size() : 0, 1);
    const std::vector<uint8_t>* unmasked = mask ? &ones : nullptr;
    // True when hidden lines are off, so every candidate goes through the mask. Otherwise a mask
    // exists only in the selected-only mode, where curves are unmasked and each BRep is decided on
    // its own.
    const bool maskAll = !settings.showHiddenLines;
    size_t position = 0;
    for (const GeomObjectBase* curve : database->GetCurves())
        RenderCurveOsnapPoints(d, *static_cast<const Curve*>(curve), maskAll ? mask : unmasked, position);
    for (GeomObjectBase* object : database->GetBReps())
    {
        const auto* brep = static_cast<const BRep*>(object);
        if (!OffersMarkers(*brep, d.switches))
            continue;
        // One selected edge is enough to treat the whole BRep as selected: all its edges and faces
        // then read the mask of ones.
        bool edgeSelected = false;
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            edgeSelected = edgeSelected || edge->IsSelected();
        const std::vector<uint8_t>* brepMask = maskAll || (!brep->IsSelected() && !edgeSelected) ? mask : unmasked;
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            RenderCurveOsnapPoints(d, *edge, brepMask, position);
        // Faces come after all edges of their BRep, and their points follow the centre switch.
        for (const CRefPtr<Face>& face : brep->GetFaces())
            if (OffersMarkers(*face, d.switches))
                MarkList(d, d.switches.cen, face->GetOsnapPoints(), brepMask, position);
    }
    // The map lays out no annotation points: they are not masked.
    const auto annotationEnds = GetFramePassLinks().getAnnotationEndPoints;
    // Annotations supply end points only, so there is nothing to gather with the end switch off or
    // no provider linked.
    if (!d.switches.end || !annotationEnds)
        return;
    std::vector<P3> ends;
    for (const VisibleObjectCache* cache : {&GetStaticVisibleCache(), &GetDynamicVisibleCache()})
        for (const GeomObjectBase* annotation : cache->annotations)
            if (OffersMarkers(*annotation, d.switches))
                annotationEnds(annotation, ends);
    RenderPointsWithinScreenRadius(d.cursor, d.radius, ends.data(), ends.size(), d.alpha, d.info, d.batch);
}

void MarkConstructionLines(const MarkerDraw& d)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    std::vector<P3> points;
    for (GeomObjectBase* object : database->GetConstructionLines())
    {
        const ConstructionLine* line = CastToConstructionLine(object);
        if (!line || !OffersMarkers(*line, d.switches))
            continue;
        const P3 s = line->GetLine().start, e = line->GetLine().end;
        // Besides its two ends the line offers the points one length beyond each: a line from 0 to
        // 10 gives 0, 10, -10 and 20.
        if (d.switches.end)
            points.insert(points.end(), {s, e, s - (e - s), e + (e - s)});
        if (d.switches.mid)
            points.push_back((s + e) * 0.5);
        const double n = line->GetDivisionSnap();
        P3 closest;
        double t = 0;
        // The lower limit on n keeps 1 / n and k / n finite. The call also gives t, the place
        // nearest the cursor's ray as a fraction of the line, with 0 at the start and 1 at the
        // end.
        if (line->HasDivisionSnap() && n >= 1e-12 &&
            d.viewport.CalculateScreenRayLineClosestPoint(d.cursor.x, d.cursor.y, line->GetLine(), closest, &t))
        {
            t = SnapValue(t, 1 / n);
            // Eleven division points around the snapped place, not confined to the line's ends.
            // With n = 4 and t = 0.25 they run from -1 to 1.5 in steps of 0.25. As n is a double,
            // k / n is not an integer division.
            for (int k = -5; k <= 5; ++k)
                points.push_back(s + (e - s) * (t + k / n));
        }
    }
    RenderPointsWithinScreenRadius(d.cursor, d.radius, points.data(), points.size(), d.alpha, d.info, d.batch);
}

void DrawOsnapMarkersCallback()
{
    Viewport* viewport = Frame().renderViewport;
    QPoint mouse;
    // Markers belong to the cursor: without a viewport, or with the cursor outside it, none are
    // drawn.
    if (!viewport || !viewport->GetCursorInside(mouse))
        return;
    const ObjectSnapSwitches switches = GetObjectSnapSwitches();
    TextureInfo info;
    if (!BindPicture(L"OsnapMarker.png", info))
        return;
    TextureVertexRenderBatch batch;
    const MarkerDraw d{P2{double(mouse.x()), double(mouse.y())}, double(switches.markerDisplayRadius),
                       uint32_t(switches.markerOpacity), info, batch, switches, *viewport};
    if (switches.origin)
    {
        // Copied to a local because the drawing function takes the address of an array, here of
        // one point.
        const P3 origin = viewport->GetCPlane().origin;
        RenderPointsWithinScreenRadius(d.cursor, d.radius, &origin, 1, d.alpha, info, batch);
    }
    MarkMaskedCandidates(d);
    // The link is optional, like the grips link below: when it is not set, its group is left out
    // and the other markers are still drawn.
    if (const auto cached = GetFramePassLinks().getPickerSnapMarkerCandidates)
    {
        std::vector<P3> points;
        cached(*viewport, points);
        RenderPointsWithinScreenRadius(d.cursor, d.radius, points.data(), points.size(), d.alpha, info, batch);
    }
    MarkConstructionLines(d);
    if (const auto grips = GetFramePassLinks().getGripsSnapPoints)
    {
        std::vector<P3> points;
        grips(points);
        RenderPointsWithinScreenRadius(d.cursor, d.radius, points.data(), points.size(), d.alpha, info, batch);
    }
}

void DrawOsnapMarkers()
{
    Queue(&DrawOsnapMarkersCallback, c_Overlay);
}

// --- Picked points, sprites, the active point --------------------------------------------------------------

// The active picker's state with the picture bound; false when there is neither.
bool BindPickerPicture(const wchar_t* picture, FramePickerState& picker, TextureInfo& info)
{
    const auto getPicker = GetFramePassLinks().getActivePicker;
    // The order matters: the picture is bound only after a picker is linked and active, and picker
    // is filled before any caller reads it.
    return getPicker && getPicker(picker) && BindPicture(picture, info);
}

void DrawPickedPointsCallback()
{
    FramePickerState picker;
    TextureInfo info;
    if (!BindPickerPicture(L"Point.png", picker, info))
        return;
    TextureVertexRenderBatch batch;
    const bool single = picker.objectSnaps.size() == 1 &&
                        (picker.objectSnaps.front().kind == 17 || picker.objectSnaps.front().kind == 18);
    // With exactly one object snap, of kind 17 or 18, its companion point stands in for the picked
    // points. While a construction line is being drawn the picked points are shown regardless.
    if (single && !picker.drawingConstructionLine)
        RenderPoint(picker.objectSnaps.front().companion, c_OpaqueBlack, info, batch);
    else
        for (const P3& point : picker.pickedPoints)
            RenderPoint(point, c_OpaqueBlack, info, batch);
    if (picker.drawingConstructionLine && picker.hasLineUnderConstruction)
        RenderPoint(picker.lineUnderConstruction.start, c_OpaqueBlack, info, batch);
    if (picker.movingConstructionLine && picker.hasActiveConstructionLine)
    {
        // Reorienting shows both ends of the active line. A plain move shows its end and, if there
        // is one, the base point the move started from.
        if (picker.reorientingConstructionLine)
            RenderPoint(picker.activeConstructionLine.start, c_OpaqueBlack, info, batch);
        RenderPoint(picker.activeConstructionLine.end, c_OpaqueBlack, info, batch);
        if (!picker.reorientingConstructionLine && picker.hasBasePoint)
            RenderPoint(picker.basePoint, c_OpaqueBlack, info, batch);
    }
}

void DrawSpritesCallback()
{
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    if (!context)
        return;
    for (const std::shared_ptr<Sprite>& sprite : GetSprites())
    {
        P2 screen;
        // A sprite without a screen position in this view is skipped on its own; the rest are
        // still drawn.
        if (!sprite->GetScreenCoordinates(Frame().renderView, Frame().normalizeXFormPointer, screen))
            continue;
        const QImage* image = GetCachedImage(sprite->GetImageName());
        TextureInfo info;
        bgfx::TextureHandle handle;
        if (!image || image->isNull() || !GetTexture(*image, false, sprite->GetTextureKey(), info, handle))
            continue;
        context->setTexture(0, handle, bgfx::c_SamplerFromTexture);
        // One batch per sprite, as each sprite has its own texture bound just above.
        TextureVertexRenderBatch batch;
        // The position is already in screen coordinates, so the depth is given outright: the front
        // of the depth range.
        RenderPoint(screen, c_OpaqueBlack, info, batch, g_ZBufferFront);
    }
}

void DrawActivePointCallback()
{
    FramePickerState picker;
    TextureInfo info;
    if (!BindPickerPicture(L"ActivePoint.png", picker, info))
        return;
    TextureVertexRenderBatch batch;
    // While a construction line is being drawn its moving end is the active point, and its start
    // is drawn with the picked points. Otherwise the picker's current point is used.
    const P3 point = picker.drawingConstructionLine && picker.hasLineUnderConstruction
                         ? picker.lineUnderConstruction.end
                         : picker.currentPoint;
    RenderPoint(point, c_OpaqueBlack, info, batch);
}

// The initialiser runs with the program's static initialisation and is what connects these passes
// to the frame; the constant itself carries no information.
const bool s_Installed = []
{
    FramePassLinks& links = GetFramePassLinks();
    links.drawPoints = &DrawPoints;
    links.drawOsnapMarkers = &DrawOsnapMarkers;
    links.drawPickedPoints = [] { Queue(&DrawPickedPointsCallback, c_Overlay); };
    links.drawSprites = [] { Queue(&DrawSpritesCallback, c_Overlay); };
    links.drawActivePoint = [] { Queue(&DrawActivePointCallback, c_Overlay); };
    return true;
}();
} // namespace
