// Zoom extents, the clipping of bounding points and the clip fit of hit tests and exports.

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "runtime/BoundingBox.h"
#include "runtime/DisplayMesh.h"
#include "views/BoundingBoxProviders.h"
#include "views/ClippingHelper.h"
#include "views/View.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;
using Planes = std::vector<BasePlane<double>>;

// Records what ClippingHelper passes on after clipping, so the tests can compare points and count
// deliveries.
class CollectingSink : public ClippingHelper
{
public:
    using ClippingHelper::ClippingHelper;
    bool AddPointsNoClipping(const P3* p, uint64_t count) override
    {
        // The number of calls tells points sent one by one from points sent as a batch.
        ++calls;
        points.insert(points.end(), p, p + count);
        return true;
    }
    std::vector<P3> points;
    int calls = 0;
};

// x ≤ 1 and x ≥ −1 (points outside when a·x + b·y + c·z + d < 0).
const Planes c_Slab = {{-1, 0, 0, 1}, {1, 0, 0, 1}};

// An empty document for each test: a database of its own, or the one a panel's document holds, emptied.
class ViewFittingTest : public ::testing::Test
{
protected:
    ViewFittingTest()
    {
        // QCoreApplication keeps references to argc and argv, so they must live as long as the
        // application, which is not deleted here.
        static int argc = 1;
        static char name[] = "test_views";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // Decides how the destructor cleans up: a database made here is released, one that was
        // already there is just emptied.
        m_OwnDatabase = !GetGeometryDatabase();
        m_Database = m_OwnDatabase ? CreateDocumentGeometryDatabase() : GetGeometryDatabase();
        RemoveAllObjects();
    }
    ~ViewFittingTest() override
    {
        if (m_OwnDatabase)
            ReleaseDocumentGeometryDatabase();
        else
            RemoveAllObjects();
    }

    void RemoveAllObjects()
    {
        // A copy of the list, since removing objects while walking the database's own list could
        // break the iteration. Its references also keep each object alive until the loop is done.
        const std::list<CRefPtr<GeomObjectBase>> objects = m_Database->GetObjects();
        for (const CRefPtr<GeomObjectBase>& object : objects)
            m_Database->RemoveObject(object.Get());
    }

    static View MakeView(int type, bool perspective)
    {
        View view;
        view.SetToDefaultView(BaseParamPlane<double>(), type, true, true);
        // The default view brings its own projection, so it is switched only when it differs from
        // the one asked for.
        if (perspective != view.Perspective)
            perspective ? view.SwitchToPerspective() : view.SwitchToParallel();
        // ExpectInside and the expected scales count on these 800 × 600 pixels.
        view.SetScreenSize(800, 600);
        return view;
    }

    // Every corner of the box inside the screen, and inside the fit's margin window.
    static void ExpectInside(const View& view, const BoundingBox& box)
    {
        // Brings the corners up to date with the box; it has to come before they are read.
        box.UpdateBoxPoints();
        // A fit with factor 1.15 leaves (1 − 1 / 1.15) / 2, about 6.5%, free on each side: 52.2
        // pixels across and 39.1 down.
        const double marginX = (1 - 1 / 1.15) / 2 * 800, marginY = (1 - 1 / 1.15) / 2 * 600;
        for (const P3& corner : box.corners)
        {
            BasePoint2D<double> s;
            view.ProjectPointToScreen(corner, s);
            EXPECT_GE(s.x, marginX - 1e-6);
            EXPECT_LE(s.x, 800 - marginX + 1e-6);
            EXPECT_GE(s.y, marginY - 1e-6);
            EXPECT_LE(s.y, 600 - marginY + 1e-6);
        }
    }

    GeometryDatabase* m_Database = nullptr;
    bool m_OwnDatabase = false;
};
} // namespace

TEST(ClippingHelper, PlanesFlagPointsAndANinthIsNeverTested)
{
    Planes planes(9, BasePlane<double>(1, 0, 0, 1));
    planes[8] = {1, 0, 0, 100}; // would flag x < −100
    // The point lies outside all nine planes, yet eight bits come back, one for each plane tested.
    EXPECT_EQ(GetClipFlags({-200, 0, 0}, &planes), 0xFF);
    EXPECT_EQ(GetClipFlags({0, 0, 0}, &planes), 0);
    EXPECT_EQ(GetClipFlags({-1 - 1e-13, 0, 0}, &planes), 0); // within the tolerance
    EXPECT_EQ(GetClipFlags({-200, 0, 0}, nullptr), 0);
}

TEST(ClippingHelper, PolylinesPassTheirInsidePiecesAndCrossings)
{
    struct Case
    {
        std::vector<P3> polyline;
        std::vector<P3> expected;
    };
    // In the last case the start appears twice, once as an inside vertex and once as the start of
    // the clipped piece. The crossing with x = 1 lies halfway, at (1, 1, 0).
    const Case cases[] = {
        // Both ends beyond the same plane: nothing.
        {{{2, 0, 0}, {3, 1, 0}}, {}},
        // Through the slab: its two crossings.
        {{{-3, 0, 0}, {3, 0, 0}}, {{-1, 0, 0}, {1, 0, 0}}},
        // Starting inside: the start, then the crossing on the way out.
        {{{0, 0, 0}, {2, 2, 0}}, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}}},
    };
    for (const Case& c : cases)
    {
        CollectingSink sink(&c_Slab);
        // The result is true even when nothing passes: clipping everything away is no failure.
        EXPECT_TRUE(sink.AddPolyline(c.polyline.data(), c.polyline.size()));
        ASSERT_EQ(sink.points.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR((sink.points[i] - c.expected[i]).Length(), 0, 1e-12) << i;
    }
    // Without planes the points pass at once.
    CollectingSink all(nullptr);
    const P3 two[2] = {{5, 0, 0}, {6, 0, 0}};
    all.AddPolyline(two, 2);
    EXPECT_EQ(all.calls, 1);
    EXPECT_EQ(all.points.size(), 2u);
}

TEST(ClippingHelper, MeshesPassInsideVerticesAndClippedTriangles)
{
    const P3 corners[3] = {{0, 0, 0}, {0.5, 1, 0}, {0.9, 0, 0}};
    const LTriFace triangle[1] = {{{0, 1, 2}, 0}};
    DisplayMeshList meshes;
    CreateMeshes(3, 1, corners, nullptr, nullptr, triangle, true, meshes);
    ASSERT_EQ(meshes.size(), 1u);
    DisplayMesh& mesh = meshes[0];

    // A box that straddles the plane x ≤ 0.95 while every vertex lies inside: each vertex, no polygon.
    const Planes loose = {{-1, 0, 0, 0.95}};
    // Widened by hand; the vertices reach only 0.9. The box now crosses the plane at 0.95, so the
    // mesh cannot be accepted on its box alone and its vertices are tested singly.
    mesh.bounds.max.x = 1.5;
    CollectingSink inside(&loose);
    EXPECT_TRUE(inside.AddMesh(mesh));
    EXPECT_EQ(inside.points.size(), 3u);
    EXPECT_EQ(inside.calls, 3);

    // x ≤ 0.5 cuts the triangle: the two vertices inside, then the clipped polygon at once.
    CalculateBBox(mesh);
    // The vertex at x = 0.5 lies on the plane and counts as inside. Two calls bring the vertices
    // at 0 and 0.5, and a third brings the polygon's four points.
    const Planes cut = {{-1, 0, 0, 0.5}};
    CollectingSink clipped(&cut);
    EXPECT_TRUE(clipped.AddMesh(mesh));
    EXPECT_EQ(clipped.calls, 3);
    ASSERT_EQ(clipped.points.size(), 2u + 4u);
    for (const P3& p : clipped.points)
        EXPECT_LE(p.x, 0.5 + 1e-12);

    // Wholly outside: nothing.
    const Planes away = {{1, 0, 0, -5}};
    CollectingSink none(&away);
    EXPECT_TRUE(none.AddMesh(mesh));
    EXPECT_TRUE(none.points.empty());
}

TEST_F(ViewFittingTest, ParallelFitOfAWideBoxFillsTheWidth)
{
    m_Database->AddObject(CreateBox(BaseParamPlane<double>(), 10, 2, 1));
    View view = MakeView(View_Top, false);
    P3 target{0, 0, 0};
    // Starts as the opposite of the expected value, so the check proves that the fit wrote it.
    bool moved = true;
    ASSERT_TRUE(view.FitToGeometry(false, false, false, target, 50, nullptr, nullptr, &moved));
    EXPECT_FALSE(moved);
    // The width decides: 10 × 600 / 800 × 1.15 = 8.625, against 2 × 1.15 = 2.3 for the height.
    EXPECT_NEAR(view.Scale, 8.625, 1e-9);
    EXPECT_NEAR((target - P3{5, 1, 0.5}).Length(), 0, 1e-9);
    // The camera stays 10 above the target, which is the box's centre: 0.5 + 10.
    EXPECT_NEAR((view.Camera - P3{5, 1, 10.5}).Length(), 0, 1e-9);
}

TEST_F(ViewFittingTest, SinglePointMovesTheCameraAndKeepsTheScale)
{
    m_Database->AddObject(CreatePointObject({3, 4, 5}));
    View view = MakeView(View_Top, false);
    const double scale = view.Scale;
    const uint64_t revision = view.Revision;
    P3 target{0, 0, 0};
    bool moved = false;
    ASSERT_TRUE(view.FitToGeometry(false, false, false, target, 50, nullptr, nullptr, &moved));
    EXPECT_TRUE(moved);
    // A single point has no extent to derive a scale from, so the old one must remain exactly as
    // it was.
    EXPECT_EQ(view.Scale, scale);
    EXPECT_NE(view.Revision, revision);
    EXPECT_NEAR((view.Camera - P3{3, 4, 15}).Length(), 0, 1e-9);

    // Nothing to fit: false, camera untouched.
    RemoveAllObjects();
    // A copy, since the view might change in the call; a failed fit must leave the camera
    // identical, not merely close.
    const P3 camera = view.Camera;
    EXPECT_FALSE(view.FitToGeometry(false, false, false, target, 50, nullptr, nullptr, &moved));
    EXPECT_EQ(view.Camera, camera);
}

// The four viewports' kinds: the box ends inside the margin window, and the fit is tight.
TEST_F(ViewFittingTest, ZoomExtentsInEveryViewportIsInsideAndTight)
{
    BaseParamPlane<double> frame;
    frame.origin = {-3, 7, 2};
    m_Database->AddObject(CreateBox(frame, 6, 3, 2));
    m_Database->AddObject(CreateSphere(BaseParamPlane<double>({4, -2, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.5));
    // The united box runs from (−3, −3.5, −0.5) to (5.5, 10, 4), so it measures 8.5 × 13.5 × 4.5;
    // the scales below come from these sizes.
    BoundingBox box;
    for (GeomObjectBase* object : m_Database->GetBReps())
    {
        BoundingBox b;
        ASSERT_TRUE(object->GetBoundingBox(b));
        box.Union(b);
    }
    // The parallel views' scales: the larger of the box's screen width (times 600 / 800) and height, times 1.15.
    const struct
    {
        int type;
        bool perspective;
        // Top: 8.5 × 0.75 = 6.375 is less than the height 13.5, so the height decides. Front and
        // Right see the height 4.5, and their widths decide. The 0 of the 3D case is not used.
        double scale;
    } cases[] = {{View_Top, false, 13.5 * 1.15}, {View_Front, false, 8.5 * 0.75 * 1.15},
                 {View_Right, false, 13.5 * 0.75 * 1.15}, {View_3D, true, 0}};
    for (const auto& [type, perspective, scale] : cases)
    {
        SCOPED_TRACE(type);
        View view = MakeView(type, perspective);
        P3 target{0, 0, 0};
        ASSERT_TRUE(view.FitToGeometry(false, false, false, target, 20, nullptr, nullptr, nullptr));
        if (!perspective)
        {
            ExpectInside(view, box);
            EXPECT_NEAR(view.Scale, scale, 1e-9);
            continue;
        }
        // Perspective: a step 5% closer leaves something outside the margin window, unless all five shrink
        // steps succeeded.
        const double distance = (view.Camera - target).Length();
        EXPECT_GT(distance, 0);
        View closer = view;
        // The eye is placed on the line through the target at nine tenths of the fitted distance.
        // A copy of the view is moved, and the corners are then tested against the whole screen.
        closer.SetCamera(target - view.DirectionAxis * (distance * 0.9), false);
        bool outside = false;
        box.UpdateBoxPoints();
        for (const P3& corner : box.corners)
        {
            BasePoint2D<double> s;
            closer.ProjectPointToScreen(corner, s);
            outside = outside || s.x < 0 || s.x > 800 || s.y < 0 || s.y > 600;
        }
        // One corner off the screen is enough to show that the fit did not stand needlessly far
        // back.
        EXPECT_TRUE(outside);
    }
}

namespace
{
// Its box and its tight points differ on purpose to the caller's eye: the box reaches 101, while
// the one tight point is at 100. The result of a fit therefore shows which of the two was used.
class BoxProvider : public IBoundingBoxProvider
{
public:
    bool GetBoundingBox(BoundingBox& box) override
    {
        const P3 points[2] = {{100, 100, 0}, {101, 101, 1}};
        box.Initialize(points, 2);
        return true;
    }
    bool GetTightBoundingPoints(IBoundingPointCallback* callback, Buffer<P3>&) override
    {
        const P3 point{100, 100, 0};
        return callback->AddPoints(&point, 1);
    }
};
} // namespace

TEST_F(ViewFittingTest, ProvidersWidenTheFitAndRegisteringAdvancesTheRevision)
{
    m_Database->AddObject(CreatePointObject({0, 0, 0}));
    // Registered by address, so it must stay alive until it is unregistered.
    BoxProvider provider;
    const uint64_t revision = m_Database->GetRevision();
    RegisterBoundingBoxProvider(&provider);
    EXPECT_GT(m_Database->GetRevision(), revision);
    View view = MakeView(View_Top, false);
    P3 target;
    ASSERT_TRUE(view.FitToGeometry(false, false, false, target, 50, nullptr, nullptr, nullptr));
    // Halfway between the object at 0 and the tight point at 100. Taking the provider's box up to
    // 101 would give 50.5.
    EXPECT_NEAR(target.x, 50, 1e-9);
    BoundingBox united;
    UnionBoundingBoxProvider3DBounds(united);
    EXPECT_TRUE(united.valid);
    const uint64_t after = m_Database->GetRevision();
    UnregisterBoundingBoxProvider(&provider);
    // Registering advances the revision, but unregistering leaves it as it is.
    EXPECT_EQ(m_Database->GetRevision(), after);
    BoundingBox none;
    UnionBoundingBoxProvider3DBounds(none);
    // With no provider left the union adds nothing, and the box stays invalid as it was created.
    EXPECT_FALSE(none.valid);
}
