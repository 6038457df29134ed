// The hit test of viewports that have no hit-test map: the visible objects are projected on the processor
// instead of being read back from an off-screen picture.  Curves and edges are found through their
// segments within the radius; a face only when the pixel lies on one of its triangles, the front-most
// face at that pixel only, and a curve behind that face counts as occluded.

#include "database/BRepDisplayMeshes.h"
#include "database/SelectionViewport.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveLinearize.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "runtime/ScreenBoundingBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double c_LinearizeTolerance = 1;
// Depths closer than this (pixel clip space) count as equal, so that edges lying on their faces are seen.
constexpr double c_DepthTolerance = 1e-4;

struct Probe
{
    const SelectionViewport& viewport;
    double x, y;
    double radiusSquared;
    Buffer<BasePoint3D<double>> points;
    Buffer<uint64_t> breaks;
};

// Whether the box's projection comes within the radius of the probe; a box that reaches behind the eye
// always may.
bool NearProbe(const Probe& probe, BoundingBox box)
{
    if (!box.valid)
        return false;
    box.UpdateBoxPoints();
    ScreenBoundingBox screen;
    screen.AddBBox(probe.viewport.GetProjection(), box);
    const double radius = std::sqrt(probe.radiusSquared);
    return !screen.IsDisjointFromWindow({probe.x - radius, probe.y - radius}, {probe.x + radius, probe.y + radius});
}

bool Pickable(const GeomObjectBase* object)
{
    return !object->HasFlag(ObjectFlags::Hidden | ObjectFlags::NotHitTestable) &&
           object->GetObjectDatabaseState() != ObjectDatabaseState_Removed;
}

// Squared screen distance from the probe to the segment ab (pixel clip space), with the depth there.
void SegmentDistance(const Probe& probe, const BasePoint3D<double>& a, const BasePoint3D<double>& b,
                     double& distance, double& depth)
{
    BasePoint3D<double> ends[2] = {a, b};
    BasePoint2D<double> screen[2];
    probe.viewport.GetProjection().PixelClipSpacePointsToScreen(2, ends, screen);
    const double dx = screen[1].x - screen[0].x, dy = screen[1].y - screen[0].y;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((probe.x - screen[0].x) * dx + (probe.y - screen[0].y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = screen[0].x + t * dx - probe.x, py = screen[0].y + t * dy - probe.y;
    distance = px * px + py * py;
    depth = a.z + t * (b.z - a.z);
}

// The nearest point of the polyline runs in the probe's buffers.
bool NearestOnRuns(const Probe& probe, double& distance, double& depth)
{
    distance = std::numeric_limits<double>::max();
    const uint64_t count = probe.points.size();
    for (uint64_t k = 0; k < probe.breaks.size(); ++k)
    {
        const uint64_t end = k + 1 < probe.breaks.size() ? probe.breaks[k + 1] : count;
        for (uint64_t i = probe.breaks[k]; i + 1 < end; ++i)
        {
            double d, z;
            SegmentDistance(probe, probe.points[i], probe.points[i + 1], d, z);
            if (d < distance)
            {
                distance = d;
                depth = z;
            }
        }
    }
    return distance <= probe.radiusSquared;
}

struct CurveHit
{
    HitTestObjectEntry entry;
    double depth = 0;
};

void ProbeCurve(Probe& probe, const Curve& curve, std::vector<CurveHit>& hits)
{
    BoundingBox box;
    if (!curve.GetBoundingBox(box) || !NearProbe(probe, box))
        return;
    for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
    {
        CurveSegment* segment = curve.GetSegment(i);
        LinearizeCurveSegment(*segment, probe.points, probe.breaks, c_LinearizeTolerance,
                              probe.viewport.GetProjection(), probe.viewport.GetLineDrawMatrix(), nullptr,
                              nullptr);
        double distance, depth;
        if (NearestOnRuns(probe, distance, depth))
            hits.push_back({{segment, distance, false}, depth});
    }
}

void ProbeLine(Probe& probe, ConstructionLine& line, std::vector<CurveHit>& hits)
{
    const BasePoint3D<double> ends[2] = {line.GetLine().start, line.GetLine().end};
    LinearizePolyline(2, ends, probe.points, probe.breaks, c_LinearizeTolerance, probe.viewport.GetProjection(),
                      probe.viewport.GetLineDrawMatrix(), nullptr);
    double distance, depth;
    if (NearestOnRuns(probe, distance, depth))
        hits.push_back({{&line, distance, false}, depth});
}

// The depth of the face's triangles under the probe, when any lies under it.
bool FaceDepthAt(const Probe& probe, const Face& face, double& depth)
{
    const DisplayMeshList* meshes = GetFaceDisplayMeshes(&face);
    if (!meshes)
        return false;
    BoundingBox box;
    box.Union(*meshes);
    if (!NearProbe(probe, box))
        return false;
    bool found = false;
    for (const DisplayMesh& mesh : *meshes)
        for (uint32_t t = 0; t < mesh.TriangleCount(); ++t)
        {
            BasePoint3D<double> world[3], clip[3];
            for (int k = 0; k < 3; ++k)
            {
                const DisplayMeshVertex& v = mesh.Corner(t, k);
                world[k] = {v.x, v.y, v.z};
            }
            if (!probe.viewport.IsInFrontOfEye(world[0], 0) || !probe.viewport.IsInFrontOfEye(world[1], 0) ||
                !probe.viewport.IsInFrontOfEye(world[2], 0))
                continue;
            probe.viewport.GetProjection().ProjectPointsToPixelClipSpace(world, 3, clip);
            BasePoint2D<double> s[3];
            probe.viewport.GetProjection().PixelClipSpacePointsToScreen(3, clip, s);
            const double area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x);
            if (area == 0)
                continue;
            const double w1 = ((probe.x - s[0].x) * (s[2].y - s[0].y) - (probe.y - s[0].y) * (s[2].x - s[0].x)) / area;
            const double w2 = ((s[1].x - s[0].x) * (probe.y - s[0].y) - (s[1].y - s[0].y) * (probe.x - s[0].x)) / area;
            const double w0 = 1 - w1 - w2;
            if (w0 < 0 || w1 < 0 || w2 < 0)
                continue;
            const double z = w0 * clip[0].z + w1 * clip[1].z + w2 * clip[2].z;
            if (!found || z < depth)
                depth = z;
            found = true;
        }
    return found;
}

void ProbeLayer(Probe& probe, const VisibleObjectCache& cache, std::vector<CurveHit>& curves, Face*& frontFace,
                double& frontDepth)
{
    for (Curve* curve : cache.curves)
        if (Pickable(curve))
            ProbeCurve(probe, *curve, curves);
    for (ConstructionLine* line : cache.constructionLines)
        if (Pickable(line))
            ProbeLine(probe, *line, curves);
    for (BRep* brep : cache.breps)
        if (BoundingBox box; Pickable(brep) && brep->GetBoundingBox(box) && NearProbe(probe, box))
            for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
                if (Pickable(edge.Get()))
                    ProbeCurve(probe, *edge, curves);
    for (Face* face : cache.faces)
    {
        double depth;
        if (Pickable(face) && Pickable(face->GetParentBRep()) && FaceDepthAt(probe, *face, depth) &&
            (!frontFace || depth < frontDepth))
        {
            frontFace = face;
            frontDepth = depth;
        }
    }
}
} // namespace

bool SelectionViewport::FindHitTestObjects(int x, int y, int radius, std::vector<HitTestObjectEntry>& entries)
{
    entries.clear();
    if (GetWidth() <= 0 || GetHeight() <= 0)
        return false;
    Probe probe{*this, double(x), double(y), double(radius) * radius, {}, {}};
    std::vector<CurveHit> curves;
    Face* frontFace = nullptr;
    double frontDepth = 0;
    ProbeLayer(probe, GetStaticVisibleCache(), curves, frontFace, frontDepth);
    ProbeLayer(probe, GetDynamicVisibleCache(), curves, frontFace, frontDepth);
    for (CurveHit& hit : curves)
    {
        hit.entry.occluded = frontFace && frontDepth + c_DepthTolerance < hit.depth;
        entries.push_back(hit.entry);
    }
    if (frontFace)
        entries.push_back({frontFace, 0, false});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HitTestObjectEntry& a, const HitTestObjectEntry& b)
                     { return a.distance < b.distance || (a.distance == b.distance && !a.occluded && b.occluded); });
    return true;
}
