#include "tessellation/EdgePointUV.h"
#include "tessellation/EdgeLinearization.h"

#include "kernel/KernelAttributes.h"
#include "kernel/LinearizeHighDensity.h"
#include "objects/CurveUtilities.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
IwFace* FaceOf(const IwEdgeuse* edgeuse)
{
    const IwLoopuse* loopuse = edgeuse->GetLoopuse();
    const IwLoop* loop = loopuse != nullptr ? loopuse->GetLoop() : nullptr;
    return loop != nullptr ? loop->GetFace() : nullptr;
}

BasePoint2D<double> UVAt(const IwCurve* uvCurve, double t)
{
    IwPoint3d p;
    uvCurve->EvaluatePoint(t, p);
    return {p.x, p.y};
}

// A plane maps its parameters affinely, origin + x (u sizeX) + y (v sizeY)
// with orthonormal x and y, so a point's parameters are two dot products: far
// cheaper than lifting samples of the trim and searching them, and exact where
// a trim is parameterised unlike its edge. False for a frame that is not
// orthonormal or a size that is zero, which keep the walk.
bool SetPlaneMap(const IwSurface* surface, GetEdgePointUVParams& walk)
{
    if (!surface->IsKindOf(IW_TYPE_PLANE))
    {
        return false;
    }
    const auto* plane = static_cast<const IwPlane*>(surface);
    IwAxis2Placement frame;
    plane->GetCanonical(frame);
    const IwVector3d& x = frame.GetXAxis();
    const IwVector3d& y = frame.GetYAxis();
    const IwPoint2d& size = plane->GetSize();
    if (std::abs(x.Dot(y)) > 1e-12 || std::abs(x.Length() - 1) > 1e-12 || std::abs(y.Length() - 1) > 1e-12 ||
        !std::isfinite(1 / size.x) || !std::isfinite(1 / size.y))
    {
        return false;
    }
    const IwPoint3d& origin = frame.GetOrigin();
    walk.affine = true;
    walk.origin = {origin.x, origin.y, origin.z};
    walk.uAxis = BasePoint3D<double>{x.x, x.y, x.z} * (1 / size.x);
    walk.vAxis = BasePoint3D<double>{y.x, y.y, y.z} * (1 / size.y);
    return true;
}

// Scratch lists kept per thread for the evaluations of a walk's samples.
struct EvaluationScratch
{
    std::vector<double> shifted;
    std::vector<IwPoint3d> points;
    std::vector<IwPoint2d> uvs;
};

// Reached through a call kept out of line: in the shared library the compiler finds a thread-local
// afresh (a call of its own) at each use, in every turn of a loop, while a call's result stays put.
[[gnu::noinline]] EvaluationScratch& ThreadEvaluationScratch()
{
    thread_local EvaluationScratch scratch;
    return scratch;
}

BasePoint2D<double> PlaneUV(const BasePoint3D<double>& point, const GetEdgePointUVParams& walk)
{
    const BasePoint3D<double> offset = point - walk.origin;
    return {offset.Dot(walk.uAxis), offset.Dot(walk.vAxis)};
}
// The UV the walk took at a sample whose parameter is t exactly: the
// use's curve was evaluated there when the walk was prepared.
bool SampleUVAtParam(const GetEdgePointUVParams& walk, double t, BasePoint2D<double>& uv)
{
    const Buffer<double>& params = *walk.sampleParams;
    const uint64_t count = params.size();
    const uint64_t ends[2] = {walk.index, walk.reversed ? walk.index - 1 : walk.index + 1};
    for (const uint64_t k : ends)
    {
        if (k < count && params[k] == t && k < walk.sampleUVs->size())
        {
            uv = (*walk.sampleUVs)[k];
            return true;
        }
    }
    return false;
}
} // namespace

double EdgeuseParamShift(const IwEdgeuse* edgeuse)
{
    const IwEdge* edge = edgeuse != nullptr ? edgeuse->GetEdge() : nullptr;
    const IwCurve* curve = edge != nullptr ? GetTrimmedCurveOfEdge(edge) : nullptr;
    const IwCurve* uvCurve = edgeuse != nullptr ? edgeuse->GetParameterSpaceCurve() : nullptr;
    if (curve == nullptr || uvCurve == nullptr)
    {
        return 0;
    }
    const IwExtent1d own = curve->GetNaturalInterval();
    const IwExtent1d uv = uvCurve->GetNaturalInterval();
    const double length = own.max - own.min;
    const double tolerance = 1e-9 * std::max({1.0, std::abs(own.min), std::abs(uv.min), length});
    if (std::abs((uv.max - uv.min) - length) > tolerance || std::abs(uv.min - own.min) <= tolerance)
    {
        return 0;
    }
    return uv.min - own.min;
}

bool InitGetEdgePointUV(IwEdgeuse* edgeuse, bool reversed, Buffer<BasePoint3D<double>>& samplePoints,
                        Buffer<BasePoint2D<double>>& sampleUVs, Buffer<double>& sampleParams, bool keepParams,
                        GetEdgePointUVParams& out)
{
    IwEdge* edge = edgeuse != nullptr ? edgeuse->GetEdge() : nullptr;
    IwCurve* curve = edge != nullptr ? GetTrimmedCurveOfEdge(edge) : nullptr;
    IwCurve* uvCurve = edgeuse != nullptr ? edgeuse->GetParameterSpaceCurve() : nullptr;
    IwFace* face = edgeuse != nullptr ? FaceOf(edgeuse) : nullptr;
    IwSurface* surface = face != nullptr ? face->GetSurface() : nullptr;
    if (curve == nullptr || uvCurve == nullptr || surface == nullptr)
    {
        return false;
    }
    const double shift = EdgeuseParamShift(edgeuse);
    out = GetEdgePointUVParams{};
    out.edgeuse = edgeuse;
    out.shift = shift;
    out.samplePoints = &samplePoints;
    out.sampleParams = &sampleParams;
    out.sampleUVs = &sampleUVs;
    out.reversed = reversed;
    if (SetPlaneMap(surface, out))
    {
        samplePoints.clear();
        sampleUVs.clear();
        return true;
    }
    if (!keepParams)
    {
        // Each curve's own parameters: a spline's high-density samples, another's ends.
        Buffer<double> lists[2];
        Buffer<BasePoint3D<double>> points;
        IwCurve* const curves[2] = {curve, uvCurve};
        for (int i = 0; i < 2; ++i)
        {
            if (curves[i]->IsKindOf(IW_TYPE_BSPLINE_CURVE))
            {
                auto* spline = static_cast<IwBSplineCurve*>(curves[i]);
                LinearizeCurveHighDensity(spline, 0, GetControlPolygonLength(spline) / 50, 1, points, lists[i]);
            }
            else
            {
                const IwExtent1d interval = curves[i]->GetNaturalInterval();
                lists[i].push_back(interval.min);
                lists[i].push_back(interval.max);
            }
            // The UV curve's parameters are brought onto the edge curve's range.
            if (i == 1)
            {
                for (uint64_t k = 0; k < lists[i].size(); ++k)
                {
                    lists[i][k] -= shift;
                }
            }
        }
        std::vector<double> merged;
        MergeEdgeParams(&lists[0][0], lists[0].size(), &lists[1][0], lists[1].size(),
                        curve->GetNaturalInterval().min, merged, sampleParams);
    }
    // The use's curve and the surface each evaluated over the whole list in one call.
    const uint64_t count = sampleParams.size();
    EvaluationScratch& kept = ThreadEvaluationScratch();
    std::vector<double>& shifted = kept.shifted;
    std::vector<IwPoint3d>& points = kept.points;
    std::vector<IwPoint2d>& uvs = kept.uvs;
    const double* ts = count > 0 ? &sampleParams[0] : nullptr;
    if (shift != 0)
    {
        shifted.assign(ts, ts + count);
        for (double& t : shifted)
        {
            t += shift;
        }
        ts = shifted.data();
    }
    points.resize(count);
    uvs.resize(count);
    samplePoints.clear();
    sampleUVs.clear();
    samplePoints.reserve(count);
    sampleUVs.reserve(count);
    if (uvCurve->EvaluatePoints(ts, count, points.data()) != IW_SUCCESS)
    {
        return false;
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        uvs[i] = {points[i].x, points[i].y};
        sampleUVs.push_back({points[i].x, points[i].y});
    }
    if (surface->EvaluatePoints(uvs.data(), count, points.data()) != IW_SUCCESS)
    {
        return false;
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        samplePoints.push_back({points[i].x, points[i].y, points[i].z});
    }
    const double tolerance = std::max(edge->GetTolerance(), 0.01);
    // A thousandth of the model's tolerance: a UV taken this way lifts to
    // within it of its point, far below any distance the mesh resolves.
    const IwBrep* brep = edge->GetBrep();
    const double sampleTolerance = 1e-3 * (brep != nullptr ? brep->GetTolerance() : edge->GetTolerance());
    out.toleranceSquared = tolerance * tolerance;
    out.sampleToleranceSquared = sampleTolerance * sampleTolerance;
    out.index = reversed && sampleParams.size() > 0 ? sampleParams.size() - 1 : 0;
    out.param = sampleParams.size() > 0 ? sampleParams[out.index] : 0;
    return true;
}

BasePoint2D<double> GetEdgePointUV(const BasePoint3D<double>& point, GetEdgePointUVParams& walk)
{
    if (walk.affine)
    {
        return PlaneUV(point, walk);
    }
    const Buffer<BasePoint3D<double>>& samples = *walk.samplePoints;
    const Buffer<double>& params = *walk.sampleParams;
    const int64_t dir = walk.reversed ? -1 : 1;
    const int64_t end = walk.reversed ? 0 : int64_t(samples.size()) - 1;
    double candidate = walk.param;
    double best = 0;
    bool found = false;
    for (int64_t s = int64_t(walk.index); s != end && s >= 0 && s + dir >= 0 && s + dir < int64_t(samples.size());
         s += dir)
    {
        const BasePoint3D<double>& a = samples[uint64_t(s)];
        const BasePoint3D<double>& b = samples[uint64_t(s + dir)];
        const BasePoint3D<double> ab = b - a;
        const double lengthSq = ab.LengthSq();
        const double f = lengthSq <= c_ZeroLengthSq ? 0.5 : std::clamp((point - a).Dot(ab) / lengthSq, 0.0, 1.0);
        const double d = (a + ab * f - point).LengthSq();
        if (!found || d <= best)
        {
            best = d;
            found = true;
            walk.index = uint64_t(s);
            candidate = params[uint64_t(s)] + f * (params[uint64_t(s + dir)] - params[uint64_t(s)]);
        }
        else if (best <= walk.toleranceSquared)
        {
            break;
        }
    }
    candidate = walk.reversed ? std::min(candidate, walk.param) : std::max(candidate, walk.param);
    walk.param = candidate;
    BasePoint2D<double> uv;
    if (SampleUVAtParam(walk, candidate, uv))
    {
        return uv;
    }
    return UVAt(walk.edgeuse->GetParameterSpaceCurve(), candidate + walk.shift);
}

BasePoint2D<double> GetEdgePointUVAtSample(const BasePoint3D<double>& point, uint64_t sample,
                                           GetEdgePointUVParams& walk, bool* fromSample)
{
    if (walk.affine)
    {
        if (fromSample != nullptr)
        {
            *fromSample = true;
        }
        return PlaneUV(point, walk);
    }
    const Buffer<BasePoint3D<double>>& samples = *walk.samplePoints;
    const Buffer<double>& params = *walk.sampleParams;
    const uint64_t count = samples.size();
    // The walk never goes back.
    if (sample >= count || (walk.reversed ? params[sample] > walk.param : params[sample] < walk.param) ||
        (samples[sample] - point).LengthSq() > walk.sampleToleranceSquared)
    {
        if (fromSample != nullptr)
        {
            *fromSample = false;
        }
        return GetEdgePointUV(point, walk);
    }
    if (fromSample != nullptr)
    {
        *fromSample = true;
    }
    // The walk goes on from the segment that ends at this sample.
    if (walk.reversed)
    {
        walk.index = std::min(sample + 1, count - 1);
    }
    else
    {
        walk.index = sample > 0 ? sample - 1 : 0;
    }
    walk.param = params[sample];
    return (*walk.sampleUVs)[sample];
}

bool WalkSampleUVAt(const GetEdgePointUVParams& walk, uint64_t sample, double t, BasePoint2D<double>& uv)
{
    if (walk.affine || walk.sampleParams == nullptr || walk.sampleUVs == nullptr ||
        walk.sampleUVs->size() != walk.sampleParams->size() || sample >= walk.sampleUVs->size() ||
        (*walk.sampleParams)[sample] + walk.shift != t)
    {
        return false;
    }
    uv = (*walk.sampleUVs)[sample];
    return true;
}
