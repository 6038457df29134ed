// The bodies of the hit-test map's passes: each draws one kind of pickable geometry with the object's id as
// colour and records the object under its id.  Ids are handed out in one fixed order (faces, construction
// lines, edges, curves), so that every pass drawing the same object gives it the same id.

#include "render/HitTestMap.h"

#include "database/BRepDisplayMeshes.h"
#include "database/GeometryDatabase.h"
#include "database/SelectionFilters.h"
#include "objects/BRep.h"
#include "objects/BRepEdgeFaceQueries.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "render/AliasedLineDrawing.h"
#include "render/DisplayMeshDrawing.h"
#include "render/FrameState.h"
#include "render/HitTestFrame.h"
#include "render/RenderBatchKinds.h"

namespace
{
// The linearisation tolerance of curves in the map, in pixels.
constexpr double c_CurveTolerance = 2.0;
// Either flag keeps an object from being drawn and recorded, yet the passes still use up its id.
constexpr uint16_t c_Unpickable = ObjectFlags::Hidden | ObjectFlags::NotHitTestable;
constexpr uint16_t c_MarkedBits = ObjectFlags::Selected | ObjectFlags::EdgeHighlight;

HitTestFrame& Frame()
{
    return GetHitTestFrame();
}

bool Unpickable(const GeomObjectBase* object)
{
    return object->HasFlag(c_Unpickable);
}

// Locked objects drop out only while the frame asks for it. Lines and curves are then skipped
// altogether, while faces are still drawn, without their id.
bool ExcludedLocked(const GeomObjectBase* object)
{
    return Frame().excludeLocked && object->IsLocked();
}

bool Marked(const GeomObjectBase* object)
{
    return object->HasFlag(c_MarkedBits);
}
} // namespace

void HitTestMap::DrawBRepsSurfaces()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    SolidColorDisplayMeshRenderBatch batch;
    HitTestFrame& frame = Frame();
    for (GeomObjectBase* object : database->GetBReps())
    {
        const auto* brep = static_cast<const BRep*>(object);
        for (const CRefPtr<Face>& face : brep->GetFaces())
        {
            // Taken before any test, so a face that is not drawn uses up an id too and the
            // numbering does not depend on visibility: from 0, with the second of three faces
            // hidden, the third still gets 2.
            const uint32_t id = frame.idCounter++;
            if (Unpickable(brep) || Unpickable(face.Get()) || brep->GetDisplayMode() != DisplayMode_Normal)
                continue;
            StoreObject(id, face.Get());
            // A locked face that may not be picked still hides what lies behind it.
            const uint32_t colour = ExcludedLocked(brep) || ExcludedLocked(face.Get()) ? c_NoHitTestId : id;
            // The mesh call gets the colour with red and blue exchanged, whereas the line calls of
            // the other passes get the plain id. c_NoHitTestId has all bits set, so the exchange
            // leaves it as it is.
            if (const DisplayMeshList* meshes = GetFaceDisplayMeshes(face.Get()))
                for (const DisplayMesh& mesh : *meshes)
                    DrawDisplayMesh(mesh, frame.renderView, SwapRedBlue(colour), frame.normalizeXFormPointer, batch,
                                    nullptr);
        }
    }
}

void HitTestMap::DrawConstructionLines()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database || database->GetConstructionLines().empty())
        return;
    AliasedLineRenderBatch batch;
    HitTestFrame& frame = Frame();
    for (GeomObjectBase* object : database->GetConstructionLines())
    {
        const uint32_t id = frame.idCounter++;
        if (Unpickable(object) || ExcludedLocked(object))
            continue;
        StoreObject(id, object);
        DrawInfiniteAliasedLine(static_cast<const ConstructionLine*>(object)->GetLine(), id, frame.renderView, batch,
                                frame.normalizeXFormPointer);
    }
}

// Walks every edge of every B-rep whatever the pass and target: these decide only the skip flag
// handed to DrawCurve, so counter advances by the same amount each time and a later pass over the
// same edges can repeat the ids from the same start.
void HitTestMap::DrawBRepsEdges(uint32_t& counter, bool selectedPass, BRepTarget_Type target)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    AliasedLineRenderBatch batch;
    HitTestFrame& frame = Frame();
    const bool selection = use == HitTestUse_Selection;
    for (GeomObjectBase* object : database->GetBReps())
    {
        const auto* brep = static_cast<const BRep*>(object);
        const bool selected = brep->IsSelected();
        double bias = brep->CalculateZBias(frame.normalizeXFormPointer);
        // Only the pass over selected B-reps raises the bias, by a fifth (10 becomes 12), and not
        // for one under SelectionLock.
        if (target == BRepTarget_Selected && selected && !brep->HasFlag(ObjectFlags::SelectionLock))
            bias *= 1.2;
        frame.renderView.CalculatePixelClipSpaceMatrix(bias);
        // Stays false for a B-rep selected as a whole, so the tests below must check both flags.
        const bool edgeSelected =
            !selected && (target == BRepTarget_SelectedOrEdgeSelected || selection) && brep->HasEdgeSelection();
        // For selection the edges of a B-rep with nothing of it selected keep no pixels: a click there finds
        // the face, and so the B-rep.
        const bool baseSkip = selection && !selected && !edgeSelected;
        const bool drawsNothing = (target == BRepTarget_Selected && !selected) ||
                                  (target == BRepTarget_Unselected && selected) ||
                                  (target == BRepTarget_SelectedOrEdgeSelected && !selected && !edgeSelected);
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
        {
            // The rules apply in order and later ones win. An active filter that the edge passes,
            // with no face of the B-rep selected, or a wireframe edge lifts the base skip; the
            // pass, target and filter tests can then only set it again. For example, an unselected
            // B-rep's edge in a selection map starts skipped, is let in by a matching filter, and
            // is still dropped when the target is BRepTarget_Selected.
            bool skip = baseSkip;
            const bool passes = !frame.filterActive || PassesSelectionFilter(edge.Get());
            if (frame.filterActive && !brep->HasFaceSelection() && passes)
                skip = false;
            if (IsWireframeEdge(edge.Get()))
                skip = false;
            // Goes by the edge's own flags, not the B-rep's, so an edge is drawn for just one of
            // the two values of selectedPass.
            if (Marked(edge.Get()) != selectedPass)
                skip = true;
            if (drawsNothing)
                skip = true;
            else if (!skip && !passes)
                skip = true;
            DrawCurve(counter, edge.Get(), skip, batch);
        }
    }
    // The view is shared by the frame's passes, so the last B-rep's bias must not carry over into
    // the next one.
    frame.renderView.CalculatePixelClipSpaceMatrix(0);
}

void HitTestMap::DrawCurves(uint32_t& counter, bool selectedPass)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    AliasedLineRenderBatch batch;
    HitTestFrame& frame = Frame();
    // Free curves share one bias for the frame, unlike edges, whose bias is worked out for each
    // B-rep.
    frame.renderView.CalculatePixelClipSpaceMatrix(frame.maxEdgeCurveZBias);
    for (GeomObjectBase* object : database->GetCurves())
    {
        // A curve left out still goes through DrawCurve, which has to count its ids.
        const bool skip = (frame.filterActive && !PassesSelectionFilter(object)) || Marked(object) != selectedPass;
        DrawCurve(counter, static_cast<Curve*>(object), skip, batch);
    }
    frame.renderView.CalculatePixelClipSpaceMatrix(0);
}

// Uses up one id more than the curve has segments, drawn or not. With counter at 10 and three
// segments, the curve takes 10, the segments 11 to 13, and the next curve starts at 14. What a
// pixel leads back to is thus the segment, not the curve.
void HitTestMap::DrawCurve(uint32_t& counter, Curve* curve, bool skip, RenderBatch& batch)
{
    HitTestFrame& frame = Frame();
    // The curve's own id, never drawn: each segment owns the id after it.
    ++counter;
    const GeomObjectBase* brep = curve->GetParentBRep();
    // An edge also depends on its B-rep: hiding or locking that takes its edges out too. A curve
    // without a parent answers for itself alone.
    const bool drawable = !skip && !Unpickable(curve) && !ExcludedLocked(curve) &&
                          (!brep || (!Unpickable(brep) && !ExcludedLocked(brep)));
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
    {
        const uint32_t id = counter++;
        CurveSegment* segment = curve->GetSegment(i);
        if (!drawable || Unpickable(segment) || ExcludedLocked(segment))
            continue;
        StoreObject(id, segment);
        DrawAliasedCurveSegment(*segment, frame.polylinePoints, frame.polylineStarts, c_CurveTolerance, id,
                                frame.renderView, frame.renderView.LineData, batch, frame.normalizeXFormPointer);
    }
}
