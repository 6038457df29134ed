// B-reps of several bodies: solids with cavities travel as an outer-shell B-rep and one B-rep per cavity,
// tied by the system's records, and load as one solid whatever order the file holds them in; one B-rep
// of two separate bodies from CAD Exchanger loads as two.

#include "ThreeDmLoadFixture.h"

#include "fileio/ONFileWriter.h"
#include "fileio/ONUserData.h"
#include "objects/BRep.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepCheck.h"

#include <QFile>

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

// The other B-rep's elements appended to the first, its indices moved past the first's.
void Append(ON_Brep& to, ON_Brep& from)
{
    const int c2 = static_cast<int>(to.m_C2.size()), c3 = static_cast<int>(to.m_C3.size()),
              s = static_cast<int>(to.m_S.size()), v = static_cast<int>(to.m_V.size()),
              e = static_cast<int>(to.m_E.size()), t = static_cast<int>(to.m_T.size()),
              l = static_cast<int>(to.m_L.size()), f = static_cast<int>(to.m_F.size());
    const auto shift = [](std::vector<int>& indices, int by) {
        for (int& i : indices)
            i += by;
    };
    to.m_C2.insert(to.m_C2.end(), from.m_C2.begin(), from.m_C2.end());
    to.m_C3.insert(to.m_C3.end(), from.m_C3.begin(), from.m_C3.end());
    to.m_S.insert(to.m_S.end(), from.m_S.begin(), from.m_S.end());
    from.m_C2.clear();
    from.m_C3.clear();
    from.m_S.clear();
    for (ON_BrepVertex x : from.m_V)
    {
        x.m_vertex_index += v;
        shift(x.m_ei, e);
        to.m_V.push_back(x);
    }
    for (ON_BrepEdge x : from.m_E)
    {
        x.m_edge_index += e;
        x.m_c3i += c3;
        x.m_vi[0] += v;
        x.m_vi[1] += v;
        shift(x.m_ti, t);
        to.m_E.push_back(x);
    }
    for (ON_BrepTrim x : from.m_T)
    {
        x.m_trim_index += t;
        x.m_c2i += c2;
        if (x.m_ei >= 0)
            x.m_ei += e;
        x.m_vi[0] += v;
        x.m_vi[1] += v;
        x.m_li += l;
        to.m_T.push_back(x);
    }
    for (ON_BrepLoop x : from.m_L)
    {
        x.m_loop_index += l;
        shift(x.m_ti, t);
        x.m_fi += f;
        to.m_L.push_back(x);
    }
    for (ON_BrepFace x : from.m_F)
    {
        x.m_face_index += f;
        shift(x.m_li, l);
        x.m_si += s;
        to.m_F.push_back(x);
    }
    to.m_bbox = ON_BoundingBox();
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

TEST_F(ThreeDmLoadTest, ASolidWithCavitiesSavedComesBackAsOneSolid)
{
    ASSERT_TRUE(Open(Write(SolidWithCavities({0, 1, 2}), "cavities.3dm")));
    const std::wstring saved = Path("saved.3dm");
    FILE* file = std::fopen(QFile::encodeName(QString::fromStdWString(saved)).constData(), "wb");
    ASSERT_TRUE(file);
    EXPECT_TRUE(WriteRhinoFile(file, SaveMethod_All, 5));
    ASSERT_TRUE(CloseWrittenStream(file));
    // Written as the outer shell announcing two cavities, and the cavities naming it.
    ONX_Model model;
    ASSERT_TRUE(model.Read(QFile::encodeName(QString::fromStdWString(saved)).constData()));
    ASSERT_EQ(model.m_object_table.size(), 3u);
    const OuterShellUserData* outer = OuterShellUserData::Find(model.m_object_table[0].m_object.get());
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->m_Cavities, 2);
    for (size_t i = 1; i < 3; ++i)
    {
        const CavityUserData* cavity = CavityUserData::Find(model.m_object_table[i].m_object.get());
        ASSERT_TRUE(cavity);
        EXPECT_EQ(cavity->m_Owner, ON_UuidFromString(c_OuterId));
    }

    m_Database->DestroyAllGeometry();
    ASSERT_TRUE(Open(saved));
    const std::vector<GeomObjectBase*> objects = Objects();
    ASSERT_EQ(objects.size(), 1u) << GetLastONLoadReport();
    const auto* brep = static_cast<const BRep*>(objects[0]);
    EXPECT_EQ(brep->GetId(), ConvertUUID(ON_UuidFromString(c_OuterId)));
    EXPECT_EQ(VoidRegions(brep), 2);
    std::string problem;
    EXPECT_EQ(CheckTopology(*brep->GetIwBrep(), problem), IW_SUCCESS) << problem;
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

TEST_F(ThreeDmLoadTest, TwoBodiesInOneBRepFromCADExchangerLoadAsTwo)
{
    ON_Brep* both = Box(0, 2);
    std::unique_ptr<ON_Brep> other(Box(5, 2));
    Append(*both, *other);
    ASSERT_TRUE(both->IsValid());
    ONX_Model model;
    AddLayer(model, L"Default", ON_Color(0, 0, 0));
    AddObject(model, both);
    ASSERT_TRUE(Open(Write(model, "exchanger.3dm", 50, "Written by CAD Exchanger")));
    EXPECT_EQ(Objects().size(), 2u) << GetLastONLoadReport();
    m_Database->DestroyAllGeometry();
    ASSERT_TRUE(Open(Write(model, "other.3dm", 50, "Written elsewhere")));
    EXPECT_EQ(Objects().size(), 1u);
}
