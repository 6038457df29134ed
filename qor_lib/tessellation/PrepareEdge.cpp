#include "tessellation/PrepareEdge.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/SurfaceUtilities.h"
#include "runtime/Log.h"
#include "tessellation/EdgeLinearization.h"
#include "tessellation/EdgePointUV.h"
#include "tessellation/SeamExtension.h"
#include "tessellation/TessVars.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
BasePoint3D<double> CurveAt(const IwCurve* curve, double t)
{
    IwPoint3d p;
    curve->EvaluatePoint(t, p);
    return {p.x, p.y, p.z};
}

// Whether the edge use runs along a constant parameter of its face, as
// IsIsoparm decides from its trim curve's box. The trim curve's control points
// hold that box in their hull and its ends in their first and last, so they
// settle nearly every use without bounding the curve; a margin leaves answers
// that rounding could tip to IsIsoparm.
bool IsIsoparmUse(IwEdgeuse* edgeuse)
{
    const IwLoopuse* loopuse = edgeuse->GetLoopuse();
    const IwFaceuse* faceuse = loopuse != nullptr ? loopuse->GetFaceuse() : nullptr;
    const IwFace* face = faceuse != nullptr ? faceuse->GetFace() : nullptr;
    const IwSurface* surface = face != nullptr ? face->GetSurface() : nullptr;
    const IwCurve* uvCurve = edgeuse->GetParameterSpaceCurve();
    if (surface == nullptr || uvCurve == nullptr)
    {
        return false;
    }
    const auto* bspline =
        uvCurve->IsKindOf(IW_TYPE_BSPLINE_CURVE) ? static_cast<const IwBSplineCurve*>(uvCurve) : nullptr;
    const long count = bspline != nullptr ? bspline->GetControlPointCount() : 0;
    if (count >= 2)
    {
        // Every use of every edge asks: the copies go to the thread's scratch.
        thread_local std::vector<double> knots, points;
        knots.resize(size_t(count + bspline->GetDegree() + 1));
        points.resize(4 * size_t(count));
        bspline->CopyHomogeneousData(knots.data(), points.data());
        double u[2] = {1e300, -1e300}, v[2] = {1e300, -1e300};
        bool positive = true;
        for (size_t i = 0; i < size_t(count); ++i)
        {
            const double* h = &points[4 * i];
            positive = positive && h[3] > 0;
            u[0] = std::min(u[0], h[0] / h[3]);
            u[1] = std::max(u[1], h[0] / h[3]);
            v[0] = std::min(v[0], h[1] / h[3]);
            v[1] = std::max(v[1], h[1] / h[3]);
        }
        const IwExtent2d domain = surface->GetNaturalUVDomain();
        const double toleranceU = domain.u.GetLength() * 1e-6;
        const double toleranceV = domain.v.GetLength() * 1e-6;
        const double* first = &points[0];
        const double* last = &points[4 * size_t(count - 1)];
        if (positive && (u[1] - u[0] < toleranceU * (1 - 1e-9) || v[1] - v[0] < toleranceV * (1 - 1e-9)))
        {
            return true;
        }
        if (positive && std::abs(last[0] / last[3] - first[0] / first[3]) > toleranceU * (1 + 1e-9) &&
            std::abs(last[1] / last[3] - first[1] / first[3]) > toleranceV * (1 + 1e-9))
        {
            return false;
        }
    }
    return IsIsoparm(edgeuse, nullptr, nullptr);
}

// The shared polyline's points at its parameters, evaluated along the curve in one call.
void EvaluatePolylinePoints(const IwCurve* curve, TessEdgeData& edge)
{
    const size_t n = edge.params.size();
    thread_local std::vector<IwPoint3d> points;
    points.resize(n);
    edge.points.clear();
    edge.points.reserve(n);
    if (curve->EvaluatePoints(edge.params.data(), n, points.data()) != IW_SUCCESS)
    {
        for (double t : edge.params)
        {
            edge.points.push_back(CurveAt(curve, t));
        }
        return;
    }
    for (const IwPoint3d& p : points)
    {
        edge.points.push_back({p.x, p.y, p.z});
    }
}

bool Assigned(uint64_t vertex) { return vertex != c_UnassignedVertex; }

// The slot's UV and normal at every shared point, normalised to the domain the face is meshed over.
void ComputeSlotUVs(TessEdgeData& edge, int slot, const TessFaceData& faceData)
{
    IwFace* face = edge.faces[slot];
    IwEdgeuse* edgeuse = edge.edgeuses[slot];
    IwSurface* surface = face != nullptr ? face->GetSurface() : nullptr;
    IwCurve* uvCurve = edgeuse != nullptr ? edgeuse->GetParameterSpaceCurve() : nullptr;
    if (surface == nullptr || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE) || uvCurve == nullptr)
    {
        return;
    }
    const size_t n = edge.points.size();
    std::vector<BasePoint2D<double>>& uvs = edge.uvs[slot];
    std::vector<BasePoint3D<double>>& normals = edge.normals[slot];
    uvs.clear();
    normals.clear();
    uvs.reserve(n);
    normals.reserve(n);
    IwExtent2d domain{{1e20, -1e20}, {1e20, -1e20}};
    if (faceData.meshDomain)
    {
        domain = *faceData.meshDomain;
    }
    else
    {
        GetFaceMeshDomain(face, domain);
    }
    const double du = domain.u.max - domain.u.min;
    const double dv = domain.v.max - domain.v.min;
    const double uScale = du > 1e-12 ? 1 / du : 1;
    const double vScale = dv > 1e-12 ? 1 / dv : 1;

    std::vector<BasePoint2D<double>> raw;
    raw.reserve(n);
    const IwExtent1d interval = uvCurve->GetNaturalInterval();
    // The use's curve at its ends; the walk's first and last samples are these
    // points where they were taken at the same parameters.
    BasePoint2D<double> start, end;
    bool endsFound = false;
    raw.push_back({});
    if (n > 2)
    {
        TessVars& vars = GetTessVars();
        GetEdgePointUVParams walk;
        // An edge use's UV curve nearly always shares the edge curve's
        // parameter, and the shared points themselves then make samples good
        // enough: each found UV must lift to within the walk's tolerance of its
        // point. A use parameterised otherwise is walked along dense samples.
        Buffer<double>& samples = vars.edgeSampleParams;
        samples.clear();
        samples.reserve(n);
        for (double t : edge.params)
        {
            samples.push_back(t);
        }
        bool onSamples =
            InitGetEdgePointUV(edgeuse, false, vars.trimPoints3D2, vars.edgeSampleUVs, samples, true, walk);
        endsFound = onSamples && WalkSampleUVAt(walk, 0, interval.min, start) &&
                    WalkSampleUVAt(walk, n - 1, interval.max, end);
        for (size_t i = 1; onSamples && i + 1 < n; ++i)
        {
            bool fromSample = false;
            const BasePoint2D<double> uv = GetEdgePointUVAtSample(edge.points[i], i, walk, &fromSample);
            if (!fromSample)
            {
                IwPoint3d lifted;
                surface->EvaluatePoint({uv.x, uv.y}, lifted);
                const BasePoint3D<double> offset{lifted.x - edge.points[i].x, lifted.y - edge.points[i].y,
                                                 lifted.z - edge.points[i].z};
                onSamples = offset.LengthSq() <= walk.toleranceSquared;
            }
            raw.push_back(uv);
        }
        if (!onSamples)
        {
            raw.resize(1);
            if (InitGetEdgePointUV(edgeuse, false, vars.trimPoints3D2, vars.edgeSampleUVs, samples, false, walk))
            {
                for (size_t i = 1; i + 1 < n; ++i)
                {
                    raw.push_back(GetEdgePointUV(edge.points[i], walk));
                }
            }
        }
    }
    if (!endsFound)
    {
        IwPoint3d p0, p1;
        uvCurve->EvaluatePoint(interval.min, p0);
        uvCurve->EvaluatePoint(interval.max, p1);
        start = {p0.x, p0.y};
        end = {p1.x, p1.y};
    }
    raw[0] = start;
    if (n > 1)
    {
        raw.push_back(end);
    }
    if (raw.size() != n)
    {
        return;
    }
    for (const BasePoint2D<double>& uv : raw)
    {
        IwVector3d normal;
        surface->EvaluateNormal({uv.x, uv.y}, normal);
        const BasePoint3D<double> nrm{normal.x, normal.y, normal.z};
        normals.push_back(edge.reversed[slot] ? -nrm : nrm);
        uvs.push_back({std::clamp((uv.x - domain.u.min) * uScale, 0.0, 1.0),
                       std::clamp((uv.y - domain.v.min) * vScale, 0.0, 1.0)});
    }
}
// Drops the shared points that lie within the merge distance of the point
// kept before them or of the next point a face keeps a vertex at, and renumbers
// the insertions. Each face collapses such near-duplicates in its own polygons
// in its own walking order, so a face would keep a point its neighbour drops,
// or drop the corner its neighbour keeps, and the edge would open; thinned
// here, both faces get the same points. Points where a face keeps a vertex
// (its ends and cuts, flagged in keep) always stay; the ends are where the
// faces put them, at the edge's vertices.
void ThinSharedPoints(TessEdgeData& edge, const std::vector<bool>& keep, const BasePoint3D<double> ends[2],
                      double mergeDist)
{
    const size_t n = edge.points.size();
    if (!(mergeDist > 0) || n < 3 || keep.size() != n)
    {
        return;
    }
    const auto position = [&](size_t k) -> const BasePoint3D<double>& {
        return k == 0 ? ends[0] : k + 1 == n ? ends[1] : edge.points[k];
    };
    const double mergeDistSq = mergeDist * mergeDist;
    std::vector<uint64_t> renumbered(n);
    std::vector<bool> dropped(n, false);
    size_t lastKept = 0;
    size_t nextKept = 0;
    size_t count = 0;
    for (size_t k = 0; k < n; ++k)
    {
        if (nextKept < k)
        {
            nextKept = k;
            while (!keep[nextKept])
            {
                ++nextKept;
            }
        }
        dropped[k] = !keep[k] && ((position(k) - position(lastKept)).LengthSq() < mergeDistSq ||
                                  (position(k) - position(nextKept)).LengthSq() < mergeDistSq);
        renumbered[k] = count;
        if (!dropped[k])
        {
            lastKept = k;
            ++count;
        }
    }
    if (count == n)
    {
        return;
    }
    for (int s = 0; s < 2; ++s)
    {
        if (edge.inserts[s] == nullptr)
        {
            continue;
        }
        for (auto info = edge.inserts[s]->begin(); info != edge.inserts[s]->end();)
        {
            const uint64_t from = renumbered[info->firstPoint - 1];
            const uint64_t to = renumbered[info->firstPoint + info->count];
            info->firstPoint = from + 1;
            info->count = to - from - 1;
            info = info->count == 0 ? edge.inserts[s]->erase(info) : std::next(info);
        }
    }
    size_t out = 0;
    for (size_t k = 0; k < n; ++k)
    {
        if (!dropped[k])
        {
            edge.params[out] = edge.params[k];
            edge.points[out] = edge.points[k];
            ++out;
        }
    }
    edge.params.resize(out);
    edge.points.resize(out);
}
} // namespace

bool PrepareEdge(TessEdgeData& edge, TessFaceMap& faceMap, double angleDegrees, double avoidSmallerThan,
                 double roughAngleDegrees, bool fillIsoparms)
{
    if (edge.numFaces == 0)
    {
        // No face registered: an edge without a B-spline curve, meshed by no face here.
        return true;
    }
    if (edge.numFaces > 2)
    {
        QOR_LOG("mesh export: an edge of " << edge.numFaces << " faces keeps each face's own vertices");
        return false;
    }
    const bool twoFaces = edge.numFaces == 2;
    const int other = twoFaces ? 1 : 0;
    for (int s = 0; s < 2; ++s)
    {
        if (!edge.trimParams[s].empty() && edge.trimParams[s].front() > edge.trimParams[s].back())
        {
            std::reverse(edge.splitParams[s].begin(), edge.splitParams[s].end());
            std::reverse(edge.trimParams[s].begin(), edge.trimParams[s].end());
            std::reverse(edge.trimVertices[s].begin(), edge.trimVertices[s].end());
        }
    }
    bool isoparm = false;
    for (int s = 0; s < edge.numFaces && !fillIsoparms; ++s)
    {
        isoparm = isoparm || (edge.edgeuses[s] != nullptr && IsIsoparmUse(edge.edgeuses[s]));
    }
    IwEdge* kernelEdge = edge.edgeuses[0] != nullptr ? edge.edgeuses[0]->GetEdge() : nullptr;
    IwCurve* curve = kernelEdge != nullptr ? GetTrimmedCurveOfEdge(kernelEdge) : nullptr;
    if (curve == nullptr || !curve->IsKindOf(IW_TYPE_BSPLINE_CURVE))
    {
        return true;
    }
    const IwExtent1d interval = curve->GetNaturalInterval();
    const double t0 = interval.min;
    const double t1 = interval.max;
    const double paramTol = 1e-6 * (t1 - t0);
    const double mergeTol = 0.5 * (kernelEdge->GetBrep() != nullptr ? kernelEdge->GetBrep()->GetTolerance() : 0);
    // A face that runs the edge backwards maps its parameters through the
    // interval and may miss its ends by a rounding error; the walk below finds
    // cuts and ends by equality.
    for (int s = 0; s < edge.numFaces; ++s)
    {
        for (std::vector<double>* list : {&edge.trimParams[s], &edge.splitParams[s]})
        {
            for (double& t : *list)
            {
                if (std::abs(t - t0) < paramTol)
                {
                    t = t0;
                }
                else if (std::abs(t - t1) < paramTol)
                {
                    t = t1;
                }
            }
        }
    }
    const double angle = angleDegrees * std::numbers::pi / 180;
    const double roughAngle = roughAngleDegrees * std::numbers::pi / 180;

    edge.inserts[0] = std::make_unique<std::list<InsertPointInfo>>();
    edge.inserts[1] = std::make_unique<std::list<InsertPointInfo>>();
    const auto face0 = faceMap.find(edge.faces[0]);
    const auto faceO = twoFaces ? faceMap.find(edge.faces[1]) : face0;
    if (face0 == faceMap.end() || faceO == faceMap.end() || edge.trimParams[0].size() < 2 ||
        edge.trimParams[other].size() < 2)
    {
        QOR_LOG("mesh export: an edge without the points of both its faces gets no shared polyline");
        return false;
    }
    Mesh& m0 = face0->second.mesh;
    Mesh& mO = faceO->second.mesh;

    // The walk lists the polyline's parameters; its points are evaluated after it in one run.
    edge.params.assign(1, t0);
    // The polyline's points where either face keeps a vertex.
    std::vector<size_t> vertexPoints;

    // The end of the edge closes each face's list of cuts for the walk.
    std::vector<double>* appended[2] = {nullptr, nullptr};
    int appendedCount = 0;
    for (int s : {0, other})
    {
        std::vector<double>& split = edge.splitParams[s];
        if (split.empty() || split.back() != t1)
        {
            split.push_back(t1);
            appended[appendedCount++] = &split;
        }
    }

    const std::vector<double>& s0 = edge.splitParams[0];
    const std::vector<double>& sO = edge.splitParams[other];
    const std::vector<double>& tr0 = edge.trimParams[0];
    const std::vector<double>& trO = edge.trimParams[other];
    size_t i = 0, j = 0, w = 0, u = 0;
    uint64_t prevV0 = edge.trimVertices[0].empty() ? c_UnassignedVertex : edge.trimVertices[0][0];
    uint64_t prevVO = edge.trimVertices[other].empty() ? c_UnassignedVertex : edge.trimVertices[other][0];
    uint64_t prevCount0 = 1, prevCountO = 1;
    double lastY = t0, lastZ = t0;
    uint64_t lastYVertex = c_UnassignedVertex, lastZVertex = c_UnassignedVertex;
    TessVars& vars = GetTessVars();
    // Lengths along the whole curve, measured once for all the pieces between
    // cuts, on the faces' dense trim polyline where it covers the curve.
    const IwExtent1d curveInterval = curve->GetNaturalInterval();
    EdgeChordLengths edgeLengths(static_cast<IwBSplineCurve*>(curve),
                                 edge.linearizations.Finest(curveInterval.min, curveInterval.max, 0.5));
    auto vertexOf = [&](int slot, size_t k)
    { return k < edge.trimVertices[slot].size() ? edge.trimVertices[slot][k] : c_UnassignedVertex; };

    while (i < s0.size() && j < sO.size() && w < tr0.size() && u < trO.size())
    {
        double y = s0[i];
        double z = sO[j];
        while (w < tr0.size() && tr0[w] != y)
        {
            ++w;
        }
        while (u < trO.size() && trO[u] != z)
        {
            ++u;
        }
        if (w == tr0.size() || u == trO.size())
        {
            break;
        }
        const uint64_t vY = vertexOf(0, w);
        const uint64_t vZ = vertexOf(other, u);
        bool takeY = true, takeZ = true;
        if (twoFaces)
        {
            // An end of the edge is a vertex its neighbouring edges share too:
            // a cut of the other face close to it stays a point of its own
            // instead of taking the end's place, which would leave this face's
            // end without a partner and cut the walk short.
            const bool yEnd = y == t0 || y == t1;
            const bool zEnd = z == t0 || z == t1;
            bool apart = yEnd != zEnd || (z > y && i + 1 < s0.size() && z > s0[i + 1]) ||
                         (z < y && j + 1 < sO.size() && y > sO[j + 1]);
            bool one = false;
            if (!apart)
            {
                if (std::abs(y - z) < paramTol)
                {
                    one = true;
                }
                else
                {
                    // Two cuts are one point when closer than a fiftieth of
                    // the shorter step either face took to reach its cut.
                    // The decision must not depend on which face holds which
                    // slot (the faces' threads decide that), so both steps
                    // count alike, and a face with no step yet adds nothing.
                    const BasePoint3D<double> pY = CurveAt(curve, y);
                    const BasePoint3D<double> pZ = CurveAt(curve, z);
                    double limit = mergeTol;
                    if (Assigned(lastYVertex) && lastYVertex < m0.vertexCount)
                    {
                        limit = std::min(limit, 0.02 * pY.DistanceTo(m0.positions[lastYVertex]));
                    }
                    if (Assigned(lastZVertex) && lastZVertex < mO.vertexCount)
                    {
                        limit = std::min(limit, 0.02 * pZ.DistanceTo(mO.positions[lastZVertex]));
                    }
                    one = pY.DistanceTo(pZ) < limit;
                }
            }
            if (one)
            {
                if (!((y == t0 && z == t0) || (y == t1 && z == t1)))
                {
                    const double m = (y + z) / 2;
                    const BasePoint3D<double> pM = CurveAt(curve, m);
                    if (Assigned(vY) && vY < m0.vertexCount)
                    {
                        m0.positions[vY] = pM;
                    }
                    if (Assigned(vZ) && vZ < mO.vertexCount)
                    {
                        mO.positions[vZ] = pM;
                    }
                    y = z = m;
                }
            }
            else if (z > y)
            {
                takeZ = false;
            }
            else if (y > z)
            {
                takeY = false;
            }
        }
        const double next = std::min(y, z);
        const double last = std::max(lastY, lastZ);
        if (next > last && next - last > paramTol)
        {
            if (isoparm)
            {
                edge.params.push_back(next);
            }
            else
            {
                Buffer<double>& fill = vars.trimParams2;
                LinearizeEdgeParams(static_cast<IwBSplineCurve*>(curve), edgeLengths, last, next, fill, angle,
                                    avoidSmallerThan, roughAngle);
                if (fill.size() < 2)
                {
                    fill.clear();
                    fill.push_back(last);
                    fill.push_back(next);
                }
                fill[fill.size() - 1] = next;
                for (uint64_t k = 1; k < fill.size(); ++k)
                {
                    edge.params.push_back(fill[k]);
                }
            }
        }
        if (takeY)
        {
            const uint64_t n = edge.params.size();
            if (Assigned(vY) && Assigned(prevV0) && n - prevCount0 >= 2)
            {
                edge.inserts[0]->push_back({prevV0, vY, n - prevCount0 - 1, prevCount0});
            }
            vertexPoints.push_back(n - 1);
            ++i;
            prevV0 = vY;
            lastY = y;
            lastYVertex = vY;
            prevCount0 = n;
        }
        if (takeZ)
        {
            const uint64_t n = edge.params.size();
            if (twoFaces && Assigned(vZ) && Assigned(prevVO) && n - prevCountO >= 2)
            {
                edge.inserts[1]->push_back({prevVO, vZ, n - prevCountO - 1, prevCountO});
            }
            vertexPoints.push_back(n - 1);
            ++j;
            prevVO = vZ;
            lastZ = z;
            lastZVertex = vZ;
            prevCountO = n;
        }
    }
    EvaluatePolylinePoints(curve, edge);
    if (!edge.points.empty())
    {
        std::vector<bool> keep(edge.points.size(), false);
        keep.front() = keep.back() = true;
        for (size_t k : vertexPoints)
        {
            keep[k] = true;
        }
        // The faces put their vertices at the edge's ends where the edge's
        // vertices are (both faces alike), which may lie off the curve by the
        // tolerance.
        const auto endAt = [&](size_t k, bool last)
        {
            const std::vector<double>& params = edge.trimParams[0];
            const std::vector<uint64_t>& vertices = edge.trimVertices[0];
            const bool atEnd = !params.empty() && params.size() == vertices.size() &&
                               (last ? params.back() == t1 : params.front() == t0);
            const uint64_t v = atEnd ? (last ? vertices.back() : vertices.front()) : c_UnassignedVertex;
            return Assigned(v) && v < m0.vertexCount ? m0.positions[v] : edge.points[k];
        };
        const BasePoint3D<double> ends[2] = {endAt(0, false), endAt(edge.points.size() - 1, true)};
        ThinSharedPoints(edge, keep, ends, VertexMergeDistance(kernelEdge->GetBrep()));
    }
    const bool complete = i == s0.size() && j == sO.size();
    if (!complete)
    {
        QOR_LOG("mesh export: a cut of a face is not among its trim points; the edge's polyline ends early");
    }
    for (int k = 0; k < appendedCount; ++k)
    {
        appended[k]->pop_back();
    }
    for (int s = 0; s < edge.numFaces; ++s)
    {
        ComputeSlotUVs(edge, s, s == 0 ? face0->second : faceO->second);
    }
    return complete;
}
