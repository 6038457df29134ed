// The vertices a display-mesh draw writes: colour bytes, transforms and base
// indices in the copy, the mesh itself untouched, also with many threads drawing
// one mesh in different colours at once.
//
// The threaded case is the one to run under ThreadSanitizer; it needs no renderer:
//   g++ -std=c++20 -O1 -g -fsanitize=thread -Iqor_lib -I. tests/render/DisplayMeshWriterTest.cpp
//       qor_lib/render/DisplayMeshVertexWriter.cpp qor_lib/runtime/DisplayMesh.cpp
//       qor_lib/runtime/BoundingBox.cpp -lgtest -lgtest_main -pthread
//   QOR_MESH_STRESS_SECONDS=10 ./a.out

#include "render/DisplayMeshVertexWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
DisplayMesh Triangle()
{
    DisplayMesh mesh;
    mesh.AllocateVertices(3);
    mesh.AllocateIndices(3);
    mesh.vertices[0] = {0, 0, 0, 0, 0, 1, 0xFF0000FF};
    mesh.vertices[1] = {1, 0, 0, 0, 0, 0, 0xFF00FF00};
    mesh.vertices[2] = {0, 1, 0, 0, 2, 0, 0xFFFF0000};
    for (uint16_t i = 0; i < 3; ++i)
        mesh.indices[i] = i;
    return mesh;
}

std::vector<uint8_t> Bytes(const DisplayMesh& mesh)
{
    const auto* first = reinterpret_cast<const uint8_t*>(mesh.vertices.get());
    return {first, first + mesh.vertexCount * sizeof(DisplayMeshVertex)};
}
} // namespace

TEST(DisplayMeshVertexWriter, ColourGoesIntoTheCopyOnly)
{
    const DisplayMesh mesh = Triangle();
    const std::vector<uint8_t> before = Bytes(mesh);
    DisplayMeshVertex out[3];
    uint16_t indices[3];
    // Opaque red 0x11, green 0x22, blue 0x33: the bytes 11 22 33 FF in every vertex.
    const uint32_t colour = ToVertexColour(0xFF112233);
    WriteDisplayMeshVertices(mesh, &colour, nullptr, nullptr, out, indices, 0);
    for (const DisplayMeshVertex& v : out)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &v.colour, 4);
        EXPECT_EQ(bytes[0], 0x11);
        EXPECT_EQ(bytes[1], 0x22);
        EXPECT_EQ(bytes[2], 0x33);
        EXPECT_EQ(bytes[3], 0xFF);
    }
    EXPECT_EQ(Bytes(mesh), before);
    EXPECT_EQ(out[1].x, 1);

    // Own colours, moved by a transform with the base vertex added to the indices.
    BaseMatrix<double> move, turn;
    move.m[3][0] = 10;
    turn.m[0][0] = turn.m[1][1] = 0; // a quarter turn about z: x → y, y → −x
    turn.m[0][1] = 1;
    turn.m[1][0] = -1;
    WriteDisplayMeshVertices(mesh, nullptr, &move, &turn, out, indices, 7);
    EXPECT_EQ(out[1].x, 11);
    EXPECT_EQ(out[2].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(out[2].nx, -1); // (0, 2, 0) turned and made unit length
    EXPECT_FLOAT_EQ(out[2].ny, 0);
    EXPECT_EQ(out[1].nx, 0); // a zero normal stays zero
    EXPECT_EQ(out[1].ny, 0);
    EXPECT_EQ(indices[0], 7);
    EXPECT_EQ(indices[2], 9);
    EXPECT_EQ(Bytes(mesh), before);
}

// One mesh drawn by eight threads at once in alternating colours: each copy has
// its own colour throughout and the mesh never changes. QOR_MESH_STRESS_SECONDS
// lengthens the run (10 s under ThreadSanitizer).
TEST(DisplayMeshVertexWriter, ThreadsDrawOneMeshInTheirOwnColours)
{
    const char* secondsText = std::getenv("QOR_MESH_STRESS_SECONDS");
    const double seconds = secondsText ? std::atof(secondsText) : 0.2;
    DisplayMesh mesh;
    mesh.AllocateVertices(3000);
    mesh.AllocateIndices(3000);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
    {
        mesh.vertices[i] = {float(i), 0, 0, 0, 0, 1, 0xFFFFFFFF};
        mesh.indices[i] = uint16_t(i);
    }
    const std::vector<uint8_t> before = Bytes(mesh);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::atomic<int> wrong{0};
    std::atomic<uint64_t> draws{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::vector<DisplayMeshVertex> vertices(mesh.vertexCount);
                std::vector<uint16_t> indices(mesh.indexCount);
                for (uint32_t k = 0; std::chrono::steady_clock::now() < end || k == 0; ++k)
                {
                    const uint32_t colour = ToVertexColour((k + uint32_t(t)) % 2 ? 0xFFFF0000 : 0xFF0000FF);
                    WriteDisplayMeshVertices(mesh, &colour, nullptr, nullptr, vertices.data(), indices.data(), 0);
                    for (const DisplayMeshVertex& v : vertices)
                        wrong += v.colour != colour;
                    ++draws;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(draws.load(), 8u);
    EXPECT_EQ(Bytes(mesh), before);
}
