#include "objects/BRep.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "runtime/DisplayMesh.h"

#include <gtest/gtest.h>

#include <functional>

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
