// Static display buffers against drawing everything each frame, the face-colour texture, the budget, and
// frames of far-away models drawn in normalised space.

#include "FrameFixture.h"
#include "GridMesh.h"

#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/MeshObject.h"
#include "objects/Primitives.h"
#include "render/FrameViewSetup.h"
#include "render/StaticBuffers.h"
#include "runtime/Settings.h"

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

class StaticBuffersTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ForgetStaticBufferLimits();
    }

    void AddSolids(const P3& offset, bool sphere = true)
    {
        BaseParamPlane<double> frame;
        frame.origin = offset;
        m_Box = CreateBox(frame, 4, 3, 2);
        m_Database->AddObject(m_Box);
        frame.origin = offset + P3{-3, 4, 1};
        m_Database->AddObject(sphere ? CreateSphere(frame, 1.5) : CreateBox(frame, 2, 2, 3));
        m_Database->AddObject(CreateLineCurve(offset + P3{-4, -3, 0}, offset + P3{6, -2, 3}));
    }

    static void SetBudget(unsigned megabytes)
    {
        Settings.SetValue(L"View", L"StaticBufferMaxVRAMToUseMB", megabytes);
        ForgetStaticBufferLimits();
        // A new static revision: the next frame rebuilds.
        InvalidateStaticVisibleCache();
    }

    BRep* m_Box = nullptr;
};
} // namespace

TEST(StaticFaceColorTexture, RowsHoldFourThousandNinetySixFaces)
{
    for (const auto& [faces, rows] : {std::pair{0u, 1u}, std::pair{4095u, 1u}, std::pair{4096u, 2u}, std::pair{8192u, 3u}})
        EXPECT_EQ(StaticFaceColorTextureRows(faces), rows) << faces;
}

TEST_F(StaticBuffersTest, StaticBuffersAndAllDynamicDrawTheSamePicture)
{
    AddSolids({0, 0, 0});
    SetStaticObjectRevision();
    std::wstring value = L"unset";
    EXPECT_FALSE(Settings.GetString(L"View", L"StaticBufferMaxVRAMToUseMB", value));
    const QImage buffered = Draw(Viewport3D());
    Save(buffered, "static_buffers.png");
    EXPECT_FALSE(GetStaticFaceBuffers().empty());
    // The key is written empty on first use, where users find it.
    EXPECT_TRUE(Settings.GetString(L"View", L"StaticBufferMaxVRAMToUseMB", value));
    EXPECT_EQ(value, L"");
    EXPECT_GT(GetStaticBufferBudget(), 0u);

    SetBudget(0);
    const QImage dynamic = Draw(Viewport3D(), false);
    EXPECT_TRUE(GetStaticFaceBuffers().empty());
    const auto [largest, differing] = Compare(buffered, dynamic);
    EXPECT_LE(largest, 1) << differing << " pixels differ";
}

TEST_F(StaticBuffersTest, ASelectionChangeRefillsOnlyTheColourTexture)
{
    AddSolids({0, 0, 0});
    SetStaticObjectRevision();
    Viewport& viewport = Viewport3D();
    const QImage before = Draw(viewport);
    const uint64_t creations = GetStaticBufferCreationCount();
    const uint64_t uploads = GetStaticFaceColorUploadCount();
    ASSERT_TRUE(bgfx::isValid(GetStaticFaceColorTexture()));
    m_Box->SetSelected(true);
    const QImage after = Draw(viewport, false);
    EXPECT_EQ(GetStaticBufferCreationCount(), creations);
    EXPECT_EQ(GetStaticFaceColorUploadCount(), uploads + 1);
    EXPECT_TRUE(bgfx::isValid(GetStaticFaceColorTexture()));
    EXPECT_GT(Compare(before, after).second, 100);
    // A frame with nothing changed uploads nothing.
    Draw(viewport, false);
    EXPECT_EQ(GetStaticFaceColorUploadCount(), uploads + 1);
}

// A budget smaller than one buffer: the first buffer is built, the rest of the mesh is drawn each frame from
// the display mesh after the last one the buffer holds.
TEST_F(StaticBuffersTest, DrawingResumesAfterTheLastBufferedMeshWhenTheBudgetRunsOut)
{
    MeshObject* grid = GridMeshObject(460, {0, 0, 0}, 10);
    ASSERT_NE(grid, nullptr);
    // Its edges are translucent lines laid over each other many times a pixel, blended in whatever order the
    // display workers finish: they are no part of what the buffers change.
    grid->showEdges = false;
    m_Database->AddObject(grid);
    SetStaticObjectRevision();
    SetBudget(1);
    Viewport& top = *m_Panel->GetTopViewport();
    const QImage partly = Draw(top);
    ASSERT_EQ(GetStaticMeshObjectBuffers().size(), 1u);
    const StaticBufferInfo& buffer = GetStaticMeshObjectBuffers().front();
    EXPECT_LT(buffer.endDisplayMesh + 1, grid->GetDisplayMeshes().size());
    SetBudget(0);
    const QImage dynamic = Draw(top, false);
    Save(partly, "static_budget.png");
    EXPECT_LE(Compare(partly, dynamic).first, 1);
}

// Display meshes keep single-precision world positions, so a curved face 1e7 out is already coarse before
// the frame normalises it: the model here has plane faces with whole-number corners, which floats hold.
TEST_F(StaticBuffersTest, AFarAwayModelDrawsLikeTheSameModelAtTheOrigin)
{
    AddSolids({0, 0, 0}, false);
    SetStaticObjectRevision();
    const QImage home = Draw(Viewport3D());
    Save(home, "normalize_home.png");
    ReleaseDocumentGeometryDatabase();
    m_Database = CreateDocumentGeometryDatabase();
    const P3 far{1e7, 1e7, 1e7};
    AddSolids(far, false);
    SetStaticObjectRevision();
    // The same camera, moved with the model.
    Viewport& viewport = Viewport3D();
    View& view = viewport.GetView();
    view.SetCamera(view.Camera + far, false);
    const View before = view;
    RenderViewport(viewport, *m_Target);
    const QImage away = Picture();
    Save(away, "normalize_far.png");
    EXPECT_EQ(view.Camera, before.Camera);
    EXPECT_EQ(view.Revision, before.Revision);
    EXPECT_EQ(view.FarClip, before.FarClip);
    const auto [largest, differing] = Compare(home, away);
    EXPECT_LT(differing, c_Width * c_Height / 200) << "largest difference " << largest;
}

TEST_F(StaticBuffersTest, ScenesBeyondTheLimitAreNormalisedAndTheCameraComesBack)
{
    struct Case
    {
        double x;
        bool normalised;
    };
    for (const Case& c : {Case{2500, false}, Case{2500.001, true}, Case{-3000, true}})
    {
        ReleaseDocumentGeometryDatabase();
        m_Database = CreateDocumentGeometryDatabase();
        m_Database->AddObject(CreateLineCurve({c.x > 0 ? c.x - 1 : c.x, 0, 0}, {c.x > 0 ? c.x : c.x + 1, 0, 1}));
        Viewport& viewport = Viewport3D();
        const View before = viewport.GetView();
        {
            const ViewRenderSetup2 setup(&viewport);
            EXPECT_EQ(setup.GetRenderInfo().didNormalize, c.normalised) << c.x;
            if (c.normalised)
                EXPECT_EQ(viewport.GetView().Revision, before.Revision);
        }
        EXPECT_EQ(viewport.GetView().Camera, before.Camera);
        EXPECT_EQ(viewport.GetView().Revision, before.Revision);
        EXPECT_EQ(viewport.GetView().NearClip, before.NearClip);
    }
    // A box of no extent far out is moved, not scaled.
    BoundingBox point;
    const P3 p{10000, 0, 0};
    point.Initialize(&p, 1);
    BaseMatrix<double> xform, inverse;
    double scale = 0, inverseScale = 0;
    BoundingBox cube;
    NormalizeBounds(point, xform, inverse, scale, inverseScale, cube);
    const P3 origin{0, 0, 0}, corner{1000, 1000, 1000};
    EXPECT_EQ(scale, 1);
    EXPECT_EQ(xform.TransformNoW(p), origin);
    EXPECT_EQ(inverse.TransformNoW(origin), p);
    EXPECT_EQ(cube.max, corner);
}
