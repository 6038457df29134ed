/*
 * Wraps a kernel B-rep in editable objects: a Curve for its B-spline edges, a Face for each kernel
 * face, and the styles, flags and bounds that go with them. Create fixes the order of work: the
 * kernel geometry is normalized, the B-rep's stored state is read, then edge curves, faces, styles
 * and meshes follow, because faces look up the curves and styles spread across both. Names, styles
 * and flags travel on the kernel elements as attributes, which PrepareGeometryFactoryInput writes
 * and Create and its helpers read back. A copy moved in place instead takes its state from the
 * source object, element by element by index. The objects share ownership of the kernel B-rep
 * through m_sharedBrep and find each other by kernel edge, kernel face and index.
 */
#include "objects/BRep.h"

#include "objects/BRepFaceNormalization.h"
#include "objects/BRepOrientation.h"
#include "objects/Curve.h"
#include "objects/CurveMotion.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"

#include "kernel/BrepCleanup.h"
#include "kernel/KernelAttributes.h"
#include "kernel/FaceOrientation.h"
#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/IwTrimmingTools.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace
{
// A dynamic_cast of a null pointer gives null, so this test and the two below answer false for a
// null object as well as for one of another type.
bool IsSolidBRepObject(const GeomObjectBase* object)
{
    const auto* brep = dynamic_cast<const BRep*>(object);
    return brep && brep->IsSolid();
}

// An edge curve of a B-rep whose kernel edge bounds only one side of one face.
bool IsLaminaEdgeCurveObject(const GeomObjectBase* object)
{
    const auto* curve = dynamic_cast<const Curve*>(object);
    return curve && curve->GetParentBRep() && curve->GetKernelEdge() && curve->GetKernelEdge()->IsLamina();
}

// An edge curve of a B-rep whose kernel edge one face uses on both of its sides (a closed face's seam).
bool IsSeamEdgeCurveObject(const GeomObjectBase* object)
{
    const auto* curve = dynamic_cast<const Curve*>(object);
    const IwEdge* edge = curve && curve->GetParentBRep() ? curve->GetKernelEdge() : nullptr;
    // A lamina edge has a single face as well, so it has to be ruled out before the face count can
    // tell a seam.
    if (!edge || edge->IsDegenerate() || edge->IsLamina())
        return false;
    IwTArray<IwFace*> faces;
    edge->GetFaces(faces);
    return faces.GetSize() == 1;
}

// Whether the two kernel B-reps have as many faces and as many edges.
bool HaveSameElements(IwBrep& a, IwBrep& b)
{
    // Only the counts are compared. That is enough to keep the index pairing in CreateFaces within
    // bounds, since a BRep holds one Face per kernel face; that element i matches element i rests
    // on the copy keeping its source's order.
    IwTArray<IwFace*> facesA, facesB;
    a.GetFaces(facesA);
    b.GetFaces(facesB);
    IwTArray<IwEdge*> edgesA, edgesB;
    a.GetEdges(edgesA);
    b.GetEdges(edgesB);
    return facesA.GetSize() == facesB.GetSize() && edgesA.GetSize() == edgesB.GetSize();
}

// What a face or edge curve takes over from the element it is a copy of: what its stored state would give it,
// read straight from the element.
void TakeOverElementState(const GeomObjectBase& from, GeomObjectBase& to)
{
    to.SetName(from.GetName());
    to.SetStyleIndex(from.GetRawStyleIndex(), false);
    to.SetFlagBits(ObjectFlags::Hidden, from.IsHidden());
    to.SetFlagBits(ObjectFlags::Locked, from.IsLocked());
}

// What a copy moved in place takes over from its original B-rep: what CopyPropertiesTo would give it through the
// original's stored state, read straight from the original.  A top-level object keeps its own visibility.
void TakeOverObjectState(const GeomObjectBase& from, GeomObjectBase& to)
{
    const bool showPoints = from.IsShowingPoints();
    // Showing points can always be switched off, but is switched on only when the copy has edit
    // points to show.
    if (showPoints != to.IsShowingPoints() && (!showPoints || to.HasEditPoints()))
        to.SetFlagBits(ObjectFlags::ShowPoints, showPoints);
    to.SetName(from.GetName());
    to.SetStyleIndex(from.GetRawStyleIndex(), false);
    to.SetFlagBits(ObjectFlags::Locked, from.IsLocked());
    to.SetPropertiesChanged();
}

// B-reps answer the objects' solid, open-edge and seam tests from the moment the library is loaded.
const bool c_Installed = [] {
    GetObjectServices().isSolidBRep = &IsSolidBRepObject;
    GetObjectServices().isLaminaEdgeCurve = &IsLaminaEdgeCurveObject;
    GetObjectServices().isSeamEdgeCurve = &IsSeamEdgeCurveObject;
    return true;
}();
}

BRep::BRep(const QUuid& id) : GeomObjectBase(GeomObject_BRep, id)
{
}

// Takes over the kernel B-rep and returns null only for a null one. The source is used for an
// in-place copy only while both have equally many faces and edges; otherwise the copy is built
// like any other B-rep, from its own attributes.
BRep* BRep::Create(IwBrep* brep, const CreateOptions& options)
{
    if (!brep)
        return nullptr;
    const BRep* source =
        options.inPlaceSource && HaveSameElements(*brep, *options.inPlaceSource->m_brep) ? options.inPlaceSource : nullptr;
    if (!source)
    {
        // Splitting can add faces, and a moved copy must keep the numbering of its source, so this
        // whole block runs only without a source.
        if (!options.facesAlreadySplit)
            SplitFacesAtDiscontinuities(brep);
        // Each edge's own curve runs exactly over its edge, so that edge curves show what the edges bound.
        ShrinkEdges(brep);
        // Every edge use runs along its face's parameter plane too.
        IwTrimmingTools::CreateUVTrimCurves(brep);
    }
    auto* object = new BRep(options.id);
    object->m_brep = brep;
    // The kernel B-rep belongs to m_sharedBrep from here on; each edge curve and face is handed
    // the same owner, so it must not be deleted directly.
    object->m_sharedBrep.reset(brep);
    object->m_backPointer.Set(brep, object);
    const std::vector<std::uint8_t>* state = nullptr;
    // Read before the styles are assigned, because AssignStyles and AssignEdgeStyles fall back on
    // the B-rep's own style index.
    if (GetObjectState(brep, state, nullptr) && state)
        ObjectService::UnserializeVersionedObjectState(object, *state);
    object->CreateCurves(options.edgeIds, options.edgeIdCount, source, options.inPlaceMotion,
                         options.edgeCurvesMeasuredLater);
    // Needs the finished edge curves: each face collects its curves by kernel edge and enters
    // itself as their first or second face.
    object->CreateFaces(options.faceIds, options.faceIdCount, source);
    object->AssignStyles();
    if (!options.noMeshes)
        object->Update(options.meshes);
    // The direct takeover applies only when the properties come from the very object the copy was
    // paired with. With another properties source, or after a count mismatch has cleared source,
    // the general copy is used. Either way this follows AssignStyles, which has worked with the
    // style index the object had until then.
    if (source && options.propertiesSource == source)
        TakeOverObjectState(*source, *object);
    else if (options.propertiesSource)
        options.propertiesSource->CopyPropertiesTo(object);
    return object;
}

BRep::~BRep()
{
    // Scripts may keep edges alive longer than their B-rep.
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
        curve->SetParentBRep(nullptr);
    // A Face can be held from outside as well, and its owner pointer would otherwise dangle once
    // this object is gone.
    for (const CRefPtr<Face>& face : m_faces)
        face->SetOwner(nullptr);
}

namespace
{
// An edge's own curve: its stored state of a standalone curve is dropped (and
// every stored state when its state comes from elsewhere), its id and flags
// become the curve object's.  options says whose edge it is and, for a copy
// moved in place, which curve it is a moved copy of.
Curve* CreateOwnEdgeCurve(IwBSplineCurve* kernelCurve, const QUuid* givenId, bool stateFromElsewhere,
                          Curve::CreateOptions options)
{
    const std::vector<std::uint8_t>* state = nullptr;
    bool topLevel = false;
    // PrepareGeometryFactoryInput stores edge states with topLevel false, so those survive here
    // and can reach the new curve, while the state of a former standalone curve does not.
    if (GetObjectState(kernelCurve, state, &topLevel) && (topLevel || stateFromElsewhere))
        RemoveObjectState(kernelCurve);
    // The kernel id moves to the curve object and its attribute is removed even when a given id
    // then replaces it.
    GetUUID(kernelCurve, options.id);
    RemoveUUID(kernelCurve);
    if (givenId)
        options.id = *givenId;
    // The kernel edge owns this curve, as CreateCurves checked before coming here, so the Curve
    // object must not delete it.
    options.callerOwnsCurves = true;
    options.keepCurvesAsGiven = true;
    Curve* curve = Curve::Create(kernelCurve, options);
    if (!curve)
        return nullptr;
    // The flags add to what the stored state gave (a locked edge stays locked through an operation).
    const bool hidden = curve->IsHidden() || GetFlag(kernelCurve, FlagsAttribute::Hidden);
    const bool locked = curve->IsLocked() || GetFlag(kernelCurve, FlagsAttribute::Locked);
    curve->SetFlagBits(ObjectFlags::Hidden, hidden);
    curve->SetFlagBits(ObjectFlags::Locked, locked);
    // A hidden or locked curve cannot be selected: with Locked and Selected both set on the kernel
    // curve, the result is locked and unselected, and the selection is dropped with the flags
    // below.
    if (!hidden && !locked && GetFlag(kernelCurve, FlagsAttribute::Selected))
        curve->SetSelected(true);
    RemoveFlags(kernelCurve);
    return curve;
}

// A curve shared with something else: a copy cut to the edge's interval, kept
// on the edge as its trimmed curve and owned by the curve object.
Curve* CreateTrimmedEdgeCurve(IwEdge* edge, const IwBSplineCurve* kernelCurve, GeomObjectBase* brep,
                              bool measuredByCaller)
{
    IwBSplineCurve* copy = CopyIwBSplineCurve(kernelCurve->GetContext(), kernelCurve);
    if (!copy)
        return nullptr;
    // Cutting alone is not relied on for the domain: the copy is also given exactly the edge's
    // interval, so that a parameter on it means the same as on the edge.
    if (copy->Trim(edge->GetInterval()) != IW_SUCCESS ||
        copy->EditParameterization(edge->GetInterval()) != IW_SUCCESS)
    {
        // Nothing else owns the copy yet at this point, so a failed cut has to free it here.
        delete copy;
        return nullptr;
    }
    Curve::CreateOptions options;
    options.keepCurvesAsGiven = true;
    options.parentBRep = brep;
    options.measuredByCaller = measuredByCaller;
    Curve* curve = Curve::Create(copy, options);
    if (curve)
        SetTrimmedCurveOfEdge(edge, copy);
    return curve;
}
}

void BRep::CreateCurves(const QUuid* edgeIds, size_t edgeIdCount, const BRep* inPlaceSource,
                        const BaseMatrix<double>* inPlaceMotion, bool measuredLater)
{
    m_edgeCurves.clear();
    IwTArray<IwEdge*> edges;
    m_brep->GetEdges(edges);
    m_edgeCurves.reserve(edges.GetSize());
    // Given ids are used all together or not at all. The count is checked against the kernel
    // edges, including those that get no curve below, because edgeIds is indexed by kernel edge.
    const bool useIds = edgeIds && edgeIdCount == edges.GetSize();
    // Edge curves follow their originals edge for edge only when every edge has one, as in the original.
    const std::vector<CRefPtr<Curve>>* originals =
        inPlaceSource && inPlaceSource->m_edgeCurves.size() == edges.GetSize() ? &inPlaceSource->m_edgeCurves
                                                                                : nullptr;
    const CurveMotion motion(inPlaceMotion ? *inPlaceMotion : BaseMatrix<double>());
    for (size_t i = 0; i < edges.GetSize(); ++i)
    {
        IwEdge* edge = edges[i];
        IwCurve* kernelCurve = edge->GetCurve();
        // Edges without a B-spline curve get no Curve object, so m_edgeCurves can be shorter than
        // the kernel's edge list.
        if (!kernelCurve || !kernelCurve->IsKindOf(IW_TYPE_BSPLINE_CURVE))
            continue;
        auto* bspline = static_cast<IwBSplineCurve*>(kernelCurve);
        Curve::CreateOptions options;
        options.parentBRep = this;
        if (originals)
        {
            options.movedFrom = (*originals)[i].Get();
            options.motion = &motion;
        }
        // Without originals the measuring is left out here and done for all curves at once below.
        // With originals it is not put off, whichever of the two helpers creates the curve.
        options.measuredByCaller = !originals;
        Curve* curve =
            kernelCurve->GetOwner() == edge
                ? CreateOwnEdgeCurve(bspline, useIds ? &edgeIds[i] : nullptr, inPlaceSource, options)
                : CreateTrimmedEdgeCurve(edge, bspline, this, options.measuredByCaller);
        if (!curve)
            continue;
        curve->SetParentBRep(this);
        curve->SetSharedBRep(m_sharedBrep);
        // The index is the place in m_edgeCurves, not the kernel edge's number. If edge 1 of edges
        // 0, 1 and 2 is skipped, edge 2 gets index 1. GetNextSubObject steps through the curves by
        // this index.
        curve->SetEdgeIndex(static_cast<int32_t>(m_edgeCurves.size()));
        curve->SetKernelEdge(edge);
        m_edgeCurves.emplace_back(curve);
    }
    // With measuredLater set, the caller has to run MeasureEdgeCurves itself before it relies on
    // the curves' measurements.
    if (!originals && !measuredLater)
        MeasureEdgeCurves();
    // Compared again with the curves actually made, since skipped edges shift the pairing. With 12
    // edges and 11 curves on both sides, originals is null and the curves are built and measured
    // afresh, yet all 11 still take over the state of their counterparts.
    if (!inPlaceSource || inPlaceSource->m_edgeCurves.size() != m_edgeCurves.size())
        return;
    for (size_t i = 0; i < m_edgeCurves.size(); ++i)
    {
        TakeOverElementState(*inPlaceSource->m_edgeCurves[i], *m_edgeCurves[i]);
        m_edgeCurves[i]->sourceCurveId = inPlaceSource->m_edgeCurves[i]->GetId();
    }
}

// Each index measures a different curve, so the tasks share no Curve object; m_edgeCurves itself
// must not change while they run.
void BRep::MeasureEdgeCurves()
{
    // Measuring an edge's curve reads only its kernel curve, and is most of the cost of a large B-rep's edge
    // curves: spread over the kernel's threads, while the kernel attributes stayed on the creating one.
    IwParallelRun(static_cast<int>(m_edgeCurves.size()),
                  [this](int i) { m_edgeCurves[static_cast<size_t>(i)]->Measure(); });
}

void BRep::CreateFaces(const QUuid* faceIds, size_t faceIdCount, const BRep* inPlaceSource)
{
    RestoreOrientation(m_brep);
    m_faces.clear();
    IwTArray<IwFace*> faces;
    m_brep->GetFaces(faces);
    m_faces.reserve(faces.GetSize());
    const bool useIds = faceIds && faceIdCount == faces.GetSize();
    // Each edge's curve object, found by the edge (one sorted table rather than a node per edge).
    std::vector<std::pair<const IwEdge*, Curve*>> curveOfEdge;
    curveOfEdge.reserve(m_edgeCurves.size());
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
        curveOfEdge.emplace_back(curve->GetKernelEdge(), curve.Get());
    // Sorted by edge pointer for the binary search below. The order carries no meaning beyond that
    // and may differ from run to run.
    std::sort(curveOfEdge.begin(), curveOfEdge.end());
    const auto findCurve = [&curveOfEdge](const IwEdge* edge) -> Curve*
    {
        const auto found = std::lower_bound(curveOfEdge.begin(), curveOfEdge.end(), edge,
                                            [](const auto& entry, const IwEdge* key) { return entry.first < key; });
        // The search returns the first entry not less than the key, which is another edge's when
        // this one has no Curve object, hence the equality test.
        return found != curveOfEdge.end() && found->first == edge ? found->second : nullptr;
    };
    IwTArray<IwEdge*> edges;
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        IwFace* kernelFace = faces[i];
        QUuid id;
        GetUUID(kernelFace, id);
        RemoveUUID(kernelFace);
        if (useIds)
            id = faceIds[i];
        auto* face = new Face(id);
        face->m_face = kernelFace;
        face->SetOwner(this);
        face->m_sharedBrep = m_sharedBrep;
        // Set before the face is appended, so it equals the face's place in m_faces;
        // GetNextSubObject depends on that.
        face->m_index = m_faces.size();
        face->m_backPointer.Set(kernelFace, face);
        if (IwSurface* surface = kernelFace->GetSurface())
        {
            // A face's flags and stored state sit on its surface, while its id sits on the kernel
            // face itself.
            const bool hidden = GetFlag(surface, FlagsAttribute::Hidden);
            const bool locked = GetFlag(surface, FlagsAttribute::Locked);
            face->SetFlagBits(ObjectFlags::Hidden, hidden);
            face->SetFlagBits(ObjectFlags::Locked, locked);
            if (!hidden && !locked && GetFlag(surface, FlagsAttribute::Selected))
                face->SetSelected(true);
            RemoveFlags(surface);
            const std::vector<std::uint8_t>* state = nullptr;
            // For a moved copy the state stored on the surface is dropped unread, as the source
            // face supplies it further down.
            if (inPlaceSource)
                RemoveObjectState(surface);
            else if (GetObjectState(surface, state, nullptr) && state)
                ObjectService::UnserializeVersionedObjectState(face, *state);
        }
        m_faces.emplace_back(face);
        if (inPlaceSource)
        {
            const Face& from = *inPlaceSource->m_faces[i];
            TakeOverElementState(from, *face);
            face->sourceFaceId = from.GetId();
        }
        else
        {
            // Skipped for a moved copy, like the normalization in Create, so that its faces keep
            // the geometry they were copied with.
            ReparameterizeHugeDomain(kernelFace);
            SnapTrimEnds(kernelFace);
        }

        // One array serves all faces, so the previous face's edges are cleared first.
        edges.RemoveAll();
        kernelFace->GetEdges(edges);
        face->m_edgeCurves.reserve(edges.GetSize());
        for (size_t k = 0; k < edges.GetSize(); ++k)
        {
            Curve* curve = findCurve(edges[k]);
            if (!curve)
                continue;
            face->m_edgeCurves.emplace_back(curve);
            // The first two different faces fill the curve's two places. On an edge shared by
            // faces 0, 1 and 2 they are 0 and 1, and face 2 is found only through
            // GetAdjacentFaces. A seam meets the same face again and keeps its second place empty.
            if (!curve->GetFirstFace())
                curve->SetFaces(face, nullptr);
            else if (!curve->GetSecondFace() && curve->GetFirstFace() != face)
                curve->SetFaces(curve->GetFirstFace(), face);
        }
    }
}

void BRep::AssignStyles()
{
    // Maps each face without a style to the style found for it in the current pass, or c_NoStyle
    // while there is none.
    std::unordered_map<Face*, uint32_t> pending;
    bool styledVisible = false, styledHidden = false;
    for (const CRefPtr<Face>& face : m_faces)
    {
        face->m_isNew = face->GetRawStyleIndex() == c_NoStyle;
        if (face->m_isNew)
            pending.emplace(face.Get(), c_NoStyle);
        else if (face->IsHidden())
            styledHidden = true;
        else
            styledVisible = true;
    }
    // When every styled face is hidden, the new faces are hidden too, so that an operation on
    // hidden faces does not bring up visible ones.
    if (!styledVisible && styledHidden)
        for (const auto& [face, style] : pending)
            face->SetFlagBits(ObjectFlags::Hidden, true);
    // Styles spread from styled neighbours only: without one, every face takes the B-rep's below.
    if (!styledVisible && !styledHidden)
        pending.clear();

    // Passes repeat as long as the last one settled or dropped a face. Starting one above the size
    // lets the first pass run: with 3 pending faces, before is 4.
    for (size_t before = pending.size() + 1; !pending.empty() && pending.size() < before;)
    {
        before = pending.size();
        std::vector<Face*> conflicted;
        for (auto& [face, style] : pending)
        {
            // Neighbours across every edge, however many faces share it, at most two of them.
            std::vector<Face*> neighbours;
            for (const CRefPtr<Curve>& curve : face->m_edgeCurves)
                for (Face* other : GetAdjacentFaces(curve.Get()))
                    if (other != face && neighbours.size() < 2 &&
                        std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
                        neighbours.push_back(other);
            // A style is taken when both neighbours carry it or the only neighbour does. Styles 3
            // and 3 give 3; 3 and none leave the face waiting for a later pass; 3 and 5 are a
            // conflict, which takes the face out of the spreading.
            uint32_t candidate = c_NoStyle;
            size_t carrying = 0;
            bool conflict = false;
            for (Face* other : neighbours)
            {
                const uint32_t theirs = other->GetRawStyleIndex();
                if (theirs == c_NoStyle)
                    continue;
                if (candidate == c_NoStyle)
                    candidate = theirs;
                if (theirs == candidate)
                    ++carrying;
                else
                    conflict = true;
            }
            if (conflict)
                conflicted.push_back(face);
            else if (candidate != c_NoStyle && (carrying == 2 || neighbours.size() == 1))
                style = candidate;
        }
        // Erased only after the loop, since erasing an entry while the range loop stands on it
        // would invalidate its iterator.
        for (Face* face : conflicted)
            pending.erase(face);
        for (auto it = pending.begin(); it != pending.end();)
        {
            if (it->second == c_NoStyle)
            {
                ++it;
                continue;
            }
            // Styles are applied only once the pass has looked at every face, so the outcome does
            // not depend on the map's order.
            it->first->SetStyleIndex(it->second, false);
            it = pending.erase(it);
        }
    }
    // Faces in conflict, out of reach of a styled neighbour or still waiting take the B-rep's own
    // style.
    for (const CRefPtr<Face>& face : m_faces)
        if (face->GetRawStyleIndex() == c_NoStyle)
            face->SetStyleIndex(GetRawStyleIndex(), false);
    // Must follow the faces, because a new edge may take its style from them.
    AssignEdgeStyles();
}

// Marks edges without a style as new and styles them by a fixed preference: the one style all
// styled edges share, then the style its faces agree on, then the B-rep's. With own style 2 and
// styled edges 4 and 4, a new edge gets 4. With 4 and 5, it gets 7 between two faces of style 7,
// and 2 between faces of styles 7 and 8.
void BRep::AssignEdgeStyles()
{
    uint32_t shared = c_NoStyle;
    bool oneStyle = true;
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
    {
        const uint32_t style = curve->GetRawStyleIndex();
        curve->SetNewEdge(style == c_NoStyle);
        if (style == c_NoStyle)
            continue;
        if (shared == c_NoStyle)
            shared = style;
        else if (style != shared)
            oneStyle = false;
    }
    const uint32_t own = GetRawStyleIndex();
    // Without a style of its own the B-rep leaves new edges unstyled, though they are already
    // marked as new.
    if (own == c_NoStyle)
        return;
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
    {
        if (!curve->IsNewEdge())
            continue;
        uint32_t style = oneStyle && shared != c_NoStyle ? shared : c_NoStyle;
        if (style == c_NoStyle)
        {
            const GeomObjectBase* first = curve->GetFirstFace();
            const GeomObjectBase* second = curve->GetSecondFace();
            if (first && (!second || second->GetRawStyleIndex() == first->GetRawStyleIndex()))
                style = first->GetRawStyleIndex();
            if (style == c_NoStyle)
                style = own;
        }
        curve->SetStyleIndex(style, false);
    }
}

// Asks the kernel edge instead of the curve's first and second face, so an edge shared by three or
// more faces reports them all, each once. A null curve or one of another B-rep gives an empty
// list.
std::vector<Face*> BRep::GetAdjacentFaces(const Curve* edgeCurve) const
{
    std::vector<Face*> adjacent;
    if (!edgeCurve || edgeCurve->GetParentBRep() != this || !edgeCurve->GetKernelEdge())
        return adjacent;
    IwTArray<IwFace*> faces;
    edgeCurve->GetKernelEdge()->GetFaces(faces);
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        auto* face = dynamic_cast<Face*>(GetQorPointer(faces[i]));
        if (face && face->GetParentBRep() == this &&
            std::find(adjacent.begin(), adjacent.end(), face) == adjacent.end())
            adjacent.push_back(face);
    }
    return adjacent;
}

void BRep::UpdateReversedFlags() const
{
    std::map<IwFace*, bool> reversed;
    // Orientation is worked out for the whole B-rep at once; a face missing from the result counts
    // as not reversed.
    CalculateReversedFlags(m_brep, reversed);
    for (const CRefPtr<Face>& face : m_faces)
    {
        const auto found = reversed.find(face->m_face);
        face->m_reversed = found != reversed.end() && found->second ? 1 : 0;
    }
}

void BRep::PrepareGeometryFactoryInput() const
{
    // Nothing is stored when there is no kernel object or the state cannot be serialized.
    const auto store = [](const GeomObjectBase* object, IwAObject* kernelObject, bool topLevel) {
        std::vector<unsigned char> state;
        if (kernelObject && ObjectService::SerializeVersionedObjectState(object, state))
            SetObjectState(kernelObject, state, topLevel);
    };
    // An edge's state goes on the kernel curve of its first segment; a curve without segments has
    // nowhere to put it.
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
        if (curve->GetSegmentCount() > 0)
            store(curve.Get(), curve->GetSegment(0)->GetCurve(), false);
    for (const CRefPtr<Face>& face : m_faces)
    {
        store(face.Get(), face->m_face->GetSurface(), false);
        SetReversedFlag(face->m_face, face->IsReversed());
    }
    // Only the B-rep's own state is marked top-level, which is how CreateOwnEdgeCurve tells an
    // edge's state from a standalone curve's.
    store(this, m_brep, true);
}

void BRep::SetObjectDatabaseState(ObjectDatabaseState_Type state)
{
    GeomObjectBase::SetObjectDatabaseState(state);
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
        curve->SetObjectDatabaseState(state);
}

namespace
{
template <class List>
bool AnySelected(const List& objects)
{
    return std::any_of(objects.begin(), objects.end(),
                       [](const auto& object) { return object->HasFlag(ObjectFlags::Selected); });
}

template <class List>
bool ClearSelected(const List& objects)
{
    bool cleared = false;
    for (const auto& object : objects)
        if (object->HasFlag(ObjectFlags::Selected))
        {
            object->SetFlagBits(ObjectFlags::Selected, false);
            cleared = true;
        }
    return cleared;
}
}

bool BRep::HasEdgeSelection() const
{
    return AnySelected(m_edgeCurves);
}

bool BRep::HasFaceSelection() const
{
    return AnySelected(m_faces);
}

bool BRep::ClearEdgeSelection()
{
    return ClearSelected(m_edgeCurves);
}

bool BRep::ClearFaceSelection()
{
    return ClearSelected(m_faces);
}

bool BRep::ClearSubObjectSelection()
{
    // Both calls are made before the results are combined: joined directly by ||, a cleared edge
    // selection would skip the faces and leave them selected.
    const bool edges = ClearEdgeSelection();
    const bool faces = ClearFaceSelection();
    return edges || faces;
}

void BRep::SetEdgeHighlight(bool highlight)
{
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
        curve->SetFlagBits(ObjectFlags::EdgeHighlight, highlight);
}

void BRep::SetSelectionLock(bool lock)
{
    // Read before the base class call, which may change the flag, so that the hit-test map is
    // invalidated only on a real change.
    const bool changed = HasFlag(ObjectFlags::SelectionLock) != lock;
    GeomObjectBase::SetSelectionLock(lock);
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
        curve->SetSelectionLock(lock);
    for (const CRefPtr<Face>& face : m_faces)
        face->SetFlagBits(ObjectFlags::SelectionLock, lock);
    if (changed)
        ObjectService::InvalidateHitTestMap();
}

void BRep::SetHitTest(bool hitTest)
{
    GeomObjectBase::SetHitTest(hitTest);
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
        curve->SetHitTest(hitTest);
    for (const CRefPtr<Face>& face : m_faces)
        face->SetHitTest(hitTest);
}

GeomObjectBase* BRep::GetFirstSubObject() const
{
    if (!m_edgeCurves.empty())
        return m_edgeCurves.front().Get();
    return m_faces.empty() ? nullptr : m_faces.front().Get();
}

GeomObjectBase* BRep::FirstFaceOrNull() const
{
    return m_faces.empty() ? nullptr : m_faces.front().Get();
}

// Continues the walk GetFirstSubObject begins: each edge curve, then its segments, then the next
// curve, and the faces after the last curve. If curve 0 has 2 segments, the order is curve 0,
// segment 0, segment 1, curve 1. Null ends the walk, and is also the answer for an object of
// another B-rep.
GeomObjectBase* BRep::GetNextSubObject(GeomObjectBase* previous) const
{
    if (!previous)
        return nullptr;
    if (previous->GetType() == GeomObject_Face)
    {
        const auto* face = static_cast<const Face*>(previous);
        if (face->GetParentBRep() != this)
            return nullptr;
        const size_t next = face->GetIndex() + 1;
        return next < m_faces.size() ? m_faces[next].Get() : nullptr;
    }
    const Curve* curve = nullptr;
    size_t nextSegment = 0;
    if (previous->GetType() == GeomObject_Curve)
        curve = static_cast<const Curve*>(previous);
    else if (previous->GetType() == GeomObject_CurveSegment)
    {
        const auto* segment = static_cast<const CurveSegment*>(previous);
        curve = segment->GetParentCurve();
        nextSegment = static_cast<size_t>(segment->GetIndex()) + 1;
    }
    if (!curve || curve->GetParentBRep() != this)
        return nullptr;
    // By index: a closed curve's segments run on round to the first.
    if (nextSegment < curve->GetSegmentCount())
        return curve->GetSegment(nextSegment);
    const size_t nextCurve = static_cast<size_t>(curve->GetEdgeIndex()) + 1;
    return nextCurve < m_edgeCurves.size() ? m_edgeCurves[nextCurve].Get() : FirstFaceOrNull();
}

bool BRep::IsSolid() const
{
    // A negative state means not yet known. The first answer is kept, so the kernel is not asked
    // again after a later change to its topology.
    if (m_solidState < 0)
        m_solidState = m_brep && m_brep->IsManifoldSolid() ? 1 : 0;
    return m_solidState == 1;
}

bool BRep::GetBoundingBox(BoundingBox& box) const
{
    // Only a box that was computed is kept; after a failure the next call tries again.
    if (!m_boundingBox.valid && !GetBRepBoundingBox(m_brep, m_boundingBox))
        return false;
    box = m_boundingBox;
    return true;
}

bool BRep::GetTightBoundingPoints(IBoundingPointCallback* callback, Buffer<BasePoint3D<double>>& scratch) const
{
    // Stops with false as soon as a face fails or the callback refuses points, so a false result
    // can leave the callback with part of the points.
    for (const CRefPtr<Face>& face : m_faces)
        if (!face->GetTightBoundingPoints(callback, scratch))
            return false;
    IwTArray<IwVertex*> vertices;
    m_brep->GetVertices(vertices);
    for (size_t i = 0; i < vertices.GetSize(); ++i)
    {
        const IwPoint3d& p = vertices[i]->GetPoint();
        const BasePoint3D<double> point{p.x, p.y, p.z};
        if (!callback->AddPoints(&point, 1))
            return false;
    }
    return true;
}

bool GetBRepBoundingBox(IwBrep* brep, BoundingBox& box)
{
    IwExtent3d extent;
    // A successful call can still give an invalid extent, so both are checked; on failure box is
    // left as it was.
    if (!brep || brep->CalcBoundingBox(extent) != IW_SUCCESS || !extent.valid)
        return false;
    const BasePoint3D<double> corners[2] = {{extent.min.x, extent.min.y, extent.min.z},
                                            {extent.max.x, extent.max.y, extent.max.z}};
    box.Initialize(corners, 2);
    return true;
}
