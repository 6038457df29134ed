#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctFaceBound.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "SharedModels.h"
#include "TestContext.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

// A B-rep's tight box, searched face by face on several threads, is exactly the box OCCT finds walking the
// whole shape, grown to hold the vertices.
TEST(BrepBox, TheTightBoxIsExactlyOcctsOptimalBox)
{
    const std::filesystem::path folder = SharedModelsFolder();
    if (folder.empty())
        GTEST_SKIP() << "no shared models";
    for (const auto& [name, shape] : ReadSharedModels(folder))
    {
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), shape, 0.001));
        ASSERT_NE(brep, nullptr) << name;
        Bnd_Box reference;
        BRepBndLib::AddOptimal(CachedOcctShape(*brep)->shape, reference, false, false);
        IwTArray<IwVertex*> vertices;
        brep->GetVertices(vertices);
        for (const IwVertex* vertex : vertices)
            reference.Add(gp_Pnt(vertex->GetPoint().x, vertex->GetPoint().y, vertex->GetPoint().z));
        IwExtent3d expected, box;
        ASSERT_EQ(ExtentFromOcctBox(reference, expected), IW_SUCCESS) << name;
        ASSERT_EQ(brep->CalcBoundingBox(box), IW_SUCCESS) << name;
        EXPECT_EQ(box.min.x, expected.min.x) << name;
        EXPECT_EQ(box.min.y, expected.min.y) << name;
        EXPECT_EQ(box.min.z, expected.min.z) << name;
        EXPECT_EQ(box.max.x, expected.max.x) << name;
        EXPECT_EQ(box.max.y, expected.max.y) << name;
        EXPECT_EQ(box.max.z, expected.max.z) << name;
    }
}

// Faces are left out of the tight box's search where their bound says they lie inside what is known: the
// bound never says so of a box that one of the face's own extremes reaches out of, however far inside the
// face's control points the side is moved, on every face of the models (trimmed B-spline faces among them).
TEST(BrepBox, NoFaceIsBoundInsideABoxItsTightBoxReachesOutOf)
{
    const std::filesystem::path folder = SharedModelsFolder();
    if (folder.empty())
        GTEST_SKIP() << "no shared models";
    int bounded = 0;
    for (const auto& [name, shape] : ReadSharedModels(folder))
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        {
            const TopoDS_Face& face = TopoDS::Face(f.Current());
            const OcctFaceBound bound(face);
            if (!bound.Holds() || bound.Box().IsVoid())
                continue;
            ++bounded;
            Bnd_Box tight;
            BRepBndLib::AddOptimal(face, tight, false, false);
            double extent[6];
            tight.Get(extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]);
            const double size = std::sqrt(tight.SquareExtent());
            for (int side = 0; side < 6; ++side)
                for (const double inward : {1e-6, 1e-3})
                {
                    double moved[6];
                    std::copy(extent, extent + 6, moved);
                    moved[side] += (side < 3 ? 1 : -1) * inward * size;
                    Bnd_Box box;
                    box.Update(moved[0], moved[1], moved[2], moved[3], moved[4], moved[5]);
                    EXPECT_FALSE(bound.Inside(box)) << name << " side " << side << " moved " << inward;
                }
        }
    EXPECT_GT(bounded, 0);
}
