#include "../objects/TestObjects.h"

#include "DatabaseFixture.h"
#include "database/GeometryDatabase.h"
#include "database/VisibleObjectCaches.h"
#include "objects/CurveDiagnostics.h"
#include "objects/PointObject.h"
#include "runtime/AddPoint.h"
#include "runtime/DocumentComponents.h"

#include <gtest/gtest.h>

namespace
{
TEST(DocumentDatabaseTest, ObjectModelStepMakesTheDatabaseAndShutdownReleasesIt)
{
    EnsureTestCoreApplication();
    const DocumentBuildFunction& build = GetDocumentBuildStep(DocumentBuildStep::ObjectModel);
    ASSERT_TRUE(build);
    ASSERT_EQ(GetGeometryDatabase(), nullptr);
    EXPECT_FALSE(AddPoint({0, 0, 0}));
    ASSERT_TRUE(build(QorDocumentStartInfo()));
    GeometryDatabase* database = GetGeometryDatabase();
    ASSERT_NE(database, nullptr);

    // The library's exported entry adds a point object to the document.
    EXPECT_TRUE(AddPoint({1, 2, 3}));
    ASSERT_EQ(database->GetPointObjects().size(), 1u);
    CRefPtr<GeomObjectBase> point = database->GetPointObjects().front();
    EXPECT_EQ(CastToPointObject(point.Get())->GetPoint(), (BasePoint3D<double>{1, 2, 3}));

    const uint64_t before = database->GetRevision();
    IncrementGeometryDatabaseRevision();
    EXPECT_EQ(database->GetRevision(), before + 1);

    GetDocumentTeardownStep(DocumentTeardownStep::ObjectModel)();
    EXPECT_EQ(GetGeometryDatabase(), nullptr);
    EXPECT_EQ(point->GetObjectDatabaseState(), ObjectDatabaseState_Removed);
    // Without a document nothing is raised and nothing found.
    IncrementGeometryDatabaseRevision();
    EXPECT_EQ(ObjectService::FindObject(point->GetId()), nullptr);
    EXPECT_FALSE(AddPoint({0, 0, 0}));
}

// A document made after another whose objects had become static starts with none: its revisions count
// afresh, so a static revision kept from before would take its first objects for static ones.
TEST(DocumentDatabaseTest, ANewDatabaseHasNoStaticObjects)
{
    EnsureTestCoreApplication();
    GeometryDatabase* first = CreateDocumentGeometryDatabase();
    for (int i = 0; i < 5; ++i)
        first->AddObject(CreatePointObject({double(i), 0, 0}));
    SetStaticObjectRevision();
    ASSERT_TRUE(IsStaticObject(first->GetPointObjects().front()));
    ReleaseDocumentGeometryDatabase();

    GeometryDatabase* second = CreateDocumentGeometryDatabase();
    PointObject* point = CreatePointObject({0, 0, 0});
    second->AddObject(point);
    EXPECT_FALSE(IsStaticObject(point));
    EXPECT_EQ(GetDynamicVisibleCache().pointObjects.size(), 1u);
    EXPECT_TRUE(GetStaticVisibleCache().objects.empty());
    ReleaseDocumentGeometryDatabase();
}
} // namespace

TEST_F(DatabaseTest, DiagnosticCurvesLandInTheDocument)
{
    AddLine({0, 0, 0}, {1, 0, 0});
    AddFrame(c_WorldPlane);
    EXPECT_EQ(m_Database->GetObjectCount(), 4u);
    CRefPtr<Curve> circle(CreateCircleCurve(c_WorldPlane, 2, nullptr));
    AddCurveCopy(circle.Get());
    EXPECT_EQ(m_Database->GetObjectCount(), 5u);
    EXPECT_EQ(circle->GetObjectDatabaseState(), ObjectDatabaseState_New) << "the copy went in, not the curve";
}
