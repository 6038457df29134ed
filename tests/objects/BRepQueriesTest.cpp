#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/BRepOrientation.h"
#include "objects/Face.h"
#include "objects/Primitives.h"

#include "kernel/FaceOrientation.h"
#include "kernel/KernelAttributes.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

TEST(BRepQueries, ClosestPointNearAVertexAnswersWithAFaceAroundIt)
{
    CRefPtr<BRep> box = CreateBox({}, 2, 3, 4);
    ASSERT_TRUE(box);
    BasePoint3D<double> closest;
    IwPoint2d uv;
    Face* face = nullptr;
    ASSERT_TRUE(box->GetClosestPoint({3, 4, 5}, closest, uv, face));
    EXPECT_NEAR(closest.DistanceTo({2, 3, 4}), 0, 1e-9);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->GetParentBRep(), box.Get());
    IwPoint3d onFace;
    ASSERT_EQ(face->GetIwFace()->GetSurface()->EvaluatePoint(uv, onFace), IW_SUCCESS);
    EXPECT_NEAR(BasePoint3D<double>(onFace.x, onFace.y, onFace.z).DistanceTo({2, 3, 4}), 0, 1e-6);

    IwTopology* element = nullptr;
    ASSERT_TRUE(box->GetClosestPoint({1, 1.5, 9}, closest, &element));
    EXPECT_NEAR(closest.DistanceTo({1, 1.5, 4}), 0, 1e-9);
    EXPECT_EQ(element->GetType(), IW_TYPE_FACE);
}

TEST(BRepQueries, AccurateBoxOfABoxInItsOwnAndInATurnedFrame)
{
    CRefPtr<BRep> box = CreateBox({}, 2, 3, 4);
    BoundingBox world;
    ASSERT_TRUE(box->GetAccurateTightBoundingBox(world, {}));
    EXPECT_NEAR(world.min.DistanceTo({0, 0, 0}), 0, 1e-6);
    EXPECT_NEAR(world.max.DistanceTo({2, 3, 4}), 0, 1e-6);
    // Turned a quarter about z: x now runs along world y.
    BaseParamPlane<double> turned;
    turned.xaxis = {0, 1, 0};
    turned.yaxis = {-1, 0, 0};
    BoundingBox local;
    ASSERT_TRUE(box->GetAccurateTightBoundingBox(local, turned));
    EXPECT_NEAR(local.max.x - local.min.x, 3, 1e-6);
    EXPECT_NEAR(local.max.y - local.min.y, 2, 1e-6);
}

TEST(BRepQueries, DepthBiasFollowsTheBoxAndTheMatrix)
{
    CRefPtr<BRep> box = CreateBox({}, 2, 3, 4);
    EXPECT_NEAR(box->CalculateZBias(nullptr), 0.01 * 3, 1e-12);
    BaseMatrix<double> scale;
    scale.Scaling(BasePoint3D<double>{0, 0, 0}, 2, 2, 2);
    EXPECT_NEAR(box->CalculateZBias(&scale), 0.01 * 6, 1e-12);
}

TEST(BRepQueries, OrientationOfAnOpenSheetIsRestoredFromItsStoredFlag)
{
    for (const bool stored : {false, true})
    {
        IwBrep* kernel = CreateIwPlane({}, 1, 1);
        IwTArray<IwFace*> faces;
        kernel->GetFaces(faces);
        std::map<IwFace*, bool> now;
        CalculateReversedFlags(kernel, now);
        SetReversedFlag(faces[0], stored != now[faces[0]] ? !now[faces[0]] : now[faces[0]]);
        CRefPtr<BRep> brep(BRep::Create(kernel, {}));
        bool left = false;
        EXPECT_FALSE(GetReversedFlag(faces[0], left));
        EXPECT_EQ(brep->GetFaces().front()->IsReversed(),
                  stored != now[faces[0]] ? !now[faces[0]] : now[faces[0]]);
    }
}

TEST(BRepQueries, FlippingAClosedShellChangesNothing)
{
    CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
    std::map<IwFace*, bool> before, after;
    CalculateReversedFlags(box->GetIwBrep(), before);
    FlipOrientation(box->GetIwBrep());
    CalculateReversedFlags(box->GetIwBrep(), after);
    EXPECT_EQ(before, after);
}

} // namespace
