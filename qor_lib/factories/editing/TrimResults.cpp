// The second phase of "trim": the result from the picked fragments.

#include "factories/editing/TrimFactory.h"

#include "database/ObjectList.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/OwnedCurves.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveOrientation.h"
#include "objects/Face.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwFaceSplitting.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>
#include <set>

namespace
{
bool Contains(const std::vector<GeomObjectBase*>& list, const GeomObjectBase* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

// Gives the interval with its ends in rising order: {5, 2} becomes {2, 5}, and one already in
// order comes back unchanged.
IwExtent1d Ordered(IwExtent1d interval)
{
    if (interval.max < interval.min)
        std::swap(interval.min, interval.max);
    return interval;
}

// Where a cut edge runs, and which way the loop of the face on its surface's side runs along it there:
// two faces on one surface lie on the same side of the edge exactly when their loops run it the same way.
struct CutSide
{
    IwPoint3d point;
    IwVector3d direction;
};

// Samples the cut at the middle of the edge's interval. Gives false when the edge has no curve,
// the evaluation fails or no loop qualifies; side may then be only partly filled and must not be
// used.
bool SideOfCut(const IwEdge& edge, CutSide& side)
{
    const IwCurve* curve = edge.GetCurve();
    if (!curve)
        return false;
    const IwExtent1d interval = edge.GetInterval();
    IwVector3d tangent;
    if (curve->Evaluate((interval.min + interval.max) / 2, side.point, tangent) != IW_SUCCESS)
        return false;
    IwTArray<IwEdgeuse*> uses;
    edge.GetEdgeuses(uses);
    for (size_t i = 0; i < uses.GetSize(); ++i)
    {
        // Reading only faceuses of one orientation gives all B-reps the same convention: the
        // opposite faceuse of a face runs its loop the other way and would turn the direction
        // round.
        const IwLoopuse* loopuse = uses[i]->GetLoopuse();
        if (!loopuse || !loopuse->GetFaceuse() || loopuse->GetFaceuse()->GetOrientation() != IW_OT_SAME)
            continue;
        // An edgeuse may run against its curve, so the tangent is turned to follow the loop. Its
        // length is left alone, since only the sign of a dot product is read from it.
        side.direction = uses[i]->GetOrientation() == IW_OT_SAME ? tangent : tangent * -1;
        return true;
    }
    return false;
}

// The first edge of the B-rep that a cut made.
const IwEdge* FirstCutEdge(const IwBrep& brep)
{
    IwTArray<IwEdge*> edges;
    brep.GetEdges(edges);
    // Edges that stem from the uncut B-rep carry an ancestor attribute, so one without it is taken
    // as made by a cut.
    for (size_t i = 0; i < edges.GetSize(); ++i)
        if (!GetAncestorAttribute(edges[i]))
            return edges[i];
    return nullptr;
}

// Whether the kernel B-rep lies on the kept side of the nearest boundary; kept when nothing tells.
bool OnKeptSide(const IwBrep& piece, const std::vector<CutSide>& references)
{
    const IwEdge* edge = FirstCutEdge(piece);
    CutSide side;
    if (!edge || references.empty() || !SideOfCut(*edge, side))
        return true;
    // Distances are measured between edge midpoints, and a tie keeps the earlier reference. The
    // nearest one is needed because a B-rep can have several boundaries, whose directions say
    // nothing about each other.
    const CutSide* nearest = &references.front();
    for (const CutSide& reference : references)
        if (reference.point.DistanceBetween(side.point) < nearest->point.DistanceBetween(side.point))
            nearest = &reference;
    // Tangents (2, 0, 0) and (3, 0, 0) give 6, so the piece stays; (2, 0, 0) and (-3, 0, 0) give
    // -6, so it goes. A product of zero drops it too.
    return nearest->direction.Dot(side.direction) > 0;
}
} // namespace

// Edge splits come first and do not depend on the picked fragments, so they are made even when
// input 2 is missing. After that an empty list of picked fragments keeps the whole split, while a
// filled one goes through the mode, for curves and B-reps separately. fragmentMap and
// edgeSplitParams must be filled beforehand.
void TrimFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    ProcessEdges(removed, created);
    CRefPtr<ObjectList> picked;
    if (!GetObjectListInput(2, picked) || !picked)
        return;
    CRefPtr<ObjectList> objects, cutting;
    bool deleteCutters = false;
    // A cutter that is itself among the objects to trim is left out here, as the trim decides what
    // becomes of it. The others go to removed whatever the trim then produces.
    if (GetBoolInput(7, deleteCutters) && deleteCutters && GetObjectListInput(0, objects) && objects &&
        GetObjectListInput(1, cutting) && cutting)
        for (const CRefPtr<GeomObjectBase>& cutter : cutting->GetItems())
            if (cutter && std::find(objects->GetItems().begin(), objects->GetItems().end(), cutter) ==
                              objects->GetItems().end())
                removed.push_back(cutter);

    if (picked->GetItems().empty())
    {
        bool keepAllJoined = false;
        GetBoolInput(8, keepAllJoined);
        KeepSplitResult(keepAllJoined, removed, created);
        return;
    }
    std::wstring text;
    // Case does not matter, and any text but "keep", an empty one included, means delete.
    GetStringInput(3, text);
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    const TrimMode_Type mode = text == L"keep" ? TrimMode_Keep : TrimMode_Delete;
    std::vector<GeomObjectBase*> items;
    picked->GetObjects(items);
    ProcessCurves(mode, items, removed, created);
    ProcessBReps(mode, items, removed, created);
}

// Replaces each split object either by its fragments or by one joined object that carries the cuts
// as edges or segment breaks. An object without fragments, or one whose joining fails, stays in
// place.
void TrimFactory::KeepSplitResult(bool keepAllJoined, ObjectVector& removed, ObjectVector& created)
{
    for (auto& [object, info] : fragmentMap)
    {
        if (info.fragments.empty())
            continue;
        if (!keepAllJoined)
        {
            for (const CRefPtr<GeomObjectBase>& fragment : info.fragments)
            {
                if (auto* brep = dynamic_cast<BRep*>(fragment.Get()))
                    RemoveSharedEdgeAttributes(brep->GetIwBrep());
                // The attribute lists edges of other fragments, which matter only while fragments
                // are compared with each other, so it is dropped before the fragment becomes a
                // result.
                created.push_back(fragment);
            }
            removed.push_back(object);
            continue;
        }
        // The working copy is copied, not taken, so that every later update can make the result again.
        GeomObjectBase* joined = nullptr;
        if (auto* brep = dynamic_cast<BRep*>(object.Get()))
        {
            if (info.splitBrep)
                if (IwBrep* copy = NewIwBrep(info.splitBrep.get()))
                {
                    RemoveSharedEdgeAttributes(copy);
                    joined = CreateBRep(copy, brep);
                }
        }
        else
        {
            OwnedCurves splines;
            // The segments are strung together in stored order, so the fragments must lie one
            // after another along the curve.
            for (const CRefPtr<GeomObjectBase>& fragment : info.fragments)
            {
                IwTArray<IwBSplineCurve*> segments;
                static_cast<Curve*>(fragment.Get())->CopySegments(segments);
                for (size_t i = 0; i < segments.GetSize(); ++i)
                    splines.curves.push_back(segments[i]);
            }
            // As given, so that every cut stays a segment break; the curve takes the copies over.
            Curve::CreateOptions options;
            options.propertiesSource = object.Get();
            options.keepCurvesAsGiven = true;
            joined = Curve::Create(splines.curves, options);
            // Clearing only on success leaves the copies with splines when no curve came of them.
            if (joined)
                splines.curves.clear();
        }
        if (!joined)
            continue;
        created.emplace_back(joined);
        removed.push_back(object);
    }
}

// Neighbouring fragments that are both kept become one run, and each run is cut afresh from the
// original curve instead of being joined from fragments. Edges of B-reps are passed over here, as
// their cuts go through ProcessEdges.
void TrimFactory::ProcessCurves(TrimMode_Type mode, const std::vector<GeomObjectBase*>& picked,
                                ObjectVector& removed, ObjectVector& created)
{
    for (auto& [object, info] : fragmentMap)
    {
        auto* curve = dynamic_cast<Curve*>(object.Get());
        if (!curve || curve->GetParentBRep() || info.fragments.empty())
            continue;
        std::vector<IwExtent1d> runs;
        bool open = false, anyDiscarded = false;
        const size_t count = info.fragments.size();
        std::vector<bool> kept(count);
        for (size_t i = 0; i < count; ++i)
        {
            const bool isPicked = Contains(picked, info.fragments[i].Get());
            kept[i] = mode == TrimMode_Keep ? isPicked : !isPicked;
            anyDiscarded = anyDiscarded || !kept[i];
            const IwExtent1d interval = static_cast<Curve*>(info.fragments[i].Get())->GetDomain();
            // With fragments [0, 2], [2, 5], [5, 9] and [9, 12] and the third discarded, the first
            // opens a run, the second stretches it to [0, 5], the third closes it and the fourth
            // opens [9, 12].
            if (!kept[i])
                open = false;
            else if (open)
                runs.back().max = interval.max;
            else
            {
                runs.push_back(interval);
                open = true;
            }
        }
        // With nothing discarded the curve stays untouched; with nothing kept it is removed
        // without a replacement.
        if (!anyDiscarded)
            continue;
        if (runs.empty())
        {
            removed.push_back(object);
            continue;
        }
        CRefPtr<Curve> base(curve);
        if (curve->IsCircle(nullptr, nullptr))
        {
            // The seam of a circle is moved to where its first fragment starts, so that base
            // begins where the runs do.
            base = ChangeClosedCurveSeam(curve, runs.empty() ? 0 : static_cast<Curve*>(info.fragments[0].Get())
                                                                          ->GetDomain().min,
                                         true);
            if (!base)
                continue;
        }
        std::vector<CRefPtr<Curve>> pieces;
        if (kept.back() && base->IsClosed())
        {
            // The last run reaches the seam: it goes on through it into the first run when that is kept.
            const double seamAt = kept.front() ? runs.front().max
                                               : static_cast<Curve*>(info.fragments[0].Get())->GetDomain().min;
            // On a closed curve over [0, 12] with runs [0, 2], [4, 5] and [9, 12], the seam moves
            // to the point at 2. The stretch from 9 through the old seam to 2 then ends at the end
            // of the new domain and can be trimmed in one go.
            CRefPtr<Curve> reseamed(ChangeClosedCurveSeam(base.Get(), seamAt, true));
            if (!reseamed || (kept.front() && runs.size() < 2))
                continue;
            // Moving the seam can renumber the parameters, so the start is looked up by its point
            // on base, not by its old parameter.
            const double start = reseamed->GetClosestPoint(base->EvaluatePoint(runs.back().min));
            CRefPtr<Curve> across(CreateTrimmedCurve(reseamed.Get(), {start, reseamed->GetDomain().max}));
            if (!across)
                continue;
            // These runs are now part of across; left in the list they would be made a second time
            // below.
            runs.pop_back();
            if (kept.front())
                runs.erase(runs.begin());
            pieces.push_back(across);
        }
        bool complete = true;
        // Nothing goes to removed or created until all pieces exist, so a failure cannot leave the
        // curve half replaced.
        std::vector<CRefPtr<Curve>> made;
        for (const IwExtent1d& run : runs)
        {
            CRefPtr<Curve> piece(CreateTrimmedCurve(base.Get(), Ordered(run)));
            complete = complete && piece;
            made.push_back(piece);
        }
        // A curve that cannot be made in all its kept pieces stays as it is.
        if (!complete)
            continue;
        made.insert(made.end(), pieces.begin(), pieces.end());
        for (const CRefPtr<Curve>& piece : made)
        {
            piece->CopyPropertiesFrom(curve);
            created.emplace_back(piece.Get());
        }
        removed.push_back(object);
    }
}

// Splits a fresh copy of the original again, but only along the cuts between kept and discarded
// fragments, and takes the pieces on the kept side. Cuts between two kept fragments thus
// disappear: with A, B and C in a row and C discarded, only the cut between B and C is repeated,
// and A and B come out as one piece.
void TrimFactory::ProcessBReps(TrimMode_Type mode, const std::vector<GeomObjectBase*>& picked,
                               ObjectVector& removed, ObjectVector& created)
{
    for (auto& [object, info] : fragmentMap)
    {
        auto* brep = dynamic_cast<BRep*>(object.Get());
        if (!brep || info.fragments.empty())
            continue;
        std::vector<BRep*> keptFragments;
        // Kernel B-reps are stored, because a shared edge leads to its owner through GetBrep.
        std::set<const IwBrep*> discarded;
        for (const CRefPtr<GeomObjectBase>& fragment : info.fragments)
        {
            auto* piece = static_cast<BRep*>(fragment.Get());
            const bool isPicked = Contains(picked, piece);
            if (mode == TrimMode_Keep ? isPicked : !isPicked)
                keptFragments.push_back(piece);
            else
                discarded.insert(piece->GetIwBrep());
        }
        if (discarded.empty())
            continue;
        if (keptFragments.empty())
        {
            removed.push_back(object);
            continue;
        }

        // The cut edges where a kept fragment meets a discarded one, with the side the kept one lies on.
        std::vector<std::unique_ptr<IwCurve>> boundary;
        std::vector<CutSide> references;
        for (BRep* fragment : keptFragments)
        {
            IwTArray<IwEdge*> edges;
            fragment->GetIwBrep()->GetEdges(edges);
            for (size_t i = 0; i < edges.GetSize(); ++i)
            {
                IwTArray<IwEdge*>* shared = GetAncestorAttribute(edges[i]) ? nullptr : GetSharedEdgeAttribute(edges[i]);
                if (!shared)
                    continue;
                const IwEdge* other = nullptr;
                // The list may name the edge itself, so its partner is the first entry that is a
                // different edge.
                for (size_t s = 0; s < shared->GetSize() && !other; ++s)
                    if ((*shared)[s] != edges[i])
                        other = (*shared)[s];
                if (!other || !discarded.count(other->GetBrep()))
                    continue;
                // An edge may use just a part of its curve. Without the trim the copy could run on
                // past the edge and cut into what is kept.
                if (const IwCurve* curve = edges[i]->GetCurve())
                    if (std::unique_ptr<IwCurve> copy(curve->Copy(*GetIwContext()));
                        copy && copy->Trim(edges[i]->GetInterval()) == IW_SUCCESS)
                        boundary.push_back(std::move(copy));
                if (CutSide side; SideOfCut(*edges[i], side))
                    references.push_back(side);
            }
        }

        std::vector<IwBrep*> pieces;
        if (!boundary.empty())
        {
            std::vector<const IwCurve*> curves;
            for (const std::unique_ptr<IwCurve>& curve : boundary)
                curves.push_back(curve.get());
            // The split works on a copy, so the original is still whole if no usable piece comes
            // of it.
            if (std::unique_ptr<IwBrep> copy(NewIwBrep(brep->GetIwBrep())); copy)
                SplitBrep(copy.get(), curves, {}, pieces, false);
        }
        ObjectVector made;
        for (IwBrep* piece : pieces)
        {
            if (!OnKeptSide(*piece, references))
            {
                // A piece that is not handed to CreateBRep still belongs to this method.
                delete piece;
                continue;
            }
            if (BRep* result = CreateBRep(piece, brep))
                made.emplace_back(result);
        }
        // Kept fragments that share no cut with a discarded one (or a cut the kernel cannot repeat) are kept
        // as they are rather than lost.
        if (made.empty())
            for (BRep* fragment : keptFragments)
                if (IwBrep* copy = NewIwBrep(fragment->GetIwBrep()))
                {
                    RemoveSharedEdgeAttributes(copy);
                    if (BRep* result = CreateBRep(copy, brep))
                        made.emplace_back(result);
                }
        // The original leaves only when something takes its place.
        if (made.empty())
            continue;
        created.insert(created.end(), made.begin(), made.end());
        removed.push_back(object);
    }
}

// Gathers the cuts on all edges of one B-rep into a single copy, which then replaces it, so that a
// B-rep gives one result however many of its edges are cut.
void TrimFactory::ProcessEdges(ObjectVector& removed, ObjectVector& created)
{
    std::set<Curve*> edges;
    for (const auto& [edge, params] : edgeSplitParams)
        if (!params.empty())
            edges.insert(edge.Get());
    std::map<BRep*, std::vector<Curve*>> byBRep;
    GatherBRepEdges(edges, byBRep);
    for (const auto& entry : byBRep)
    {
        std::vector<IwEdge*> copyEdges;
        std::unique_ptr<IwBrep> copy(CopyBrepGetEdges(entry, copyEdges));
        // Both lists are read with the same index below, so a differing count would pair an edge
        // with the wrong kernel edge.
        if (!copy || copyEdges.size() != entry.second.size())
            continue;
        std::vector<IwPoint3d> points;
        for (size_t e = 0; e < entry.second.size(); ++e)
        {
            const Curve* edge = entry.second[e];
            std::vector<double> params;
            for (const auto& [curve, list] : edgeSplitParams)
                if (curve.Get() == edge)
                    params = list;
            std::sort(params.begin(), params.end());
            const IwEdge* kernelEdge = copyEdges[e];
            for (double t : params)
            {
                // The cut is passed on as a point in space, since the kernel call takes positions
                // and not parameters of an edge.
                const BasePoint3D<double> at = edge->EvaluatePoint(t);
                const IwPoint3d point{at.x, at.y, at.z};
                // A cut at a vertex adds nothing.
                if (point.DistanceBetween(kernelEdge->GetStartVertex()->GetPoint()) < GetTolerance() ||
                    point.DistanceBetween(kernelEdge->GetEndVertex()->GetPoint()) < GetTolerance())
                    continue;
                points.push_back(point);
            }
        }
        if (!points.empty())
            IwSplitEdgesAtPoints(*copy, points, GetTolerance());
        BRep* result = CreateBRep(copy.release(), entry.first);
        if (!result)
            continue;
        removed.emplace_back(entry.first);
        created.emplace_back(result);
    }
}
