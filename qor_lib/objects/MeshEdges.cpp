#include "objects/MeshEdges.h"

#include "runtime/EmergencyMemory.h"

#include <algorithm>
#include <bit>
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

// The bits of a coordinate sum, with -0 as +0 so that positions that compare
// equal hash alike.
uint64_t SumBits(double a, double b)
{
    const double sum = a + b;
    return std::bit_cast<uint64_t>(sum == 0 ? 0.0 : sum);
}

// The bucket of a side from its ends' position sums, the same both ways round;
// `shift` leaves the table's number of bits of the mixed hash.
size_t Bucket(const BasePoint3D<double>& a, const BasePoint3D<double>& b, int shift)
{
    uint64_t h = SumBits(a.x, b.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ SumBits(a.y, b.y)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ SumBits(a.z, b.z)) * 0x165667B19E3779F9ull;
    return size_t((h ^ (h >> 29)) >> shift);
}
} // namespace

void ExtractMeshEdges(const Mesh& mesh, std::vector<MeshObjectEdge>& edges)
{
    edges.clear();
    uint64_t sides = 0;
    for (uint32_t i = 0; i < mesh.polygonCount; ++i)
        sides += mesh.polygons[i].vertexCount;
    // A power of two at least twice the sides keeps the chains short.
    int bits = 1;
    while (bits < 63 && (uint64_t(1) << bits) < 2 * sides)
        ++bits;
    const size_t t = size_t(1) << bits;

    EdgeScratch& scratch = ThreadScratch();
    scratch.records.clear();
    scratch.records.reserve(std::max<size_t>(c_MinScratch, sides));
    if (scratch.buckets.size() < std::max<size_t>(c_MinScratch, t))
        scratch.buckets.resize(std::max<size_t>(c_MinScratch, t));
    std::fill(scratch.buckets.begin(), scratch.buckets.begin() + t, c_NoRecord);

    const BasePoint3D<double>* p = mesh.positions.get();
    for (uint32_t i = 0; i < mesh.polygonCount; ++i)
    {
        const MeshFace& face = mesh.polygons[i];
        for (uint32_t k = 0; k < face.vertexCount; ++k)
        {
            const uint32_t a = mesh.indices[face.firstIndex + k];
            const uint32_t b = mesh.indices[face.firstIndex + (k + 1) % face.vertexCount];
            uint32_t& head = scratch.buckets[Bucket(p[a], p[b], 64 - bits)];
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
