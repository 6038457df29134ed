// Solids with cavities travel as an outer-shell B-rep and one B-rep per cavity, tied by the system's
// records; whatever order the file holds them in, they load as one solid.

#include "ThreeDmLoadFixture.h"

#include "fileio/ONUserData.h"
#include "objects/BRep.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepCheck.h"

#include <algorithm>

namespace
{
const char c_OuterId[] = "0E1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8";

// A closed box as the B-rep form of a capped extrusion.
ON_Brep* Box(double x0, double size)
{
    ON_Extrusion extrusion;
    auto* profile = new ON_PolylineCurve();
    profile->m_pline = {ON_3dPoint(x0, x0, 0), ON_3dPoint(x0 + size, x0, 0), ON_3dPoint(x0 + size, x0 + size, 0),
                        ON_3dPoint(x0, x0 + size, 0), ON_3dPoint(x0, x0, 0)};
    profile->m_t = {0, 1, 2, 3, 4};
    extrusion.m_profile.reset(profile);
    extrusion.m_profile_count = 1;
    extrusion.m_path_from = ON_3dPoint(0, 0, x0);
    extrusion.m_path_to = ON_3dPoint(0, 0, x0 + size);
    extrusion.m_path_domain = ON_Interval(0, size);
    extrusion.m_up = ON_3dVector(0, 1, 0);
    extrusion.m_bCap[0] = extrusion.m_bCap[1] = true;
    return extrusion.BrepForm();
}

// The outer box with the cavity count it announces, then the cavities naming it, in the order given
// (0 the outer shell, 1 and 2 the cavities).
ONX_Model SolidWithCavities(const std::vector<int>& order, int announced = 2)
{
    ONX_Model model;
    AddLayer(model, L"Default", ON_Color(0, 0, 0));
    for (int part : order)
    {
        ON_Brep* brep = part == 0 ? Box(0, 10) : Box(part == 1 ? 2 : 6, 2);
        if (part == 0)
        {
            brep->AttachUserData(new OuterShellUserData(announced));
            AddObject(model, brep, c_OuterId);
        }
        else
        {
            brep->AttachUserData(new CavityUserData(ON_UuidFromString(c_OuterId)));
            AddObject(model, brep);
        }
    }
    return model;
}

int VoidRegions(const BRep* brep)
{
    IwTArray<IwRegion*> regions;
    brep->GetIwBrep()->GetRegions(regions);
    int voids = 0;
    for (unsigned i = 0; i < regions.GetSize(); ++i)
        voids += regions[i]->IsVoidRegion();
    return voids;
}
} // namespace

TEST_F(ThreeDmLoadTest, ASolidWithTwoCavitiesInAnyOrderLoadsAsOneSolid)
{
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, {2, 0, 1}, {1, 2, 0}})
    {
        SCOPED_TRACE(testing::PrintToString(order));
        m_Database->DestroyAllGeometry();
        ASSERT_TRUE(Open(Write(SolidWithCavities(order), "cavities.3dm")));
        const std::vector<GeomObjectBase*> objects = Objects();
        ASSERT_EQ(objects.size(), 1u) << GetLastONLoadReport();
        ASSERT_EQ(objects[0]->GetType(), GeomObject_BRep);
        const auto* brep = static_cast<const BRep*>(objects[0]);
        EXPECT_EQ(brep->GetId(), ConvertUUID(ON_UuidFromString(c_OuterId)));
        EXPECT_EQ(VoidRegions(brep), 2);
        std::string problem;
        EXPECT_EQ(CheckTopology(*brep->GetIwBrep(), problem), IW_SUCCESS) << problem;
    }
}

TEST_F(ThreeDmLoadTest, ASolidMissingACavityLoadsAsSeparateBReps)
{
    ASSERT_TRUE(Open(Write(SolidWithCavities({1, 0}), "missing.3dm")));
    const std::vector<GeomObjectBase*> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    for (GeomObjectBase* object : objects)
        EXPECT_EQ(object->GetType(), GeomObject_BRep);
    // Table order: the cavity came first.
    EXPECT_NE(objects[0]->GetId(), ConvertUUID(ON_UuidFromString(c_OuterId)));
    EXPECT_EQ(objects[1]->GetId(), ConvertUUID(ON_UuidFromString(c_OuterId)));
    EXPECT_NE(GetLastONLoadReport().find("1 found"), std::string::npos);
}
