#include "tessellation/AlignedVertices.h"

#include "kernel/SurfaceUtilities.h"
#include "runtime/Planarity.h"
#include "tessellation/PolygonTriangulation.h"
#include "tessellation/TessVars.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The trim edges of a face: every ordered pair once, sorted for lookup.
class TrimEdgeSet
{
public:
    void Add(uint64_t a, uint64_t b) { keys.push_back(EdgeKey(a, b)); }
    void Seal()
    {
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    }
    bool Contains(uint64_t a, uint64_t b) const { return std::binary_search(keys.begin(), keys.end(), EdgeKey(a, b)); }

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

// Trim vertices bucketed by cells of a fixed size: the cells are numbered by
// whole (floating) numbers and found through an open-addressed table, and each
// cell's vertices keep ascending order.
class TrimVertexGrid
{
public:
    struct Cell
    {
        double x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };

    TrimVertexGrid(double size, const Mesh& mesh, const std::vector<uint8_t>& flags, uint8_t onTrim) : size(size)
    {
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            if ((flags[v] & onTrim) != 0)
            {
                members.push_back({CellOf(mesh.positions[v]), v});
            }
        }
        if (members.empty())
        {
            return;
        }
        uint64_t capacity = 16;
        while (capacity < 2 * members.size())
        {
            capacity *= 2;
        }
        mask = capacity - 1;
        slots.assign(capacity, Slot{});
        // Count per cell, then place the vertices cell by cell in ascending order.
        for (const Member& m : members)
        {
            ++FindOrAdd(m.cell).count;
        }
        uint32_t next = 0;
        for (Slot& slot : slots)
        {
            slot.first = next;
            next += slot.count;
            slot.count = 0;
        }
        vertices.resize(members.size());
        for (const Member& m : members)
        {
            Slot& slot = FindOrAdd(m.cell);
            vertices[slot.first + slot.count++] = m.vertex;
        }
    }

    bool Empty() const { return members.empty(); }

    Cell CellOf(const BasePoint3D<double>& p) const
    {
        // + 0.0 makes −0 and +0 one cell.
        return {std::floor(p.x / size) + 0.0, std::floor(p.y / size) + 0.0, std::floor(p.z / size) + 0.0};
    }

    // Calls visit(vertex) for every vertex in the cell, in ascending order.
    template <typename F> void ForEachIn(const Cell& cell, F&& visit) const
    {
        for (uint64_t i = Hash(cell) & mask;; i = (i + 1) & mask)
        {
            const Slot& slot = slots[i];
            if (!slot.used)
            {
                return;
            }
            if (slot.cell == cell)
            {
                for (uint32_t k = 0; k < slot.count; ++k)
                {
                    visit(vertices[slot.first + k]);
                }
                return;
            }
        }
    }

private:
    struct Member
    {
        Cell cell;
        uint32_t vertex;
    };
    struct Slot
    {
        Cell cell{};
        uint32_t first = 0;
        uint32_t count = 0;
        bool used = false;
    };

    static uint64_t Bits(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    static uint64_t Hash(const Cell& cell)
    {
        uint64_t h = Bits(cell.x) * 0x9e3779b97f4a7c15ULL;
        h = (h ^ (h >> 29) ^ Bits(cell.y)) * 0xc2b2ae3d27d4eb4fULL;
        h = (h ^ (h >> 31) ^ Bits(cell.z)) * 0x165667b19e3779f9ULL;
        return h ^ (h >> 32);
    }
    // The cell's slot, claimed for an unseen cell.
    Slot& FindOrAdd(const Cell& cell)
    {
        for (uint64_t i = Hash(cell) & mask;; i = (i + 1) & mask)
        {
            Slot& slot = slots[i];
            if (!slot.used)
            {
                slot.used = true;
                slot.cell = cell;
                return slot;
            }
            if (slot.cell == cell)
            {
                return slot;
            }
        }
    }

    double size;
    uint64_t mask = 0;
    std::vector<Member> members;
    std::vector<Slot> slots;
    std::vector<uint32_t> vertices;
};

// For every vertex, the vertex it stands for: a vertex that is not on a trim
// but lies within the distance of a trim vertex (a cell corner the trims pass
// through) is that trim vertex, so that the face's polygons use the point its
// neighbours share. Every other vertex stands for itself.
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
    const TrimVertexGrid grid(distance, mesh, flags, OnTrim);
    if (grid.Empty())
    {
        return standIn;
    }
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        if ((flags[v] & OnTrim) != 0)
        {
            continue;
        }
        const BasePoint3D<double>& p = mesh.positions[v];
        const TrimVertexGrid::Cell cell = grid.CellOf(p);
        double nearest = distance * distance;
        for (double dx = -1; dx <= 1; ++dx)
        {
            for (double dy = -1; dy <= 1; ++dy)
            {
                for (double dz = -1; dz <= 1; ++dz)
                {
                    grid.ForEachIn({cell.x + dx, cell.y + dy, cell.z + dz},
                                   [&](uint32_t t)
                                   {
                                       const double d = (mesh.positions[t] - p).LengthSq();
                                       if (d < nearest)
                                       {
                                           nearest = d;
                                           standIn[v] = t;
                                       }
                                   });
                }
            }
        }
    }
    return standIn;
}
} // namespace

void CreateAlignedVertices(IwFace* face, bool reversed, bool planar, const TessEdgeMap& edgeMap, Mesh& mesh)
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
    const double tolerance = face->GetBrep() != nullptr ? face->GetBrep()->GetTolerance() : 0;
    const double mergeDistSq = (tolerance / 1000) * (tolerance / 1000);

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
            for (size_t l = 0; l < trimVertices.size(); ++l)
            {
                if (!Assigned(trimVertices[l]))
                {
                    continue;
                }
                setFlag(trimVertices[l], OnTrim);
                if (l + 1 < trimVertices.size() && Assigned(trimVertices[l + 1]))
                {
                    trimEdges.Add(uint32_t(trimVertices[l]), uint32_t(trimVertices[l + 1]));
                }
            }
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
    const std::vector<uint32_t> standIn = TrimVertexStandIns(mesh, flags, std::sqrt(mergeDistSq));

    std::vector<BasePoint3D<double>>& points = vars.meshPoints;
    std::vector<BasePoint2D<double>>& uvs = vars.meshUVs;
    std::vector<BasePoint3D<double>>& normals = vars.meshNormals;
    points.reserve(2000);
    uvs.reserve(2000);
    normals.reserve(2000);
    points.assign(mesh.positions.get(), mesh.positions.get() + vertexCount);
    uvs.assign(mesh.texturePoints.get(), mesh.texturePoints.get() + vertexCount);
    normals.assign(mesh.normals.get(), mesh.normals.get() + vertexCount);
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
            fitPoints.push_back(points[v]);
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
        uint32_t cur = first;
        for (;;)
        {
            uint32_t next = (cur + 1) % n;
            bool skipped = false;
            while (hasFlag(corners[next], RemoveVertex))
            {
                next = (next + 1) % n;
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
                        rebuilt.push_back(uint32_t(points.size()));
                        points.push_back(e.points[k]);
                        uvs.push_back(e.uvs[k]);
                        normals.push_back(e.normals[k]);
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
        // Collapse vertices closer than a thousandth of the tolerance.
        size_t kept = 1;
        for (size_t i = 1; i < rebuilt.size(); ++i)
        {
            if ((points[rebuilt[i]] - points[rebuilt[kept - 1]]).LengthSq() >= mergeDistSq)
            {
                rebuilt[kept++] = rebuilt[i];
            }
        }
        if (kept > 1 && (points[rebuilt[kept - 1]] - points[rebuilt[0]]).LengthSq() < mergeDistSq)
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
    RebuildPolygonMesh(mesh, faces, indices, points, uvs, normals, reversed, planar, vars.meshTriangles);
}
