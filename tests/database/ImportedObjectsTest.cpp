#include "DocumentFilesFixture.h"

#include "database/ImportedObjects.h"
#include "database/ObjectDumps.h"
#include "objects/BRep.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"

namespace
{
class ImportedObjectsTest : public DocumentFilesTest
{
protected:
    ObjectRefList Points()
    {
        ObjectRefList objects;
        objects.push_back(CreatePointObject({10, 20, 30}));
        objects.push_back(CreatePointObject({-5, 0, 0}));
        return objects;
    }
    double FirstX() const
    {
        return static_cast<const PointObject*>(m_Database->GetObjects().front().Get())->GetPoint().x;
    }
};

TEST_F(ImportedObjectsTest, ImportScalesIntoTheDocumentUnitsAndSelects)
{
    m_Database->SetUnitSystem(UnitSystem_Centimeters, DistanceDisplay_Decimal);
    ObjectRefList objects = Points();
    ObjectRefList added;
    const UnitSystem_Type fileUnits = UnitSystem_Millimeters;
    PostProcessImportedObjects(LoadMethod_Import, objects, &added, &fileUnits);
    ASSERT_EQ(m_Database->GetObjectCount(), 2u);
    EXPECT_NEAR(FirstX(), 1.0, 1e-12);
    EXPECT_EQ(added.size(), 2u);
    EXPECT_TRUE(objects.empty());
    for (const auto& object : m_Database->GetObjects())
        EXPECT_TRUE(object->IsSelected());
    EXPECT_EQ(m_Database->GetUnitSystem(), UnitSystem_Centimeters);
}

TEST_F(ImportedObjectsTest, NoScalingWithoutDocumentUnits)
{
    ObjectRefList objects = Points();
    const UnitSystem_Type fileUnits = UnitSystem_Millimeters;
    PostProcessImportedObjects(LoadMethod_Import, objects, nullptr, &fileUnits);
    EXPECT_EQ(FirstX(), 10.0);
}

TEST_F(ImportedObjectsTest, OpenTakesTheFileUnits)
{
    int fits = 0;
    GetDocumentFileServices().fitViewsToGeometry = [&] { ++fits; };
    m_Database->SetDefaultDistanceDisplay(DistanceDisplay_FeetAndInches);
    ObjectRefList objects = Points();
    const UnitSystem_Type fileUnits = UnitSystem_Feet;
    PostProcessImportedObjects(LoadMethod_Open, objects, nullptr, &fileUnits);
    EXPECT_EQ(m_Database->GetUnitSystem(), UnitSystem_Feet);
    EXPECT_TRUE(m_Database->IsFeetAndInchesDisplay());
    EXPECT_EQ(FirstX(), 10.0);
    EXPECT_FALSE(m_Database->GetObjects().front()->IsSelected());
    EXPECT_EQ(fits, 1);
}

TEST_F(ImportedObjectsTest, BRepDumpRoundTrip)
{
    EXPECT_FALSE(DumpSelectedObject(PathOf("nothing.iwb")));
    CRefPtr<GeomObjectBase> box(CreateBox(BaseParamPlane<double>(), 1, 2, 3));
    ASSERT_TRUE(box);
    box->SetFlagBits(ObjectFlags::Selected, true);
    m_Database->AddObject(box);
    ASSERT_TRUE(DumpSelectedObject(PathOf("box.iwb")));

    m_DialogAnswer = PathOf("box.iwb");
    ASSERT_TRUE(ImportObjectDump());
    ASSERT_EQ(m_Database->GetObjectCount(), 2u);
    EXPECT_EQ(m_Database->GetObjects().back()->GetType(), GeomObject_BRep);
    EXPECT_STREQ(m_DialogFilters.at(1).description, L"Curve IWB");
}
} // namespace
