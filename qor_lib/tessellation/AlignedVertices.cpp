#include "tessellation/AlignedVertices.h"

#include "kernel/SurfaceUtilities.h"
#include "runtime/Planarity.h"
#include "tessellation/PolygonTriangulation.h"
#include "tessellation/SeamExtension.h"
#include "tessellation/TessVars.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
enum VertexFlag : uint8_t
{
    RemoveVertex = 1,
    OnTrim = 2,
    HasInsertion = 4,
};

// Shared points to insert between two kept vertices; the pointers refer into
// the edge's record.
struct EdgeEntry
{
    uint64_t count;
    const BasePoint3D<double>* points;
    const BasePoint2D<double>* uvs;
    const BasePoint3D<double>* normals;
    // Inserted from the last towards the first.
    bool reversed;
};

// Ordered vertex pairs as one sortable key.
uint64_t EdgeKey(uint64_t a, uint64_t b) { return (a << 32) | b; }

// The trim edges of a face between vertices it keeps, as ordered vertex pairs.
// Only such pairs are ever looked up, and they are few: a face keeps the trim
// vertices at its edges' ends and cuts only.
class TrimEdgeSet
{
public:
    void Add(uint32_t a, uint32_t b) { keys.push_back(EdgeKey(a, b)); }
    void Seal() { std::sort(keys.begin(), keys.end()); }
    bool Contains(uint32_t a, uint32_t b) const { return std::binary_search(keys.begin(), keys.end(), EdgeKey(a, b)); }

private:
    std::vector<uint64_t> keys;
};

// The shared points to insert per ordered vertex pair; of several entries for
// one pair the first added counts.
class InsertionMap
{
public:
    void Add(uint64_t a, uint64_t b, const EdgeEntry& entry) { entries.push_back({EdgeKey(a, b), entry}); }
    void Seal()
    {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Keyed& x, const Keyed& y) { return x.first < y.first; });
    }
    const EdgeEntry* Find(uint64_t a, uint64_t b) const
    {
        const uint64_t key = EdgeKey(a, b);
        const auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                            [](const Keyed& x, uint64_t k) { return x.first < k; });
        return found != entries.end() && found->first == key ? &found->second : nullptr;
    }

private:
    using Keyed = std::pair<uint64_t, EdgeEntry>;
    std::vector<Keyed> entries;
};

bool Assigned(uint64_t vertex) { return vertex != c_UnassignedVertex; }

// The index of the first value not below x in ascending values. Successive
// searches for a face's trim vertices mostly land close together, so a short
// walk from the previous answer (hint) is tried before a binary search.
size_t LowerBoundNear(const std::vector<double>& values, double x, size_t hint)
{
    size_t i = std::min(hint, values.size());
    for (int step = 0; step < 8; ++step)
    {
        const bool notBelow = i == values.size() || values[i] >= x;
        if (notBelow && (i == 0 || values[i - 1] < x))
        {
            return i;
        }
        i = notBelow ? i - 1 : i + 1;
    }
    return size_t(std::lower_bound(values.begin(), values.end(), x) - values.begin());
}

// For every vertex, the vertex it stands for: a vertex that is not on a trim
// but lies within the distance of a trim vertex (a cell corner the trims pass
// through) is that trim vertex, so that the face's polygons use the point its
// neighbours share. Every other vertex stands for itself. Of several trim
// vertices the nearest wins; among equally near ones the first in a walk over
// the cells of the distance's size around the vertex (x, then y, then z, from
// below), then in vertex order.
std::vector<uint32_t> TrimVertexStandIns(const Mesh& mesh, const std::vector<uint8_t>& flags, double distance)
{
    std::vector<uint32_t> standIn(mesh.vertexCount);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        standIn[v] = v;
    }
    if (!(distance > 0))
    {
        return standIn;
    }
    // The other vertices (cell corners, far fewer than the trim vertices) by
    // their cell along the axis they spread most, then by the axis they spread
    // second most: a trim vertex looks in three cells for a short run along the
    // second axis, which stays short where the corners line up in a grid. A point
    // that is not finite is nobody's neighbour.
    const auto finite = [](const BasePoint3D<double>& p)
    { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    BasePoint3D<double> low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high = -low;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        const BasePoint3D<double>& p = mesh.positions[v];
        if ((flags[v] & OnTrim) == 0 && finite(p))
        {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    }
    const BasePoint3D<double> spread = high - low;
    const double spreads[3] = {spread.x, spread.y, spread.z};
    int axes[3] = {0, 1, 2};
    std::stable_sort(axes, axes + 3, [&](int a, int b) { return spreads[a] > spreads[b]; });
    const auto coordinate = [](const BasePoint3D<double>& p, int axis)
    { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    const auto cellOf = [distance](double x) { return std::floor(x / distance); };
    struct Corner
    {
        double cell;
        double along;
        uint32_t vertex;
        bool operator<(const Corner& o) const
        {
            return cell != o.cell ? cell < o.cell : along != o.along ? along < o.along : vertex < o.vertex;
        }
    };
    std::vector<Corner> sorted;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        const BasePoint3D<double>& p = mesh.positions[v];
        if ((flags[v] & OnTrim) == 0 && finite(p))
        {
            sorted.push_back({cellOf(coordinate(p, axes[0])), coordinate(p, axes[1]), v});
        }
    }
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> cells;
    for (const Corner& c : sorted)
    {
        if (cells.empty() || cells.back() != c.cell)
        {
            cells.push_back(c.cell);
        }
    }
    size_t hint = 0;
    std::vector<double> nearest(sorted.size(), distance * distance);
    std::vector<uint64_t> nearestRank(sorted.size(), 0);
    for (uint32_t t = 0; t < mesh.vertexCount && !sorted.empty(); ++t)
    {
        const BasePoint3D<double>& q = mesh.positions[t];
        if ((flags[t] & OnTrim) == 0 || !finite(q))
        {
            continue;
        }
        // Twice the distance along the second axis: rounding cannot lose a candidate.
        const double cell = cellOf(coordinate(q, axes[0]));
        const double at = coordinate(q, axes[1]);
        // Most trim vertices have no other vertex in the three cells at all.
        hint = LowerBoundNear(cells, cell - 1, hint);
        if (hint == cells.size() || cells[hint] > cell + 1)
        {
            continue;
        }
        for (const double c : {cell - 1, cell, cell + 1})
        {
            for (auto it = std::lower_bound(sorted.begin(), sorted.end(), Corner{c, at - 2 * distance, 0});
                 it != sorted.end() && it->cell == c && it->along <= at + 2 * distance; ++it)
            {
                const uint32_t v = it->vertex;
                const BasePoint3D<double>& p = mesh.positions[v];
                const double dx = cellOf(q.x) - cellOf(p.x);
                const double dy = cellOf(q.y) - cellOf(p.y);
                const double dz = cellOf(q.z) - cellOf(p.z);
                if (std::abs(dx) > 1 || std::abs(dy) > 1 || std::abs(dz) > 1)
                {
                    continue;
                }
                const double d = (q - p).LengthSq();
                const uint64_t rank = (uint64_t((dx + 1) * 9 + (dy + 1) * 3 + (dz + 1)) << 32) | t;
                const size_t k = size_t(it - sorted.begin());
                if (d < nearest[k] || (d == nearest[k] && standIn[v] != v && rank < nearestRank[k]))
                {
                    nearest[k] = d;
                    nearestRank[k] = rank;
                    standIn[v] = t;
                }
            }
        }
    }
    return standIn;
}
// A parameter of a copy of the surface repeated across its seam, moved into
// the surface's own range.
double IntoRange(double t, const IwExtent1d& range)
{
    const double length = range.max - range.min;
    if (length > 0 && (t < range.min - 1e-9 * length || t > range.max + 1e-9 * length))
    {
        t = range.min + std::fmod(std::fmod(t - range.min, length) + length, length);
    }
    return std::clamp(t, range.min, range.max);
}

// The surface's normal at every vertex the polygons use whose normal is
// missing (every vertex when there are no polygons; the others are purged); a
// vertex where the surface has none takes the normal of the corner before it
// in a polygon through it, else none (zero). A zero normal counts as missing:
// a cell corner where the surface has no normal (tangent sides meeting at a
// patch corner) comes with one.
void FillMissingNormals(IwFace* face, bool reversed, const std::optional<IwExtent2d>& meshDomain,
                        const std::vector<MeshFace>& faces, const std::vector<uint32_t>& indices,
                        const std::vector<BasePoint2D<double>>& uvs, std::vector<BasePoint3D<double>>& normals)
{
    const auto missing = [&](uint32_t v)
    { return std::isnan(normals[v].x) || (normals[v].x == 0 && normals[v].y == 0 && normals[v].z == 0); };
    const IwSurface* surface = face->GetSurface();
    std::optional<IwExtent2d> domain = meshDomain;
    std::optional<IwExtent2d> range;
    const auto fill = [&](uint32_t v)
    {
        if (!domain)
        {
            domain.emplace();
            GetFaceMeshDomain(face, *domain);
        }
        if (surface == nullptr)
        {
            return false;
        }
        if (!range)
        {
            range = surface->GetNaturalUVDomain();
        }
        const BasePoint2D<double>& uv = uvs[v];
        const IwPoint2d at{IntoRange(domain->u.min + uv.x * (domain->u.max - domain->u.min), range->u),
                           IntoRange(domain->v.min + uv.y * (domain->v.max - domain->v.min), range->v)};
        IwVector3d normal;
        if (surface->EvaluateNormal(at, normal) != IW_SUCCESS)
        {
            return false;
        }
        const BasePoint3D<double> n{normal.x, normal.y, normal.z};
        normals[v] = reversed ? -n : n;
        return true;
    };
    if (faces.empty())
    {
        for (uint32_t v = 0; v < normals.size(); ++v)
        {
            if (missing(v) && !fill(v))
            {
                normals[v] = {0, 0, 0};
            }
        }
        return;
    }
    bool failed = false;
    for (uint32_t v : indices)
    {
        if (missing(v) && !fill(v))
        {
            failed = true;
        }
    }
    if (!failed)
    {
        return;
    }
    size_t first = 0;
    for (const MeshFace& f : faces)
    {
        for (uint32_t i = 0; i < f.vertexCount; ++i)
        {
            const uint32_t v = indices[first + i];
            const uint32_t before = indices[first + (i + f.vertexCount - 1) % f.vertexCount];
            if (missing(v) && !missing(before))
            {
                normals[v] = normals[before];
            }
        }
        first += f.vertexCount;
    }
    for (uint32_t v : indices)
    {
        if (missing(v))
        {
            normals[v] = {0, 0, 0};
        }
    }
}
} // namespace

void CreateAlignedVertices(IwFace* face, bool reversed, bool planar, const TessEdgeMap& edgeMap, Mesh& mesh,
                           const std::optional<IwExtent2d>& meshDomain, bool triangulate)
{
    TessVars& vars = GetTessVars();
    const uint32_t vertexCount = mesh.vertexCount;
    std::vector<uint8_t>& flags = vars.meshFlags;
    flags.assign(vertexCount, 0);
    auto setFlag = [&](uint64_t vertex, uint8_t flag)
    {
        if (vertex < vertexCount)
        {
            flags[vertex] |= flag;
        }
    };
    auto hasFlag = [&](uint32_t vertex, uint8_t flag) { return vertex < vertexCount && (flags[vertex] & flag) != 0; };
    const double mergeDist = VertexMergeDistance(face->GetBrep());
    const double mergeDistSq = mergeDist * mergeDist;

    TrimEdgeSet trimEdges;
    InsertionMap insertions;

    IwTArray<IwEdge*> edges;
    GetEdges(face, edges);
    for (IwEdge* edge : edges)
    {
        const auto found = edgeMap.find(edge);
        if (found == edgeMap.end() || found->second.numFaces > 2)
        {
            continue;
        }
        const TessEdgeData& data = found->second;
        int slots[2];
        int slotCount = 0;
        if (data.faces[0] != data.faces[1])
        {
            for (int s = 0; s < 2; ++s)
            {
                if (data.faces[s] == face)
                {
                    slots[slotCount++] = s;
                    break;
                }
            }
        }
        else if (data.faces[0] == face)
        {
            // The face lies on both sides of the edge (a seam).
            slots[slotCount++] = 0;
            slots[slotCount++] = 1;
        }
        for (int c = 0; c < slotCount; ++c)
        {
            const int s = slots[c];
            if (data.edgeuses[s] == nullptr)
            {
                continue;
            }
            const bool x = (data.edgeuses[s]->GetOrientation() == IW_OT_OPPOSITE) != reversed;
            const std::vector<uint64_t>& trimVertices = data.trimVertices[s];
            // The face keeps its vertices at the edge's ends and at its cuts only.
            const std::vector<double>& trimParams = data.trimParams[s];
            const std::vector<double>& splitParams = data.splitParams[s];
            size_t k = 0;
            for (size_t l = 0; l < trimParams.size(); ++l)
            {
                if (k < splitParams.size() && trimParams[l] == splitParams[k])
                {
                    const double value = splitParams[k];
                    while (k < splitParams.size() && splitParams[k] == value)
                    {
                        ++k;
                    }
                }
                else if (l != 0 && l + 1 != trimParams.size() && l < trimVertices.size() &&
                         Assigned(trimVertices[l]))
                {
                    setFlag(trimVertices[l], RemoveVertex);
                }
            }
            // Flags only grow, so a pair with a vertex dropped by now is never looked up.
            const auto kept = [&](uint64_t vertex) { return vertex < vertexCount && (flags[vertex] & RemoveVertex) == 0; };
            for (size_t l = 0; l < trimVertices.size(); ++l)
            {
                if (!Assigned(trimVertices[l]))
                {
                    continue;
                }
                setFlag(trimVertices[l], OnTrim);
                if (l + 1 < trimVertices.size() && kept(trimVertices[l]) && kept(trimVertices[l + 1]))
                {
                    trimEdges.Add(uint32_t(trimVertices[l]), uint32_t(trimVertices[l + 1]));
                }
            }
            const bool hasShared = !data.points.empty() && data.uvs[s].size() == data.points.size() &&
                                   data.normals[s].size() == data.points.size();
            if (data.inserts[s] == nullptr || !hasShared)
            {
                continue;
            }
            for (const InsertPointInfo& info : *data.inserts[s])
            {
                const uint64_t a = x ? info.toVertex : info.fromVertex;
                const uint64_t b = x ? info.fromVertex : info.toVertex;
                if (!Assigned(a) || !Assigned(b) || info.count == 0 ||
                    info.firstPoint + info.count > data.points.size())
                {
                    continue;
                }
                insertions.Add(uint32_t(a), uint32_t(b),
                               EdgeEntry{info.count, &data.points[info.firstPoint], &data.uvs[s][info.firstPoint],
                                         &data.normals[s][info.firstPoint], x});
                setFlag(a, HasInsertion);
                setFlag(b, HasInsertion);
            }
        }
    }

    trimEdges.Seal();
    insertions.Seal();
    const std::vector<uint32_t> standIn = TrimVertexStandIns(mesh, flags, mergeDist);

    // Shared points inserted into the polygons are numbered after the mesh's
    // vertices; they stay in the edges' records until the used vertices are
    // gathered, so that the many trim vertices the polygons drop are never copied.
    struct InsertedPoint
    {
        const EdgeEntry* entry;
        uint64_t k;
    };
    std::vector<InsertedPoint> inserted;
    const auto position = [&](uint32_t v) -> const BasePoint3D<double>&
    {
        return v < vertexCount ? mesh.positions[v]
                               : inserted[v - vertexCount].entry->points[inserted[v - vertexCount].k];
    };
    std::vector<MeshFace>& faces = vars.meshFaces;
    std::vector<uint32_t>& indices = vars.meshIndices;
    faces.clear();
    indices.clear();
    faces.reserve(2000);
    indices.reserve(2000);

    std::vector<uint32_t> rebuilt;
    std::vector<BasePoint3D<double>> fitPoints;
    auto fitNormal = [&](const std::vector<uint32_t>& polygon, BasePoint3D<double>& normal)
    {
        fitPoints.clear();
        for (uint32_t v : polygon)
        {
            fitPoints.push_back(position(v));
        }
        BasePoint3D<double> center;
        return NewellPlaneFit(fitPoints.data(), fitPoints.size(), center, normal);
    };
    for (uint32_t f = 0; f < mesh.polygonCount; ++f)
    {
        const MeshFace& polygon = mesh.polygons[f];
        const uint32_t n = polygon.vertexCount;
        const uint32_t* corners = mesh.indices.get() + polygon.firstIndex;
        if (n < 3)
        {
            continue;
        }
        uint32_t first = 0;
        while (first < n && hasFlag(corners[first], RemoveVertex))
        {
            ++first;
        }
        if (first == n)
        {
            continue;
        }
        rebuilt.clear();
        // Polygons along trims hold long runs of dropped vertices: step without a division.
        const auto following = [n](uint32_t i) { return i + 1 == n ? 0 : i + 1; };
        uint32_t cur = first;
        for (;;)
        {
            uint32_t next = following(cur);
            bool skipped = false;
            while (hasFlag(corners[next], RemoveVertex))
            {
                next = following(next);
                skipped = true;
            }
            rebuilt.push_back(corners[cur] < vertexCount ? standIn[corners[cur]] : corners[cur]);
            const uint32_t p = corners[cur];
            const uint32_t q = corners[next];
            const bool candidate = skipped || (hasFlag(p, OnTrim) && hasFlag(q, OnTrim) &&
                                               (trimEdges.Contains(p, q) || trimEdges.Contains(q, p)));
            if (candidate && hasFlag(p, HasInsertion) && hasFlag(q, HasInsertion))
            {
                if (const EdgeEntry* entry = insertions.Find(p, q))
                {
                    const size_t before = rebuilt.size();
                    const EdgeEntry& e = *entry;
                    for (uint64_t i = 0; i < e.count; ++i)
                    {
                        const uint64_t k = e.reversed ? e.count - 1 - i : i;
                        rebuilt.push_back(vertexCount + uint32_t(inserted.size()));
                        inserted.push_back({entry, k});
                    }
                    // A polygon rebuilt from a single corner and a closed edge's
                    // points keeps the old polygon's winding.
                    if (next == cur && before == 1 && rebuilt.size() >= 3)
                    {
                        std::vector<uint32_t> old(corners, corners + n);
                        BasePoint3D<double> oldNormal, newNormal;
                        if (fitNormal(old, oldNormal) && fitNormal(rebuilt, newNormal) &&
                            oldNormal.Dot(newNormal) < 1e-12)
                        {
                            std::reverse(rebuilt.begin(), rebuilt.end());
                        }
                    }
                }
            }
            if (next == first)
            {
                break;
            }
            cur = next;
        }
        if (rebuilt.size() < 3)
        {
            continue;
        }
        // Collapse vertices closer than the merge distance.
        size_t kept = 1;
        for (size_t i = 1; i < rebuilt.size(); ++i)
        {
            if ((position(rebuilt[i]) - position(rebuilt[kept - 1])).LengthSq() >= mergeDistSq)
            {
                rebuilt[kept++] = rebuilt[i];
            }
        }
        if (kept > 1 && (position(rebuilt[kept - 1]) - position(rebuilt[0])).LengthSq() < mergeDistSq)
        {
            --kept;
        }
        if (kept < 3)
        {
            continue;
        }
        MeshFace out;
        out.vertexCount = uint32_t(kept);
        out.styleIndex = polygon.styleIndex;
        faces.push_back(out);
        indices.insert(indices.end(), rebuilt.begin(), rebuilt.begin() + std::ptrdiff_t(kept));
    }

    // The vertices the polygons use (all of them when there are none), the
    // mesh's first and then the inserted ones, each in its own order.
    const uint64_t total = uint64_t(vertexCount) + inserted.size();
    std::vector<uint32_t>& remap = vars.meshRemap;
    const uint32_t unused = ~uint32_t(0);
    remap.assign(total, faces.empty() ? 0 : unused);
    for (uint32_t v : indices)
    {
        remap[v] = 0;
    }
    uint32_t kept = 0;
    for (uint32_t& at : remap)
    {
        if (at != unused)
        {
            at = kept++;
        }
    }
    std::vector<BasePoint3D<double>>& points = vars.meshPoints;
    std::vector<BasePoint2D<double>>& uvs = vars.meshUVs;
    std::vector<BasePoint3D<double>>& normals = vars.meshNormals;
    points.resize(kept);
    uvs.resize(kept);
    normals.resize(kept);
    // The mesh's vertices are copied run by run: the interior of a face is one
    // long run.
    for (uint32_t v = 0; v < vertexCount;)
    {
        if (remap[v] == unused)
        {
            ++v;
            continue;
        }
        uint32_t end = v + 1;
        while (end < vertexCount && remap[end] != unused)
        {
            ++end;
        }
        std::copy(mesh.positions.get() + v, mesh.positions.get() + end, points.begin() + remap[v]);
        std::copy(mesh.texturePoints.get() + v, mesh.texturePoints.get() + end, uvs.begin() + remap[v]);
        std::copy(mesh.normals.get() + v, mesh.normals.get() + end, normals.begin() + remap[v]);
        v = end;
    }
    for (uint64_t i = 0; i < inserted.size(); ++i)
    {
        const uint32_t at = remap[vertexCount + i];
        if (at != unused)
        {
            const EdgeEntry& e = *inserted[i].entry;
            const uint64_t k = inserted[i].k;
            points[at] = e.points[k];
            uvs[at] = e.uvs[k];
            normals[at] = e.normals[k];
        }
    }
    for (uint32_t& v : indices)
    {
        v = remap[v];
    }
    FillMissingNormals(face, reversed, meshDomain, faces, indices, uvs, normals);
    RebuildPolygonMesh(mesh, faces, indices, points, uvs, normals, reversed, planar, vars.meshTriangles,
                       triangulate);
}
