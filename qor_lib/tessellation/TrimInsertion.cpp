// Inserting a face's trim loops into its kd-tree: each edge of each loop is
// linearised, its points mapped into the unit square and walked through the
// cells; the face's points on each edge go into a slot of the edge's shared
// record, which the face claims when it first walks the edge.

#include "kernel/BezierDecomposition.h"
#include "kernel/KernelAttributes.h"
#include "kernel/LinearizeBezier.h"
#include "kernel/LinearizeHighDensity.h"
#include "objects/CurveUtilities.h"
#include "runtime/Log.h"
#include "tessellation/EdgeLinearization.h"
#include "tessellation/EdgePointUV.h"
#include "tessellation/TessEdgeData.h"
#include "tessellation/TrimBuilder.h"
#include "tessellation/UVKdTree.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
BasePoint3D<double> ToPoint(const IwPoint3d& p) { return {p.x, p.y, p.z}; }

BasePoint2D<double> UVAt(const IwCurve* curve, double t)
{
    IwPoint3d p;
    curve->EvaluatePoint(t, p);
    return {p.x, p.y};
}

// The other face's use of the edge (none for an edge of one face).
IwEdgeuse* PartnerOf(const IwEdgeuse* use)
{
    // Kept per thread: this runs for every edge of every face.
    thread_local IwTArray<IwEdgeuse*> uses;
    uses.RemoveAll();
    use->GetEdge()->GetEdgeuses(uses);
    for (IwEdgeuse* other : uses)
    {
        const IwLoopuse* loopuse = other->GetLoopuse();
        if (other != use && other != use->GetMate() && loopuse != nullptr && loopuse->GetFaceuse() != nullptr &&
            loopuse->GetFaceuse()->GetOrientation() == IW_OT_SAME)
        {
            return other;
        }
    }
    return nullptr;
}

// Scratch lists kept per thread for finishing display polylines: this runs for every edge of every face.
struct DisplayPolylineScratch
{
    IwTArray<IwEdgeuse*> uses;
    std::vector<IwEdgeuse*> faceUses;
    Buffer<BasePoint3D<double>> uvPoints;
    Buffer<double> uvParams;
    std::vector<double> merged;
    std::vector<IwPoint3d> evaluated;
};

// Reached through a call kept out of line: in the shared library the compiler finds a thread-local
// afresh (a call of its own) at each use, in every turn of a loop, while a call's result stays put.
[[gnu::noinline]] DisplayPolylineScratch& ThreadDisplayPolylineScratch()
{
    thread_local DisplayPolylineScratch scratch;
    return scratch;
}

// The face's uses of one edge. Each use claims a slot of the edge's shared record when the face first
// walks it and keeps it over the face's re-insertion passes, so that the trim points point at the shared
// lists from the start. A use that gets no slot (an edge outside the B-rep's map, or one of more than two
// faces) keeps lists of its own, which its points stop pointing at once the face is done.
struct FaceEdge
{
    // The uses walked in this pass: only two are kept.
    int32_t uses = 0;
    // The edge's shared record, null for none; the slot of each use there, −1 for none.
    TessEdgeData* shared = nullptr;
    int32_t slots[2] = {-1, -1};
    std::vector<double> splitParams[2];
    std::vector<double> trimParams[2];
    std::vector<uint64_t> trimVertices[2];
};
} // namespace

struct TrimInsertion
{
    UVKdTree& tree;
    IwFace* face;
    uint64_t loopCount;
    std::map<IwEdge*, FaceEdge> local;
    // Some use kept lists of its own.
    bool ownLists = false;

    // How far apart two faces' ends of one edge's range may lie: each face
    // knows the range from its own use, and the two may differ in the last bits.
    static double RangeSlack(double a, double b) { return 1e-12 * std::max(1.0, b - a); }

    // The use's UV curve where it runs over the edge's range [a, b], within
    // the slack, and is not a similarity image of the edge's curve (a circle
    // on a plane turns where the curve turns): only such a curve adds
    // parameters of its own to the edge's polyline. Null otherwise.
    static IwBSplineCurve* BendingUVCurve(IwEdgeuse* use, IwBSplineCurve* curve, double a, double b)
    {
        IwCurve* uv = use != nullptr ? use->GetParameterSpaceCurve() : nullptr;
        if (uv == nullptr || !uv->IsKindOf(IW_TYPE_BSPLINE_CURVE))
        {
            return nullptr;
        }
        const double shift = EdgeuseParamShift(use);
        const double slack = RangeSlack(a, b);
        const IwExtent1d range = uv->GetNaturalInterval();
        auto* spline = static_cast<IwBSplineCurve*>(uv);
        if (std::abs(range.min - shift - a) > slack || std::abs(range.max - shift - b) > slack ||
            AreArcsOverOneRange(curve, spline, shift) || IsSimilarImage(curve, spline, shift))
        {
            return nullptr;
        }
        return spline;
    }

    // Two circles over one range of parameters (a shift apart) are a similarity image of each other,
    // parameter for parameter, and so are their spline forms, made alike from the same angles: the test of
    // the spline forms, which would make the UV curve's only for it, is passed by. Ranges of lengths not
    // the same to the last bit are left to it, since the number of spans follows the angle.
    static bool AreArcsOverOneRange(const IwBSplineCurve* curve, const IwBSplineCurve* image, double shift)
    {
        double radius = 0, imageRadius = 0;
        if (!curve->IsCircle(&radius) || !image->IsCircle(&imageRadius) || !(radius > c_ArcRadius) ||
            !(imageRadius > c_ArcRadius))
        {
            return false;
        }
        const IwExtent1d range = curve->GetNaturalInterval();
        const IwExtent1d imageRange = image->GetNaturalInterval();
        const double tolerance = 0.5e-12 * std::max({1.0, std::abs(range.min), std::abs(range.max)});
        return imageRange.max - imageRange.min == range.max - range.min &&
               std::abs(imageRange.min - shift - range.min) <= tolerance;
    }
    // Far above the radius at which the spline test finds the points too close together to compare.
    static constexpr double c_ArcRadius = 1e-9;

    // The export polyline of the edge of one use over the edge's parameters
    // [a, b]: its curve's, its own and its partner's UV curve's high-density
    // parameters merged, and the curve there.
    static void MakeExportPolyline(IwEdgeuse* use, IwBSplineCurve* curve, double a, double b, double angle,
                                   double length, EdgePolyline& polyline)
    {
        // Scratch lists kept per thread: this runs for every edge of every face.
        thread_local Buffer<double> params;
        thread_local Buffer<double> scratchParams;
        thread_local std::vector<double> merged;
        thread_local std::vector<IwPoint3d> points;
        LinearizeCurveHighDensityParams(curve, length, 0, angle, params);
        // Both faces of the edge visit its two trims in one order, so they
        // get one list.
        IwEdgeuse* partner = PartnerOf(use);
        IwEdgeuse* order[2] = {use, partner};
        if (partner != nullptr && partner < use)
        {
            std::swap(order[0], order[1]);
        }
        for (IwEdgeuse* visited : order)
        {
            IwBSplineCurve* uv = BendingUVCurve(visited, curve, a, b);
            if (uv == nullptr)
            {
                continue;
            }
            const double shift = EdgeuseParamShift(visited);
            LinearizeCurveHighDensityParams(uv, 0, 0, angle, scratchParams);
            for (uint64_t k = 0; k < scratchParams.size(); ++k)
            {
                scratchParams[k] -= shift;
            }
            MergeEdgeParams(&params[0], params.size(), &scratchParams[0], scratchParams.size(), a, merged, params);
        }
        if (params.size() < 2)
        {
            params.clear();
            params.push_back(a);
            params.push_back(b);
        }
        polyline.params.assign(&params[0], &params[0] + params.size());
        points.assign(params.size(), IwPoint3d{});
        curve->EvaluatePoints(polyline.params.data(), params.size(), points.data());
        polyline.points.resize(params.size());
        std::transform(points.begin(), points.end(), polyline.points.begin(), ToPoint);
    }

    // Linearises the edge of one use into the thread's parameter and point buffers; the edge's shared
    // record (null for none) keeps the polylines its faces share.
    void LinearizeEdge(IwEdgeuse* use, IwBSplineCurve* curve, double a, double b, TessEdgeData* shared)
    {
        TessVars& vars = tree.vars;
        Buffer<BasePoint3D<double>>& points = vars.trimPoints3D;
        Buffer<double>& params = vars.trimParams;
        points.clear();
        params.clear();
        if (tree.useNURBSNodes)
        {
            const double c = loopCount <= 20 ? 0.5 : loopCount <= 200 ? 1 : 2;
            const double angle = std::min(tree.trimAngle * 180 / M_PI, c);
            const double lengthDivisor = loopCount > 200 ? 10 : 20;
            // Both faces must share one polyline: a range within the slack of
            // the curve's own is taken as the curve's.
            const IwExtent1d range = curve->GetNaturalInterval();
            const double slack = RangeSlack(range.min, range.max);
            const bool whole = std::abs(a - range.min) <= slack && std::abs(b - range.max) <= slack;
            const double first = whole ? range.min : a;
            const double last = whole ? range.max : b;
            const auto make = [&](EdgePolyline& made) {
                MakeExportPolyline(use, curve, first, last, angle, GetControlPolygonLength(curve) / lengthDivisor,
                                   made);
            };
            // The faces of the edge and every re-insertion pass share one
            // polyline per setting. The edge's curve is fixed while it is
            // meshed, so the divisor stands for the length limit in the key,
            // and the control polygon is measured only when a polyline is made.
            EdgePolyline own;
            const EdgePolyline* found = &own;
            if (shared != nullptr)
            {
                found = &shared->linearizations.Get({first, last, angle, lengthDivisor}, make);
            }
            else
            {
                make(own);
            }
            CopyPolyline(*found, params, points);
        }
        else
        {
            // The polyline depends on the edge, the range and the angle alone: the edge's other face, or a
            // seam's other use, takes over the one made first. One made for the screen stays the face's own.
            EdgeLinearizationCache* cache =
                shared != nullptr && tree.screenInfo == nullptr ? &shared->linearizations : nullptr;
            if (cache == nullptr)
            {
                MakeDisplayPolyline(use, curve, a, b);
                return;
            }
            // A polyline made here is in the buffers already.
            bool madeHere = false;
            const EdgePolyline& polyline =
                cache->Get({a, b, tree.trimAngleCos, EdgeLinearizationCache::c_Display},
                           [&](EdgePolyline& made)
                           {
                               MakeDisplayPolyline(use, curve, a, b);
                               made.params.assign(params.begin(), params.end());
                               made.points.assign(points.begin(), points.end());
                               madeHere = true;
                           });
            if (!madeHere)
            {
                CopyPolyline(polyline, params, points);
            }
        }
    }

    static void CopyPolyline(const EdgePolyline& polyline, Buffer<double>& params,
                             Buffer<BasePoint3D<double>>& points)
    {
        // The count is read once: the buffers' stores could otherwise be taken to change it.
        const size_t count = polyline.params.size();
        const double* fromParams = polyline.params.data();
        const BasePoint3D<double>* fromPoints = polyline.points.data();
        params.clear();
        points.clear();
        params.reserve(count);
        points.reserve(count);
        for (size_t k = 0; k < count; ++k)
        {
            params.push_back(fromParams[k]);
        }
        for (size_t k = 0; k < count; ++k)
        {
            points.push_back(fromPoints[k]);
        }
    }

    // The display polyline of the edge over [a, b] into the thread's parameter and point buffers.
    void MakeDisplayPolyline(IwEdgeuse* use, IwBSplineCurve* curve, double a, double b)
    {
        TessVars& vars = tree.vars;
        Buffer<BasePoint3D<double>>& points = vars.trimPoints3D;
        Buffer<double>& params = vars.trimParams;
        std::vector<RationalBezier>& spans = vars.trimBeziers;
        spans.clear();
        std::vector<double>* knots = nullptr;
        CreateBeziers(curve, spans, false, &knots);
        for (size_t k = 0; k < spans.size() && knots != nullptr && k + 1 < knots->size(); ++k)
        {
            const uint64_t first = params.size();
            Linearize(spans[k], tree.trimAngleCos, points, &params, k == 0, tree.screenInfo);
            for (uint64_t i = first; i < params.size(); ++i)
            {
                params[i] = (*knots)[k] + params[i] * ((*knots)[k + 1] - (*knots)[k]);
            }
        }
        FinishDisplayPolyline(use, curve, a, b);
    }

    // Display polylines come from the Bezier spans of the edge's curve. Where
    // a UV curve bends more than the curve in space (a plane's cut through a
    // cone), the straight UV step between two samples strays from the trim,
    // the face's region no longer matches its boundary in space, and the cells
    // beside it fold: the parameters of every face's UV curve of the edge,
    // linearised at the same angle, are added, so both faces get one polyline.
    // And an exact curve (a circle) is split through its spline form, whose
    // parameters do not run like the curve's own, while a sample's UV is taken
    // at its parameter: the points are the curve's at the parameters.
    void FinishDisplayPolyline(IwEdgeuse* use, IwBSplineCurve* curve, double a, double b)
    {
        TessVars& vars = tree.vars;
        Buffer<BasePoint3D<double>>& points = vars.trimPoints3D;
        Buffer<double>& params = vars.trimParams;
        const uint64_t count = params.size();
        if (count < 2)
        {
            return;
        }
        DisplayPolylineScratch& kept = ThreadDisplayPolylineScratch();
        IwTArray<IwEdgeuse*>& uses = kept.uses;
        std::vector<IwEdgeuse*>& faceUses = kept.faceUses;
        Buffer<BasePoint3D<double>>& uvPoints = kept.uvPoints;
        Buffer<double>& uvParams = kept.uvParams;
        std::vector<double>& merged = kept.merged;
        std::vector<IwPoint3d>& evaluated = kept.evaluated;
        uses.RemoveAll();
        use->GetEdge()->GetEdgeuses(uses);
        faceUses.clear();
        for (IwEdgeuse* other : uses)
        {
            const IwLoopuse* loopuse = other->GetLoopuse();
            if (loopuse != nullptr && loopuse->GetFaceuse() != nullptr &&
                loopuse->GetFaceuse()->GetOrientation() == IW_OT_SAME)
            {
                faceUses.push_back(other);
            }
        }
        // In the edge's own order of uses: the same for both faces, and from one run to the next (an order
        // by address is neither across runs).
        for (IwEdgeuse* visited : faceUses)
        {
            // A straight UV curve is one span, linearised to its two ends: it adds no parameters, and its
            // spline form (made only for this test) need not be made.
            const IwCurve* own = visited->GetParameterSpaceCurve();
            if (own != nullptr && own->IsLine())
            {
                continue;
            }
            IwBSplineCurve* uv = BendingUVCurve(visited, curve, a, b);
            if (uv == nullptr)
            {
                continue;
            }
            const double shift = EdgeuseParamShift(visited);
            std::vector<RationalBezier>& spans = vars.trimBeziers;
            spans.clear();
            std::vector<double>* knots = nullptr;
            CreateBeziers(uv, spans, false, &knots);
            uvPoints.clear();
            uvParams.clear();
            for (size_t k = 0; k < spans.size() && knots != nullptr && k + 1 < knots->size(); ++k)
            {
                const uint64_t first = uvParams.size();
                Linearize(spans[k], tree.trimAngleCos, uvPoints, &uvParams, k == 0, nullptr);
                for (uint64_t i = first; i < uvParams.size(); ++i)
                {
                    uvParams[i] = (*knots)[k] + uvParams[i] * ((*knots)[k + 1] - (*knots)[k]) - shift;
                }
            }
            if (uvParams.size() > 2)
            {
                MergeEdgeParams(&params[0], params.size(), &uvParams[0], uvParams.size(), a, merged, params);
            }
        }
        if (params.size() == count && !curve->IsAnalytic())
        {
            return;
        }
        evaluated.assign(params.size(), IwPoint3d{});
        curve->EvaluatePoints(&params[0], params.size(), evaluated.data());
        points.clear();
        for (const IwPoint3d& p : evaluated)
        {
            points.push_back(ToPoint(p));
        }
    }

    void InsertEdgeuse(TrimBuilder& builder, IwEdgeuse* use)
    {
        IwCurve* uvCurve = use != nullptr ? use->GetParameterSpaceCurve() : nullptr;
        IwEdge* edge = use != nullptr ? use->GetEdge() : nullptr;
        if (uvCurve == nullptr || edge == nullptr)
        {
            return;
        }
        IwCurve* curve = GetTrimmedCurveOfEdge(edge);
        // A collapsed edge (a pole) has no curve in space and gives one point.
        const bool collapsed = edge->IsDegenerate();
        if (!collapsed && (curve == nullptr || !curve->IsKindOf(IW_TYPE_BSPLINE_CURVE)))
        {
            return;
        }
        // Trim and cut parameters are recorded in the edge curve's range, which
        // the use's curve may run a period away from.
        const IwExtent1d uvInterval = uvCurve->GetNaturalInterval();
        const IwExtent1d interval = EdgeuseParamShift(use) != 0 ? curve->GetNaturalInterval() : uvInterval;
        const double a = interval.min;
        const double b = interval.max;
        const bool reversed = use->GetOrientation() == IW_OT_OPPOSITE;
        const auto [entry, added] = local.try_emplace(edge);
        FaceEdge& record = entry->second;
        const int32_t nth = record.uses;
        if (nth >= 2)
        {
            return;
        }
        if (added && tree.edgeMap != nullptr)
        {
            const auto found = tree.edgeMap->find(edge);
            record.shared = found != tree.edgeMap->end() ? &found->second : nullptr;
        }
        TessEdgeData* shared = record.shared;
        int32_t& slot = record.slots[nth];
        if (slot < 0 && shared != nullptr)
        {
            slot = ClaimSlot(*shared);
            if (slot >= 0)
            {
                shared->faces[slot] = face;
                shared->reversed[slot] = tree.reversed;
                shared->edgeuses[slot] = use;
            }
        }
        builder.edgeuse = use;
        builder.edgeCurve = collapsed ? nullptr : curve;
        if (slot >= 0)
        {
            builder.splitParams = &shared->splitParams[slot];
            builder.trimVertices = &shared->trimVertices[slot];
            builder.trimParams = &shared->trimParams[slot];
        }
        else
        {
            ownLists = true;
            builder.splitParams = &record.splitParams[nth];
            builder.trimVertices = &record.trimVertices[nth];
            builder.trimParams = &record.trimParams[nth];
        }

        TessVars& vars = tree.vars;
        Buffer<BasePoint3D<double>>& x = vars.trimPoints3D;
        Buffer<double>& p = vars.trimParams;
        x.clear();
        p.clear();
        if (!collapsed)
        {
            LinearizeEdge(use, static_cast<IwBSplineCurve*>(curve), a, b, shared);
        }
        const uint64_t n = x.size();
        const IwVertex* start = edge->GetStartVertex();
        const IwVertex* end = edge->GetOtherVertex(start);
        if (n >= 2)
        {
            p[0] = a;
            p[n - 1] = b;
            if (start != nullptr && end != nullptr)
            {
                x[0] = ToPoint(start->GetPoint());
                x[n - 1] = ToPoint(end->GetPoint());
            }
        }
        bool distinct = false;
        for (uint64_t k = 1; k < n && !distinct; ++k)
        {
            distinct = (x[k] - x[0]).LengthSq() > 1e-24;
        }
        if (n >= 2 && distinct)
        {
            builder.trimVertices->reserve(builder.trimVertices->size() + n);
            builder.trimParams->reserve(builder.trimParams->size() + n);
            GetEdgePointUVParams walk;
            const bool walked =
                InitGetEdgePointUV(use, reversed, vars.trimPoints3D2, vars.edgeSampleUVs, p, true, walk);
            // The use's curve at its ends, from the walk where it took them.
            const auto endUV = [&](uint64_t k, double t)
            {
                BasePoint2D<double> sampled;
                return walked && WalkSampleUVAt(walk, k, t, sampled) ? sampled : UVAt(uvCurve, t);
            };
            BasePoint2D<double> uv;
            const uint64_t f = reversed ? n - 1 : 0;
            const BasePoint2D<double> first = endUV(f, reversed ? uvInterval.max : uvInterval.min);
            tree.TransformSrfUVTo01(first.x, first.y, uv);
            builder.ProcessTrimPoint(uv, x[f], p[f]);
            if (walked)
            {
                for (uint64_t i = 1; i + 1 < n; ++i)
                {
                    const uint64_t k = reversed ? n - 1 - i : i;
                    const BasePoint2D<double> raw = GetEdgePointUVAtSample(x[k], k, walk);
                    tree.TransformSrfUVTo01(raw.x, raw.y, uv);
                    builder.ProcessTrimPoint(uv, x[k], p[k]);
                }
            }
            const uint64_t l = reversed ? 0 : n - 1;
            const BasePoint2D<double> last = endUV(l, reversed ? uvInterval.min : uvInterval.max);
            tree.TransformSrfUVTo01(last.x, last.y, uv);
            builder.ProcessTrimPoint(uv, x[l], p[l]);
        }
        else
        {
            const BasePoint2D<double> raw = UVAt(uvCurve, reversed ? uvInterval.max : uvInterval.min);
            BasePoint2D<double> uv{std::clamp((raw.x - tree.uMin) / (tree.uMax - tree.uMin), 0.0, 1.0),
                                   std::clamp((raw.y - tree.vMin) / (tree.vMax - tree.vMin), 0.0, 1.0)};
            const BasePoint3D<double> point =
                n > 0 ? x[0] : (start != nullptr ? ToPoint(start->GetPoint()) : BasePoint3D<double>{});
            builder.ProcessTrimPoint(uv, point, n > 0 ? p[0] : a);
        }
        ++record.uses;
    }

    // Empties every list the face filled for another pass; the shared slots stay claimed.
    void Restart()
    {
        for (auto& [edge, record] : local)
        {
            for (int32_t i = 0; i < 2; ++i)
            {
                record.splitParams[i].clear();
                record.trimParams[i].clear();
                record.trimVertices[i].clear();
                if (record.slots[i] >= 0)
                {
                    record.shared->splitParams[record.slots[i]].clear();
                    record.shared->trimParams[record.slots[i]].clear();
                    record.shared->trimVertices[record.slots[i]].clear();
                }
            }
            record.uses = 0;
        }
    }

    // The face is done: trim points into lists of the face's own, which go now, point nowhere.
    void Finish()
    {
        if (ownLists)
        {
            std::vector<uint64_t>* lastFrom = nullptr;
            bool lastOwn = false;
            tree.vars.trimPointPool.ForEach(
                [&](TrimPoint& point)
                {
                    if (point.edgeVertices == nullptr)
                    {
                        return;
                    }
                    if (point.edgeVertices != lastFrom)
                    {
                        lastFrom = point.edgeVertices;
                        lastOwn = IsOwnList(lastFrom);
                    }
                    if (lastOwn)
                    {
                        point.edgeVertices = nullptr;
                    }
                });
        }
        local.clear();
    }

    bool IsOwnList(const std::vector<uint64_t>* list) const
    {
        for (const auto& [edge, record] : local)
        {
            if (list == &record.trimVertices[0] || list == &record.trimVertices[1])
            {
                return true;
            }
        }
        return false;
    }
};

void UVKdTree::InsertTrims(IwFace* face, IwSurface* surface)
{
    const double brepTolerance = face->GetBrep() != nullptr ? face->GetBrep()->GetTolerance() : tolerance;
    double snap = brepTolerance / 10;
    if (surface != nullptr && surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
    {
        // The box of the control points holds the surface and costs far less
        // than the surface's own box.
        long countU = 0, countV = 0;
        IwTArray<IwPoint3d> points;
        static_cast<IwBSplineSurface*>(surface)->GetControlPoints(countU, countV, points);
        IwExtent3d box;
        for (const IwPoint3d& p : points)
        {
            box.Add(p);
        }
        if (box.valid)
        {
            snap = std::min(snap, box.GetDiagonalLength() * snap);
        }
    }
    IwTArray<IwLoop*> loops;
    face->GetLoops(loops);
    TrimInsertion insertion{*this, face, loops.GetSize(), {}};
    constexpr int c_MaxReinsertions = 20;
    if (!useNURBSNodes && !keepPlanarHoles)
    {
        std::vector<IwLoopuse*> loopuses;
        for (size_t j = 0; j < loops.GetSize(); ++j)
        {
            loopuses.push_back(loops[j]->GetLoopuse(IW_OT_SAME));
        }
        BreakHolesEarly(loopuses);
    }
    for (int pass = 0;; ++pass)
    {
        trimsFailed = false;
        for (size_t j = 0; j < loops.GetSize(); ++j)
        {
            const IwLoopuse* loopuse = loops[j]->GetLoopuse(IW_OT_SAME);
            if (loopuse == nullptr)
            {
                continue;
            }
            TrimBuilder builder;
            builder.tree = this;
            builder.loopKind = j == 0 ? 0 : 1;
            builder.linearCrossings = !useNURBSNodes;
            builder.toleranceSq = snap * snap;
            IwTArray<IwEdgeuse*> uses;
            loopuse->GetEdgeuses(uses);
            for (IwEdgeuse* use : uses)
            {
                insertion.InsertEdgeuse(builder, use);
            }
            builder.End();
            if (builder.failed)
            {
                trimsFailed = true;
                QOR_LOG("meshing: a trim point of a face found no cell to go on into; the face's mesh misses "
                        "part of a loop");
            }
        }
        // Export: a hole lying inside one cell splits that cell, and the trims
        // go in again.
        if (keepPlanarHoles || !useNURBSNodes || pass >= c_MaxReinsertions || !BreakHolesMinimal())
        {
            break;
        }
        ForEachCell([](SurfaceNode* cell) { cell->trimSegments = nullptr; });
        vars.trimPointPool.Reset();
        vars.trimSegmentPool.Reset();
        insertion.Restart();
    }
    insertion.Finish();
}
