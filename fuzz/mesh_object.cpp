// links: qor_lib
// Mesh objects from outside polygon and triangle arrays (as importers hand them over):
// the record is checked, taken over, outlined and cut into display meshes, and the mesh
// utilities run on it.
#include "objects/Mesh.h"
#include "objects/MeshObject.h"
#include "objects/MeshUtilities.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace
{
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    template <class T> T Next()
    {
        T value{};
        const std::size_t n = std::min(sizeof(T), m_size - m_offset);
        std::memcpy(&value, m_data + m_offset, n);
        m_offset += n;
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

// Counts stay small so that one input stays quick; indices mostly fall in range (one past it
// stays possible) so that sound records are common too; a missing array is left null.
Mesh ReadMesh(Reader& in)
{
    const uint32_t polygons = in.Next<uint16_t>() % 512;
    const uint32_t indices = in.Next<uint16_t>() % 2048;
    const uint32_t triangles = in.Next<uint16_t>() % 1024;
    const uint32_t vertices = in.Next<uint16_t>() % 1024;
    const uint8_t missing = in.Next<uint8_t>();
    Mesh mesh;
    mesh.Allocate(polygons, indices, triangles, vertices);
    const auto vertex = [&] { return in.Next<uint16_t>() % (vertices + 1); };
    for (uint32_t i = 0; i < polygons; ++i)
    {
        const uint32_t count = in.Next<uint8_t>() % 9;
        const uint32_t first = in.Next<uint16_t>() % (indices + 1);
        mesh.polygons[i] = {count, first, in.Next<uint8_t>()};
    }
    for (uint32_t i = 0; i < indices; ++i)
        mesh.indices[i] = vertex();
    for (uint32_t i = 0; i < triangles; ++i)
        mesh.triangles[i] = {{vertex(), vertex(), vertex()}, in.Next<uint8_t>()};
    for (uint32_t i = 0; i < vertices; ++i)
    {
        // Small integers with an occasional raw double, so that positions repeat (shared
        // outline edges) and NaN or infinity can still appear.
        const auto coordinate = [&] {
            const int8_t small = in.Next<int8_t>();
            return small == -128 ? in.Next<double>() : double(small);
        };
        mesh.positions[i] = {coordinate(), coordinate(), coordinate()};
        mesh.normals[i] = {coordinate(), coordinate(), coordinate()};
        mesh.texturePoints[i] = {coordinate(), coordinate()};
    }
    if (missing & 1)
        mesh.polygons.reset();
    if (missing & 2)
        mesh.indices.reset();
    if (missing & 4)
        mesh.triangles.reset();
    if (missing & 8)
        mesh.normals.reset();
    return mesh;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    Mesh mesh = ReadMesh(in);
    std::list<Mesh> pieces;
    SeparateMesh16bit(mesh, pieces);
    Mesh extracted;
    ExtractFaces(mesh, 0, mesh.polygonCount / 2, extracted);
    std::vector<Mesh> both(2, mesh);
    Mesh combined;
    CombineMeshes(both, combined);
    Mesh purged = mesh;
    PurgeUnusedVertices(purged);
    std::string error;
    CRefPtr<MeshObject> object(CreateMeshObject(mesh, &error));
    if (object)
        object->SetObjectDatabaseState(ObjectDatabaseState_InDatabase);
    return 0;
}
