#include "OcctSolids.h"

#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/DisplayTessellation.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "runtime/DisplayMesh.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
const BaseParamPlane<double> c_World{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

struct Case
{
    const char* name;
    std::function<BRep*()> create;
    BasePoint3D<double> min, max;
    // Triangles per face: at least, and few enough that a simple face is not over-refined.
    uint32_t fewest, most;
};
// Every face's display meshes, vertex by vertex and index by index.
std::vector<std::vector<std::uint8_t>> MeshBytes(const BRep& brep)
{
    std::vector<std::vector<std::uint8_t>> faces;
    for (const CRefPtr<Face>& face : brep.GetFaces())
    {
        std::vector<std::uint8_t>& bytes = faces.emplace_back();
        for (const DisplayMesh& mesh : *face->GetMeshes())
        {
            const auto* v = reinterpret_cast<const std::uint8_t*>(mesh.vertices.get());
            bytes.insert(bytes.end(), v, v + mesh.vertexCount * sizeof(DisplayMeshVertex));
            const auto* i = reinterpret_cast<const std::uint8_t*>(mesh.indices.get());
            bytes.insert(bytes.end(), i, i + mesh.indexCount * sizeof(std::uint16_t));
        }
    }
    return faces;
}

// A face's mesh record, point by point and triangle by triangle.
std::vector<std::uint8_t> RecordBytes(const Mesh& mesh)
{
    std::vector<std::uint8_t> out;
    const auto add = [&](const void* data, size_t size)
    {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), begin, begin + size);
    };
    add(mesh.positions.get(), mesh.vertexCount * sizeof(BasePoint3D<double>));
    add(mesh.normals.get(), mesh.vertexCount * sizeof(BasePoint3D<double>));
    for (uint32_t i = 0; i < mesh.triangleCount; ++i)
        add(mesh.triangles[i].v, sizeof(mesh.triangles[i].v));
    return out;
}

// Every face of a B-rep meshed whole on a number of threads, as record bytes.
std::vector<std::vector<std::uint8_t>> MeshedWhole(IwBrep* brep, int threads)
{
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    std::vector<Mesh> made(faces.GetSize());
    {
        IwScopedThreadParallelism parallelism(threads);
        DisplayTessellateFaces(brep, &faces[0], faces.GetSize(), made.data());
    }
    std::vector<std::vector<std::uint8_t>> bytes;
    for (const Mesh& each : made)
        bytes.push_back(RecordBytes(each));
    return bytes;
}
} // namespace

// A B-rep made as users make one gets its display meshes from the surface tessellator: every face
// meshed, no index outside its mesh, and the meshes filling the solid's box.
TEST(DisplayFaceTessellator, BRepsGetRealMeshesOnEveryFace)
{
    const Case cases[] = {
        {"box", [] { return CreateBox(c_World, 2, 3, 4); }, {0, 0, 0}, {2, 3, 4}, 2, 2},
        {"sphere", [] { return CreateSphere(c_World, 5); }, {-5, -5, -5}, {5, 5, 5}, 50, 20000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRefPtr<BRep> brep(c.create());
        ASSERT_TRUE(brep);
        BoundingBox all;
        for (const CRefPtr<Face>& face : brep->GetFaces())
        {
            ASSERT_TRUE(face->HasMesh());
            uint32_t triangles = 0;
            for (const DisplayMesh& mesh : *face->GetMeshes())
            {
                triangles += mesh.TriangleCount();
                for (uint32_t i = 0; i < mesh.indexCount; ++i)
                    ASSERT_LT(mesh.indices[i], mesh.vertexCount);
            }
            EXPECT_GE(triangles, c.fewest);
            EXPECT_LE(triangles, c.most);
            ASSERT_TRUE(face->GetMeshBoundingBox().valid);
            all.Union(face->GetMeshBoundingBox());
        }
        // Mesh vertices lie on the surface, so the box of the meshes is the solid's box to float precision.
        for (double BasePoint3D<double>::*axis : {&BasePoint3D<double>::x, &BasePoint3D<double>::y, &BasePoint3D<double>::z})
        {
            const double slack = 1e-4 + 0.02 * (c.max.*axis - c.min.*axis);
            EXPECT_NEAR(all.min.*axis, c.min.*axis, slack);
            EXPECT_NEAR(all.max.*axis, c.max.*axis, slack);
            EXPECT_GE(all.min.*axis, c.min.*axis - 1e-4);
            EXPECT_LE(all.max.*axis, c.max.*axis + 1e-4);
        }
        BoundingBox brepBox;
        ASSERT_TRUE(brep->GetBoundingBox(brepBox));
        EXPECT_NEAR(brepBox.max.z, c.max.z, 1e-4);
    }
}

// Faces of one B-rep meshed on several threads at once (as the 3DM loader's pool threads mesh them) share
// their edges' points through the edge map: each face gets the very mesh it gets on one thread, however
// the threads meet on the shared edges.
TEST(DisplayFaceTessellator, FacesMeshedOnSeveralThreadsMeshAsOnOne)
{
    const std::function<BRep*()> shapes[] = {
        [] { return CreateCylinder(c_World, 3, 5); },
        [] { return CreateCone(c_World, 2, 4); },
        [] { return CreateBox(c_World, 2, 3, 4); },
    };
    for (const auto& create : shapes)
    {
        CRefPtr<BRep> alone(create());
        ASSERT_TRUE(alone);
        const auto expected = MeshBytes(*alone);
        ASSERT_GT(expected.size(), 1u);
        IwSetThreadParallelism(4);
        for (int run = 0; run < 5; ++run)
        {
            CRefPtr<BRep> spread(create());
            ASSERT_TRUE(spread);
            EXPECT_EQ(MeshBytes(*spread), expected);
        }
        IwSetThreadParallelism(1);
    }
}

// A face with many holes has its regions ear-clipped side by side when it is meshed on several threads:
// the triangles come into the mesh in the order one thread puts them there, vertex for vertex.
TEST(DisplayFaceTessellator, RegionsClippedSideBySideMeshAsOnOneThread)
{
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), occt_solids::PlateWith50Holes(), 0.001));
    ASSERT_TRUE(brep);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    const auto mesh = [&](int threads)
    {
        IwScopedThreadParallelism parallelism(threads);
        std::vector<std::vector<std::uint8_t>> bytes;
        for (IwFace* face : faces)
        {
            Mesh made;
            DisplayTessellateFaces(brep.get(), &face, 1, &made);
            bytes.push_back(RecordBytes(made));
        }
        return bytes;
    };
    const auto alone = mesh(1);
    size_t holedFaces = 0;
    for (IwFace* face : faces)
    {
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        holedFaces += loops.GetSize() == 51;
    }
    ASSERT_EQ(holedFaces, 2u);
    for (int threads : {2, 4, 7})
        EXPECT_EQ(mesh(threads), alone) << threads;
}

// A B-rep meshed whole on several threads: its two faces with 50 holes each are wide enough to be taken
// first and meshed with the threads inside them (their regions clipped side by side) while the other
// threads mesh the hole walls, all of it from fresh trims. Every face gets the mesh one thread gives it,
// and no face is left out or meshed twice.
TEST(DisplayFaceTessellator, WideFacesMeshedBesideTheOthersMeshAsOnOneThread)
{
    const TopoDS_Shape plate = occt_solids::PlateWith50Holes();
    const auto mesh = [&](int threads)
    {
        std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), plate, 0.001));
        return MeshedWhole(brep.get(), threads);
    };
    const auto alone = mesh(1);
    ASSERT_EQ(alone.size(), 56u);
    for (const auto& face : alone)
        ASSERT_FALSE(face.empty());
    for (int threads : {8, 15})
        EXPECT_EQ(mesh(threads), alone) << threads;
}

// A B-rep large enough that its edge records are freed aside and its wide faces' trim points outgrow what a
// thread's pools keep (a plate with 150 holes), meshed again and again on eight threads: each meshing starts
// while the records of the one before may still be being freed, and takes up the chunks the wide faces of
// the one before let go of on other threads. Every time, every face gets the mesh one thread gives it.
TEST(DisplayFaceTessellator, LargeBRepMeshedAgainAndAgainMeshesAsOnOneThread)
{
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), occt_solids::PlateWithHoles(15, 10), 0.001));
    ASSERT_TRUE(brep);
    const auto alone = MeshedWhole(brep.get(), 1);
    ASSERT_EQ(alone.size(), 156u);
    for (int run = 0; run < 6; ++run)
        EXPECT_EQ(MeshedWhole(brep.get(), 8), alone) << run;
}

// Each face's caller is told once, as soon as the face's mesh is made: what it reads of the mesh then is
// the whole mesh, while other faces are still being meshed on the other threads.
TEST(DisplayFaceTessellator, EachFaceIsToldOnceWhenItsMeshIsWhole)
{
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), occt_solids::PlateWith50Holes(), 0.001));
    ASSERT_TRUE(brep);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    std::vector<Mesh> made(faces.GetSize());
    std::vector<std::vector<std::uint8_t>> seen(faces.GetSize());
    std::vector<std::atomic<int>> told(faces.GetSize());
    {
        IwScopedThreadParallelism parallelism(8);
        DisplayTessellateFaces(brep.get(), &faces[0], faces.GetSize(), made.data(), [&](size_t i) {
            ++told[i];
            seen[i] = RecordBytes(made[i]);
        });
    }
    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ(told[i].load(), 1) << i;
        EXPECT_FALSE(seen[i].empty()) << i;
        EXPECT_EQ(seen[i], RecordBytes(made[i])) << i;
    }
}
