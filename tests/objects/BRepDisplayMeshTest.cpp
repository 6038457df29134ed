/*
 * Exercises the life of face display meshes on box B-reps: making, clearing, copying, handing
 * over, sharing with a source face and recovering from a failed try. Meshing goes through one
 * shared function that SetDisplayTessellateFaces swaps, returning the former one so that a test
 * can put it back. The tests mostly judge the outcome by triangles per face and by
 * FanTessellator's running count of meshed faces, which starts again with a new FanTessellator.
 * AreFacesEquivalent is also tested directly, since it compares the geometry of a copied face with
 * its source.
 */
#include "objects/BRep.h"
#include "objects/BRepTransform.h"
#include "objects/DisplayTessellation.h"
#include "objects/Face.h"
#include "objects/Primitives.h"

#include "FanTessellator.h"
#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "runtime/DisplayMesh.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

namespace
{
// World frame: the origin, then the x, y and z axes. A box of 2, 3, 4 built on it runs from 0 to
// 2, 3 and 4 along them.
const BaseParamPlane<double> c_World{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

double Volume(const IwBrep& brep)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(ToOcctShape(brep), props);
    return props.Mass();
}

// A face without a mesh list counts as 0, so a bare box compares equal to six zeros. Three indices
// make a triangle, added up over the meshes of the face.
uint32_t TriangleCount(const Face& face)
{
    uint32_t count = 0;
    if (face.GetMeshes())
        for (const DisplayMesh& mesh : *face.GetMeshes())
            count += mesh.indexCount / 3;
    return count;
}

// Kept in face order, so one comparison with a vector of six values checks the number of faces as
// well as their triangles.
std::vector<uint32_t> TriangleCounts(const BRep& brep)
{
    std::vector<uint32_t> counts;
    for (const CRefPtr<Face>& face : brep.GetFaces())
        counts.push_back(TriangleCount(*face));
    return counts;
}

BRep* AsBRep(const CRefPtr<GeomObjectBase>& object)
{
    return dynamic_cast<BRep*>(object.Get());
}

// A B-rep of a copy of the kernel B-rep whose faces name the given B-rep's faces as their source.
CRefPtr<BRep> CopyWithSources(const BRep& source, IwBrep* kernel)
{
    // The copy starts without meshes, so whatever it holds after a later Update was made or shared
    // by that Update.
    BRep::CreateOptions options;
    options.noMeshes = true;
    CRefPtr<BRep> copy(BRep::Create(kernel, options));
    // Faces are paired by index, which requires the kernel copy to list its faces in the same
    // order as the source.
    for (size_t i = 0; i < copy->GetFaces().size(); ++i)
        copy->GetFaces()[i]->sourceFaceId = source.GetFaces()[i]->GetId();
    return copy;
}
} // namespace

TEST(BRepDisplayMeshTest, WithoutTessellatorFacesHaveNoMeshButTheBoxIsWhole)
{
    const DisplayTessellateFacesFunction previous = SetDisplayTessellateFaces(nullptr);
    CRefPtr<BRep> box(CreateBox(c_World, 2, 3, 4));
    // Restored before the first ASSERT: a failing ASSERT returns from the test at once and would
    // leave later tests without a tessellator.
    SetDisplayTessellateFaces(previous);
    ASSERT_TRUE(box);
    for (const CRefPtr<Face>& face : box->GetFaces())
        EXPECT_FALSE(face->HasMesh());
    // No face has a mesh here, so these bounds must come from something other than display meshes.
    BoundingBox bounds;
    ASSERT_TRUE(box->GetBoundingBox(bounds));
    EXPECT_NEAR(bounds.max.z, 4, 1e-6);
    EXPECT_NEAR(bounds.min.x, 0, 1e-6);
}

TEST(BRepDisplayMeshTest, MeshesAreMadeKeptClearedAndRebuilt)
{
    FanTessellator tessellator;
    CRefPtr<BRep> box(CreateBox(c_World, 2, 3, 4));
    ASSERT_TRUE(box);
    EXPECT_EQ(FanTessellator::FacesMeshed(), 6u);
    // A rectangular face has four corners and so needs 4 - 2 = 2 triangles.
    EXPECT_EQ(TriangleCounts(*box), std::vector<uint32_t>(6, 2));
    const BoundingBox& faceBox = box->GetFaces()[0]->GetMeshBoundingBox();
    EXPECT_TRUE(faceBox.valid);

    box->EnsureMeshes(); // nothing missing: nothing meshed
    EXPECT_EQ(FanTessellator::FacesMeshed(), 6u);
    box->ClearMeshes();
    EXPECT_FALSE(box->GetFaces()[2]->HasMesh());
    // Showing a hidden B-rep brings its meshes back.
    box->SetHidden(true);
    box->SetHidden(false);
    // Six faces from creation plus six from being shown again: the whole box was meshed once more,
    // and hiding it meshed nothing.
    EXPECT_EQ(FanTessellator::FacesMeshed(), 12u);
    EXPECT_EQ(TriangleCounts(*box), std::vector<uint32_t>(6, 2));

    std::vector<DisplayMeshList> copies;
    box->CopyFaceMeshes(copies);
    ASSERT_EQ(copies.size(), 6u);
    // Different buffer addresses show that the copy has vertices of its own and does not point
    // into those of the face.
    EXPECT_NE(copies[0][0].vertices.get(), (*box->GetFaces()[0]->GetMeshes())[0].vertices.get());

    // A face given no meshes has no box either.
    DisplayMeshList empty;
    box->GetFaces()[1]->AssignMesh(empty);
    EXPECT_FALSE(box->GetFaces()[1]->GetMeshBoundingBox().valid);

    BRep::CreateOptions none;
    none.noMeshes = true;
    CRefPtr<BRep> bare(BRep::Create(NewIwBrep(box->GetIwBrep()), none));
    // Still 12 although a tessellator is installed: noMeshes alone keeps creation from meshing.
    EXPECT_EQ(FanTessellator::FacesMeshed(), 12u);
    EXPECT_EQ(TriangleCounts(*bare), std::vector<uint32_t>(6, 0));
}

TEST(BRepDisplayMeshTest, GivenMeshesAreTakenOnlyWhenTheyFitTheFaces)
{
    FanTessellator tessellator;
    CRefPtr<BRep> box(CreateBox(c_World, 1, 1, 1));
    std::vector<DisplayMeshList> meshes;
    box->CopyFaceMeshes(meshes);
    const size_t before = FanTessellator::FacesMeshed();

    BRep::CreateOptions options;
    // Only the address is stored, so the vector must outlive both Create calls below, and
    // refilling it changes what the second one receives.
    options.meshes = &meshes;
    CRefPtr<BRep> taken(BRep::Create(NewIwBrep(box->GetIwBrep()), options));
    EXPECT_EQ(FanTessellator::FacesMeshed(), before);
    EXPECT_EQ(TriangleCounts(*taken), std::vector<uint32_t>(6, 2));
    // The lists are taken out of the caller's vector, not copied. The vector itself keeps its
    // entries, or meshes[0] could not be read here.
    EXPECT_TRUE(meshes[0].empty());

    box->CopyFaceMeshes(meshes);
    // Five lists for six faces are refused as a whole: all six faces are meshed, not just the one
    // lacking a list, and the caller's vector comes back empty.
    meshes.pop_back();
    CRefPtr<BRep> remeshed(BRep::Create(NewIwBrep(box->GetIwBrep()), options));
    EXPECT_EQ(FanTessellator::FacesMeshed(), before + 6);
    EXPECT_TRUE(meshes.empty());
}

TEST(BRepDisplayMeshTest, UnchangedFacesShareTheirSourceMesh)
{
    FanTessellator tessellator;
    CRefPtr<BRep> box(CreateBox(c_World, 2, 3, 4));
    CRefPtr<BRep> same = CopyWithSources(*box, NewIwBrep(box->GetIwBrep()));
    const size_t before = FanTessellator::FacesMeshed();
    same->Update(nullptr);
    EXPECT_EQ(FanTessellator::FacesMeshed(), before);
    // This compares the handles, not the contents, so it holds only if both faces refer to one and
    // the same mesh list.
    EXPECT_EQ(same->GetFaces()[3]->GetMeshes(), box->GetFaces()[3]->GetMeshes());
    // Letting go on one side leaves the other's mesh alone.
    box->ClearMeshes();
    EXPECT_EQ(TriangleCounts(*same), std::vector<uint32_t>(6, 2));

    // Moved geometry is not equivalent: every face is meshed afresh.
    CRefPtr<BRep> source(CreateBox(c_World, 2, 3, 4));
    IwBrep* moved = NewIwBrep(source->GetIwBrep());
    // Scaling by 1 about the origin sets the matrix to identity. The translation sits in row 3, so
    // the box moves from x = 0..2 to x = 5..7.
    BaseMatrix<double> shift;
    shift.Scaling(BasePoint3D<double>{0, 0, 0}, 1, 1, 1);
    shift.m[3][0] = 5;
    ASSERT_TRUE(Transform(moved, shift));
    // The faces still name their sources, so only the comparison of geometry can stop the old
    // meshes from being shared.
    CRefPtr<BRep> changed = CopyWithSources(*source, moved);
    const size_t beforeChanged = FanTessellator::FacesMeshed();
    changed->Update(nullptr);
    EXPECT_EQ(FanTessellator::FacesMeshed(), beforeChanged + 6);
    EXPECT_NE(changed->GetFaces()[0]->GetMeshes(), source->GetFaces()[0]->GetMeshes());
    EXPECT_TRUE(AreFacesEquivalent(source->GetFaces()[0]->GetIwFace(), source->GetFaces()[0]->GetIwFace()));
    // A null face is allowed and equals no real face.
    EXPECT_FALSE(AreFacesEquivalent(nullptr, source->GetFaces()[0]->GetIwFace()));
}

namespace
{
// Reads the first loop only, in its IW_OT_SAME direction, so the face needs a loop and the index
// must be below its number of edge uses. Box faces have one loop with four.
IwEdgeuse* UseOf(const IwFace& face, size_t index)
{
    IwTArray<IwLoop*> loops;
    face.GetLoops(loops);
    IwTArray<IwEdgeuse*> uses;
    loops[0]->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
    return uses[index];
}
} // namespace

// A copied face changed in one of the things the comparison reads is no longer its source's equal, and the
// face across the box, which shares none of it, still is.
TEST(BRepDisplayMeshTest, AFaceChangedInAnyOnePartIsNoLongerEquivalent)
{
    CRefPtr<BRep> box(CreateBox(c_World, 2, 3, 4));
    const IwBrep* source = box->GetIwBrep();
    IwContext& context = *source->GetContext();
    // Each entry alters one part and leaves the rest alone. The surface comes from the face across
    // the box, while both curves come from the next edge use of the same face. They are copied, so
    // the donor keeps its own.
    const std::vector<std::pair<const char*, std::function<void(IwFace& face, const IwFace& other)>>> changes = {
        {"surface", [&](IwFace& face, const IwFace& other) { face.SetSurface(other.GetSurface()->Copy(context)); }},
        {"trim",
         [&](IwFace& face, const IwFace&)
         { UseOf(face, 0)->SetParameterSpaceCurve(UseOf(face, 1)->GetParameterSpaceCurve()->Copy(context)); }},
        {"edge curve",
         [&](IwFace& face, const IwFace&)
         { UseOf(face, 0)->GetEdge()->SetCurve(UseOf(face, 1)->GetEdge()->GetCurve()->Copy(context)); }},
        {"interval",
         [](IwFace& face, const IwFace&)
         {
             IwEdge* edge = UseOf(face, 0)->GetEdge();
             // The curve is untouched and only the range used of it grows by 1, so a comparison of
             // curves alone would miss this change.
             edge->SetInterval({edge->GetInterval().min, edge->GetInterval().max + 1});
         }},
    };
    for (const auto& [what, change] : changes)
    {
        // A fresh copy for each change, so that changes do not add up and a failure points to one
        // part.
        std::unique_ptr<IwBrep> copy(NewIwBrep(source));
        IwTArray<IwFace*> before, after;
        source->GetFaces(before);
        copy->GetFaces(after);
        // The face that shares no edge with the first.
        IwTArray<IwEdge*> firstEdges;
        before[0]->GetEdges(firstEdges);
        // 0 also means "not found", which is unambiguous because face 0 is the one searched from.
        // Four of the other five box faces share an edge with it, so exactly one qualifies.
        size_t across = 0;
        for (size_t i = 1; i < before.GetSize() && across == 0; ++i)
        {
            IwTArray<IwEdge*> edges;
            before[i]->GetEdges(edges);
            if (std::none_of(edges.begin(), edges.end(), [&](IwEdge* edge)
                             { return std::find(firstEdges.begin(), firstEdges.end(), edge) != firstEdges.end(); }))
                across = i;
        }
        ASSERT_NE(across, 0u);
        // Equality before the change proves that the inequality after it is due to the change.
        ASSERT_TRUE(AreFacesEquivalent(before[0], after[0])) << what;
        change(*after[0], *after[across]);
        EXPECT_FALSE(AreFacesEquivalent(before[0], after[0])) << what;
        // Neighbours would not do for this check: they share edges with the changed face, so a new
        // edge curve or interval changes them too.
        EXPECT_TRUE(AreFacesEquivalent(before[across], after[across])) << what;
    }
}

namespace
{
bool s_OutOfMemory = true;

// Throws before reporting any face as meshed, as a real tessellator does when an allocation fails.
void RefusingTessellator(IwBrep*, IwFace* const*, size_t count, Mesh*, const DisplayFaceMeshed& meshed)
{
    if (s_OutOfMemory)
        throw std::bad_alloc();
    for (size_t i = 0; i < count; ++i)
        meshed(i);
}
} // namespace

TEST(BRepDisplayMeshTest, RunningOutOfMemoryLeavesMeshesMissingUntilTheNextTry)
{
    CRefPtr<BRep> box;
    {
        FanTessellator tessellator;
        box = CreateBox(c_World, 2, 3, 4);
    }
    // Without this the faces would still have their meshes, and EnsureMeshes would have no reason
    // to call the refusing tessellator.
    box->ClearMeshes();
    const DisplayTessellateFacesFunction previous = SetDisplayTessellateFaces(&RefusingTessellator);
    s_OutOfMemory = true;
    EXPECT_NO_THROW(box->EnsureMeshes());
    EXPECT_FALSE(box->GetFaces()[0]->HasMesh());
    SetDisplayTessellateFaces(previous);
    {
        FanTessellator tessellator;
        box->EnsureMeshes();
        // The count began again with this tessellator, so 6 means that all faces were retried and
        // the failed try marked none as done.
        EXPECT_EQ(FanTessellator::FacesMeshed(), 6u);
    }
    EXPECT_EQ(TriangleCounts(*box), std::vector<uint32_t>(6, 2));
}

namespace
{
// A stand-in tessellator whose meshes name their face: the k-th face given gets a strip of 2000 + 7k
// vertices, every one at x = k. The faces are meshed side by side, so that their display buffers are
// filled on several threads.
void NamingStrips(IwBrep*, IwFace* const*, size_t count, Mesh* meshes, const DisplayFaceMeshed& meshed)
{
    IwParallelRun(static_cast<int>(count), [&](int face) {
        const auto k = static_cast<size_t>(face);
        const auto n = static_cast<uint32_t>(2000 + 7 * k);
        Mesh& mesh = meshes[k];
        // Room for n - 2 triangles and n vertices: face 0 gets 1998 and 2000, face 5 gets 2033 and
        // 2035. Sizes differ by face, so swapped buffers show up in the totals.
        mesh.Allocate(0, 0, n - 2, n);
        for (uint32_t i = 0; i < n; ++i)
        {
            // Integer division and remainder make a zigzag: vertex 5 lies at y = 2, z = 1. Each
            // call writes only meshes[k], so the threads need no lock.
            mesh.positions[i] = {static_cast<double>(k), static_cast<double>(i / 2), static_cast<double>(i % 2)};
            mesh.normals[i] = {1, 0, 0};
            mesh.texturePoints[i] = {0, 0};
        }
        for (uint32_t i = 0; i + 2 < n; ++i)
            mesh.triangles[i] = {{i, i + 1, i + 2}, 0};
        // Must come last: reporting the face lets its display buffers be filled from this mesh,
        // which has to be complete by then.
        meshed(k);
    });
}
} // namespace

// Filled on four threads, each face's display buffers hold its own mesh, all of it.
TEST(BRepDisplayMeshTest, BuffersFilledOnSeveralThreadsHoldEachFacesOwnMesh)
{
    const DisplayTessellateFacesFunction previous = SetDisplayTessellateFaces(&NamingStrips);
    CRefPtr<BRep> box;
    {
        // Has to enclose CreateBox, because the meshing runs during creation.
        const IwScopedThreadParallelism four(4);
        box = CRefPtr<BRep>(CreateBox(c_World, 2, 3, 4));
    }
    SetDisplayTessellateFaces(previous);
    ASSERT_TRUE(box);
    ASSERT_EQ(box->GetFaces().size(), 6u);
    for (size_t k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        const auto& meshes = box->GetFaces()[k]->GetMeshes();
        ASSERT_TRUE(meshes && !meshes->empty());
        uint32_t vertices = 0;
        // A face may be split into several display meshes, so the vertices are added up before
        // comparing them with the strip's total.
        for (const DisplayMesh& mesh : *meshes)
        {
            vertices += mesh.vertexCount;
            // Exact comparison is fine: the whole numbers 0 to 5 have exact float values.
            for (uint32_t i = 0; i < mesh.vertexCount; ++i)
                ASSERT_EQ(mesh.vertices[i].x, static_cast<float>(k));
        }
        EXPECT_EQ(vertices, 2000 + 7 * k);
        EXPECT_EQ(box->GetFaces()[k]->GetMeshBoundingBox().min.x, static_cast<double>(k));
    }
}
