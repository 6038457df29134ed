/*
 * Feeds points, polylines and meshes to AddPointsNoClipping, limited to the part inside a set of
 * planes; without a set, everything passes. Each point gets a byte with one bit for each plane it
 * lies outside of. Zero means inside, a bit shared by all ends of a segment or triangle rules it
 * out whole, and other mixtures are cut at the planes. A false from AddPointsNoClipping stops the
 * work and is returned. AddMesh leaves its flags in a static array for ClipMesh to read, so two
 * meshes cannot be processed at once.
 */
#include "views/ClippingHelper.h"

#include "runtime/DisplayMesh.h"

#include <algorithm>

namespace
{
using P3 = BasePoint3D<double>;

// One bit of a uint8_t for each plane; further planes are ignored. Raising this needs a wider flag
// type throughout, and a wider start value in AddMesh.
constexpr size_t c_MaxClipPlanes = 8;
// A point on a plane, or behind it by mere rounding, counts as inside: a value of -1e-13 is in,
// -1e-11 is out.
constexpr double c_OutsideTolerance = -1e-12;

bool Outside(const BasePlane<double>& plane, const P3& point)
{
    return plane.Value(point) < c_OutsideTolerance;
}

// Where the segment from a to b meets the plane, as a parameter from a; false when it runs along it.
bool CrossingParameter(const BasePlane<double>& plane, const P3& a, const P3& b, double& u)
{
    return plane.IntersectLine(BaseLine3D<double>{a, b}, u);
}

P3 PointVertex(const DisplayMeshVertex& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

std::vector<uint8_t> ClippingHelper::s_MeshClipFlags;

// A point outside planes 0 and 2 only gets 1 | 4 = 5.
uint8_t GetClipFlags(const P3& point, const std::vector<BasePlane<double>>* planes)
{
    uint8_t flags = 0;
    if (!planes)
        return flags;
    const size_t count = std::min(planes->size(), c_MaxClipPlanes);
    for (size_t i = 0; i < count; ++i)
        if (Outside((*planes)[i], point))
            flags |= uint8_t(1u << i);
    return flags;
}

bool ClippingHelper::AddPoints(const P3* points, uint64_t count)
{
    if (!m_Planes)
        return AddPointsNoClipping(points, count);
    for (uint64_t i = 0; i < count; ++i)
        if (GetClipFlags(points[i], m_Planes) == 0 && !AddPointsNoClipping(points + i, 1))
            return false;
    return true;
}

bool ClippingHelper::AddPolyline(const P3* points, uint64_t count)
{
    return m_Planes ? ClipPolyline(points, count) : AddPointsNoClipping(points, count);
}

bool ClippingHelper::ClipPolyline(const P3* points, uint64_t count)
{
    if (count == 0)
        return true;
    uint8_t previous = GetClipFlags(points[0], m_Planes);
    if (previous == 0 && !AddPointsNoClipping(points, 1))
        return false;
    const size_t planeCount = std::min(m_Planes->size(), c_MaxClipPlanes);
    for (uint64_t i = 1; i < count; ++i)
    {
        const uint8_t flags = GetClipFlags(points[i], m_Planes);
        const uint8_t before = previous;
        previous = flags;
        if ((before | flags) == 0)
        {
            if (!AddPointsNoClipping(points + i, 1))
                return false;
            continue;
        }
        // Both ends lie outside the same plane, and so does all between them. Flags 1 and 2 share
        // no bit: such a segment may still pass through the inside and has to be cut.
        if (before & flags)
            continue;
        double enter = 0, exit = 1;
        for (size_t p = 0; p < planeCount; ++p)
        {
            const uint8_t bit = uint8_t(1u << p);
            double u = 0;
            if (!((before | flags) & bit) || !CrossingParameter((*m_Planes)[p], points[i - 1], points[i], u))
                continue;
            // The piece inside runs from the last entry to the first exit. With an entry at 0.25
            // and an exit at 0.75 the middle half is fed; with an entry at 0.75 and an exit at
            // 0.25 the segment misses the inside and nothing is.
            if (before & bit)
                enter = std::max(enter, u);
            if (flags & bit)
                exit = std::min(exit, u);
        }
        if (exit > enter)
        {
            const P3 d = points[i] - points[i - 1];
            // When the end is inside, exit stays 1 and the piece already supplies points[i], so
            // the next segment starts from a point that has been fed.
            const P3 piece[2] = {points[i - 1] + d * enter, points[i - 1] + d * exit};
            if (!AddPointsNoClipping(piece, 2))
                return false;
        }
    }
    return true;
}

bool ClippingHelper::AddMesh(const DisplayMesh& mesh)
{
    if (mesh.vertexCount == 0)
        return true;
    if (!m_Planes)
    {
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        {
            const P3 p = PointVertex(mesh.vertices[i]);
            if (!AddPointsNoClipping(&p, 1))
                return false;
        }
        return true;
    }
    mesh.bounds.UpdateBoxPoints();
    // A bit left in all marks a plane with the whole box outside, and hence the mesh. With any at
    // zero no corner is outside, so the vertex flags can stay zero untested.
    uint8_t all = 0xFF, any = 0;
    for (const P3& corner : mesh.bounds.corners)
    {
        const uint8_t flags = GetClipFlags(corner, m_Planes);
        all &= flags;
        any |= flags;
    }
    if (all)
        return true;
    // Reserved once at the largest mesh size, so that the assign below need not allocate for each
    // mesh.
    if (s_MeshClipFlags.capacity() < c_DisplayMeshMaxVertices)
        s_MeshClipFlags.reserve(c_DisplayMeshMaxVertices);
    s_MeshClipFlags.assign(mesh.vertexCount, 0);
    bool anyVertexOutside = false;
    if (any)
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        {
            s_MeshClipFlags[i] = GetClipFlags(PointVertex(mesh.vertices[i]), m_Planes);
            anyVertexOutside = anyVertexOutside || s_MeshClipFlags[i] != 0;
        }
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
    {
        if (s_MeshClipFlags[i])
            continue;
        const P3 p = PointVertex(mesh.vertices[i]);
        if (!AddPointsNoClipping(&p, 1))
            return false;
    }
    // The inside vertices are fed by now, so ClipMesh has only cut triangles to add. With no
    // vertex outside there are none, even if a corner of the box was.
    return !anyVertexOutside || ClipMesh(mesh);
}

bool ClippingHelper::ClipMesh(const DisplayMesh& mesh)
{
    const size_t planeCount = std::min(m_Planes->size(), c_MaxClipPlanes);
    std::vector<P3> polygon, clipped;
    for (uint32_t t = 0; t < mesh.TriangleCount(); ++t)
    {
        const uint16_t* corner = mesh.indices.get() + 3 * t;
        const uint8_t a = s_MeshClipFlags[corner[0]], b = s_MeshClipFlags[corner[1]], c = s_MeshClipFlags[corner[2]];
        if ((a | b | c) == 0 || (a & b & c))
            continue;
        polygon = {PointVertex(mesh.vertices[corner[0]]), PointVertex(mesh.vertices[corner[1]]),
                   PointVertex(mesh.vertices[corner[2]])};
        // Each plane cuts what the planes before it left. Fewer than three points mean that
        // nothing of the triangle remains.
        for (size_t p = 0; p < planeCount && polygon.size() >= 3; ++p)
        {
            const BasePlane<double>& plane = (*m_Planes)[p];
            clipped.clear();
            bool failed = false;
            const size_t n = polygon.size();
            if (!Outside(plane, polygon[0]))
                clipped.push_back(polygon[0]);
            // Each edge from vertex k − 1 to vertex k, then the closing edge back to the first.
            for (size_t k = 1; k <= n && !failed; ++k)
            {
                const P3& from = polygon[k - 1];
                const P3& to = polygon[k % n];
                const bool fromOut = Outside(plane, from), toOut = Outside(plane, to);
                // The crossing goes in ahead of the vertex it leads to, which keeps the order
                // round the polygon. With only the second corner of a triangle outside, the result
                // is the first corner, two crossings and the third corner.
                if (fromOut != toOut)
                {
                    double u = 0;
                    if (!CrossingParameter(plane, from, to, u))
                        failed = true;
                    else
                        clipped.push_back(from + (to - from) * u);
                }
                // The closing edge adds no vertex, because the first one was dealt with before the
                // loop.
                if (k < n && !toOut && !failed)
                    clipped.push_back(to);
            }
            // Without the swap the polygon keeps the shape it had before this plane, and is fed
            // like that.
            if (failed)
                break;
            polygon.swap(clipped);
        }
        if (polygon.size() >= 3 && !AddPointsNoClipping(polygon.data(), polygon.size()))
            return false;
    }
    return true;
}
