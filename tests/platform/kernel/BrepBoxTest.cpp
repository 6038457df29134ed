#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "SharedModels.h"
#include "TestContext.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include <gtest/gtest.h>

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
