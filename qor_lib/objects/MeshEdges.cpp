#include "objects/MeshEdges.h"

#include "runtime/BoundingBox.h"
#include "runtime/EmergencyMemory.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
constexpr uint32_t c_NoRecord = 0xFFFFFFFF;
constexpr size_t c_MinScratch = 8000;

struct EdgeRecord
{
    MeshObjectEdge edge;
    uint32_t next = c_NoRecord;
};

struct EdgeScratch
{
    std::vector<EdgeRecord> records;
    std::vector<uint32_t> buckets;
};

EdgeScratch& ThreadScratch()
{
    static std::once_flag registered;
    std::call_once(registered, [] { AddTlsBufferCompactor(&CompactMeshObjectBuffers); });
    thread_local EdgeScratch scratch;
    return scratch;
}

uint64_t Quantise(double sum, double min, double extent)
{
    if (!(extent > 0))
        return 0;
    return uint64_t(std::lround(std::clamp((sum - 2 * min) * 65535.0 / (2 * extent), 0.0, 65535.0)));
}

size_t Bucket(const BasePoint3D<double>& a, const BasePoint3D<double>& b, const BoundingBox& box, size_t t)
{
    const uint64_t x = Quantise(a.x + b.x, box.min.x, box.max.x - box.min.x);
    const uint64_t y = Quantise(a.y + b.y, box.min.y, box.max.y - box.min.y);
    const uint64_t z = Quantise(a.z + b.z, box.min.z, box.max.z - box.min.z);
    return size_t(((x << 32) ^ (y << 16) ^ z ^ (x * 73856093u) ^ (y * 19349663u)) % t);
}
} // namespace

void ExtractMeshEdges(const Mesh& mesh, const BoundingBox& box, std::vector<MeshObjectEdge>& edges)
{
    edges.clear();
    uint64_t sides = 0;
    for (uint32_t i = 0; i < mesh.polygonCount; ++i)
        sides += mesh.polygons[i].vertexCount;
    size_t t = sides ? size_t(sides) : 1;
    if (t % 2 == 0)
        ++t;

    EdgeScratch& scratch = ThreadScratch();
    scratch.records.clear();
    scratch.records.reserve(std::max<size_t>(c_MinScratch, sides + sides / 2));
    if (scratch.buckets.size() < std::max<size_t>(c_MinScratch, t + t / 2))
        scratch.buckets.resize(std::max<size_t>(c_MinScratch, t + t / 2));
    std::fill(scratch.buckets.begin(), scratch.buckets.begin() + t, c_NoRecord);

    const BasePoint3D<double>* p = mesh.positions.get();
    for (uint32_t i = 0; i < mesh.polygonCount; ++i)
    {
        const MeshFace& face = mesh.polygons[i];
        for (uint32_t k = 0; k < face.vertexCount; ++k)
        {
            const uint32_t a = mesh.indices[face.firstIndex + k];
            const uint32_t b = mesh.indices[face.firstIndex + (k + 1) % face.vertexCount];
            uint32_t& head = scratch.buckets[Bucket(p[a], p[b], box, t)];
            bool matched = false;
            for (uint32_t r = head; r != c_NoRecord; r = scratch.records[r].next)
            {
                MeshObjectEdge& edge = scratch.records[r].edge;
                if (p[edge.e1] == p[a] && p[edge.e0] == p[b])
                {
                    edge.other0 = b;
                    edge.other1 = a;
                    matched = true;
                    break;
                }
            }
            if (!matched)
            {
                scratch.records.push_back({{a, b, a, b}, head});
                head = uint32_t(scratch.records.size() - 1);
            }
        }
    }
    edges.reserve(scratch.records.size());
    for (const EdgeRecord& record : scratch.records)
        edges.push_back(record.edge);
}

void CompactMeshObjectBuffers()
{
    EdgeScratch& scratch = ThreadScratch();
    scratch.records.clear();
    scratch.buckets.clear();
}
