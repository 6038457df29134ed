#include "SelectionFixture.h"

#include "database/DisplayExtras.h"
#include "database/SceneQueries.h"
#include "database/TransformProxies.h"
#include "database/VisibleObjectCaches.h"
#include "objects/ConstructionLine.h"
#include "runtime/SystemServices.h"

#include <QCoreApplication>

namespace
{
class CacheTest : public SelectionTest
{
protected:
    CacheTest()
    {
        ObjectServices& services = GetObjectServices();
        services.objectHiddenChanged = &ObjectHiddenChanged;
        services.objectColorChanged = &ObjectColorChanged;
        services.incrementRevision = &IncrementGeometryDatabaseRevision;
    }
};

// Counts the points handed over and stops after a limit.
class StoppingCallback : public IBoundingPointCallback
{
public:
    explicit StoppingCallback(uint64_t limit) : m_Limit(limit) {}
    bool AddPoints(const BasePoint3D<double>*, uint64_t count) override
    {
        ++calls;
        points += count;
        return points < m_Limit;
    }
    uint64_t points = 0;
    int calls = 0;

private:
    uint64_t m_Limit;
};
} // namespace

TEST_F(CacheTest, HidingAStaticObjectRaisesTheStaticRevision)
{
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    SetStaticObjectRevision();
    const uint64_t s = GetStaticVisibleRevision(), d = GetDynamicVisibleRevision();
    curve->SetHidden(true);
    EXPECT_GT(GetStaticVisibleRevision(), s);
    EXPECT_EQ(GetDynamicVisibleRevision(), d);
    AddLine({0, 1, 0}, {1, 1, 0});
    EXPECT_GT(GetDynamicVisibleRevision(), d);
}

TEST_F(CacheTest, ListsHoldShownObjectsAndShownParts)
{
    BRep* hiddenBox = AddBox(0, 0, 1);
    BRep* box = AddBox(5, 0, 1);
    Curve* curve = AddLine({0, 0, 0}, {1, 0, 0});
    Add(CreatePointObject({0, 0, 0}));
    hiddenBox->SetHidden(true);
    box->GetFaces()[0]->SetHidden(true);
    curve->SetShowPoints(true);

    const VisibleObjectCache& cache = GetDynamicVisibleCache();
    EXPECT_EQ(cache.objects.size(), 3u);
    ASSERT_EQ(cache.breps.size(), 1u);
    EXPECT_EQ(cache.breps[0], box);
    EXPECT_EQ(cache.faces.size(), box->GetFaces().size() - 1);
    EXPECT_EQ(cache.edges.size(), box->GetEdgeCurves().size());
    EXPECT_EQ(cache.curves.size(), 1u);
    EXPECT_EQ(cache.pointObjects.size(), 1u);
    EXPECT_TRUE(cache.anyCurvePointsOn);
    EXPECT_FALSE(cache.anyBRepPointsOn);
    EXPECT_TRUE(GetStaticVisibleCache().objects.empty());
}

TEST_F(CacheTest, DepthBiasIsKeptPerRevision)
{
    EXPECT_EQ(GetMaxEdgeCurveZBias(), 0);
    AddBox(0, 0, 2);
    const double bias = GetMaxEdgeCurveZBias();
    EXPECT_NEAR(bias, 0.02, 1e-6) << "0.01 of the mean extent";
    AddBox(0, 0, 4);
    EXPECT_NEAR(GetMaxEdgeCurveZBias(), 0.04, 1e-6);
}

TEST_F(CacheTest, VisibleBoundsAndBoundingPoints)
{
    Add(CreatePointObject({100, 0, 0}));
    BoundingBox box;
    EXPECT_FALSE(GetVisibleBounds(box, false, false)) << "points alone are left out";
    EXPECT_TRUE(GetVisibleBounds(box, true, false));

    Curve* curve = AddLine({0, 0, 0}, {1, 2, 0});
    ASSERT_TRUE(GetVisibleBounds(box, false, false));
    EXPECT_EQ(box.max.y, 2);
    EXPECT_FALSE(GetVisibleBounds(box, true, true)) << "nothing selected";
    curve->SetSelected(true);
    BaseMatrix<double> move;
    move.m[3][1] = 10; // translation in the last row
    AddTransformProxy(curve, move, true);
    ASSERT_TRUE(GetVisibleBounds(box, false, true));
    EXPECT_NEAR(box.max.y, 12, 1e-9) << "the proxy counts";
    ClearTemporaryObjects(0);
    EXPECT_TRUE(GetCurveTransformProxies().empty());

    for (int i = 0; i < 5; ++i)
        AddLine({double(i), 0, 0}, {double(i), 1, 0});
    StoppingCallback stop(3);
    GetBoundingPoints(viewport.GetView(), false, &stop);
    EXPECT_EQ(stop.points, 3u) << "the walk ends at the first false answer";
}

TEST_F(CacheTest, TemporaryConstructionLinesAfterARevision)
{
    // Held here, so that the removed lines stay readable.
    CRefPtr<ConstructionLine> old = Add(CreateConstructionLine({{0, 0, 0}, {1, 0, 0}}, true));
    const uint64_t revision = m_Database->GetRevision();
    CRefPtr<ConstructionLine> fresh = Add(CreateConstructionLine({{0, 1, 0}, {1, 1, 0}}, true));
    ConstructionLine* kept = Add(CreateConstructionLine({{0, 2, 0}, {1, 2, 0}}, false));
    ClearTemporaryObjects(revision);
    EXPECT_TRUE(old->IsInDatabase());
    EXPECT_FALSE(fresh->IsInDatabase());
    ClearTemporaryObjects(0);
    EXPECT_FALSE(old->IsInDatabase());
    EXPECT_TRUE(kept->IsInDatabase());
}

TEST_F(CacheTest, RemeshWarnsAndRetriesWhenMemoryRunsOut)
{
    static int attempts = 0, warnings = 0;
    attempts = warnings = 0;
    BRepMeshServices savedMeshes = GetBRepMeshServices();
    GetBRepMeshServices().updateMeshes = [](BRep*) { return ++attempts != 2; };
    SceneServices savedScene = GetSceneServices();
    GetSceneServices().showMemoryWarning = [] { ++warnings; };
    for (int i = 0; i < 3; ++i)
        AddBox(2.0 * i, 0, 1);
    Remesh();
    EXPECT_EQ(attempts, 2) << "meshing stops at the failure";
    EXPECT_EQ(warnings, 1);
    const uint64_t end = QorGetTickCount() + 5000;
    while (attempts < 4 && QorGetTickCount() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(attempts, 4) << "the two B-reps left without meshes are meshed later";
    EXPECT_EQ(warnings, 1);
    GetBRepMeshServices() = savedMeshes;
    GetSceneServices() = savedScene;
}

// Stand-ins for the renderer's records, which the database holds without looking inside.
class ScreenScaledLines
{
public:
    BasePoint3D<double> anchor;
};
class Sprite
{
};

TEST_F(CacheTest, LineSetsTouchTheDynamicCacheSpritesOnlyTheRevision)
{
    auto lines = std::make_shared<ScreenScaledLines>();
    lines->anchor = {0, 0, 50};
    uint64_t revision = m_Database->GetRevision(), dynamic = GetDynamicVisibleRevision();
    AddScreenScaledLines(lines);
    EXPECT_GT(m_Database->GetRevision(), revision);
    EXPECT_GT(GetDynamicVisibleRevision(), dynamic);

    DisplayExtrasServices saved = GetDisplayExtrasServices();
    GetDisplayExtrasServices().uniteScreenScaledLinePoints = [](const ScreenScaledLines& set, BoundingBox& box)
    { box.Union(&set.anchor, 1); };
    AddLine({0, 0, 0}, {1, 0, 0});
    BoundingBox box;
    ASSERT_TRUE(GetVisibleBounds(box, false, false));
    EXPECT_EQ(box.max.z, 50);
    GetDisplayExtrasServices() = saved;
    RemoveScreenScaledLines(lines);
    EXPECT_TRUE(GetScreenScaledLines().empty());

    auto sprite = std::make_shared<Sprite>();
    revision = m_Database->GetRevision();
    dynamic = GetDynamicVisibleRevision();
    AddSprite(sprite);
    AddSprite(sprite);
    RemoveSprite(sprite);
    EXPECT_TRUE(GetSprites().empty()) << "every entry of the sprite goes";
    EXPECT_EQ(m_Database->GetRevision(), revision + 3);
    EXPECT_EQ(GetDynamicVisibleRevision(), dynamic);
}

// A shown static B-rep whose faces lose or regain their meshes makes the static cache rebuild, so that
// renderers pick up the new triangles.
TEST_F(CacheTest, DisplayMeshChangesInvalidateTheStaticCache)
{
    BRep* box = AddBox(0, 0, 1);
    SetStaticObjectRevision();
    ASSERT_TRUE(GetStaticVisibleCache().valid);
    const uint64_t revision = GetStaticVisibleRevision();
    box->ClearMeshes();
    EXPECT_GT(GetStaticVisibleRevision(), revision);
    ASSERT_TRUE(GetStaticVisibleCache().valid);
    box->EnsureMeshes();
    EXPECT_TRUE(box->GetFaces()[0]->HasMesh());
    EXPECT_FALSE(GetStaticObjectCache().valid);
}
