// Viewports shown in a window draw the document through the frame: after zoom extents each viewport shows
// the box shaded where the camera puts it, read back from the screen.

#include "../views/ViewPanelFixture.h"
#include "FrameFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "render/LightingModel.h"
#include "render/RendererSetup.h"
#include "runtime/DisplayMesh.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

class FrameOnScreenTest : public ViewPanelTest
{
protected:
    void SetUp() override
    {
        ViewPanelTest::SetUp();
        if (IsSkipped())
            return;
        InitializeBGFX();
        ASSERT_TRUE(IsBGFXInitialized());
    }
};

} // namespace

TEST_F(FrameOnScreenTest, ZoomExtentsShowsTheShadedBoxInEveryViewport)
{
    BaseParamPlane<double> frame;
    frame.origin = {10, -5, 0};
    BRep* box = CreateBox(frame, 4, 3, 2);
    // The panel starts the document.
    ViewPanel* panel = ShowPanel(640, 480);
    GetGeometryDatabase()->AddObject(box);
    ASSERT_EQ(panel->devicePixelRatioF(), 1.0) << "run without a scale factor";
    ResetViewports(ResetMode_All);
    BoundingBox bounds;
    ASSERT_TRUE(box->GetBoundingBox(bounds));
    bounds.UpdateBoxPoints();

    QImage image;
    int worst = 0;
    // A few tries, in case another test's window covered this one in between.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        for (Viewport* viewport : panel->GetViewports())
            viewport->update();
        image = Grab(*panel);
        worst = 0;
        for (const Viewport* viewport : panel->GetViewports())
        {
            const View& view = viewport->GetView();
            // The lights follow each camera.
            std::unique_ptr<LightingModel> model(CreateLightingModel());
            model->InitDirectShading(&view);
            // The face whose mesh faces the eye most squarely, at its mesh's first triangle centre.
            for (const CRefPtr<Face>& face : box->GetFaces())
            {
                const DisplayMesh& mesh = (*face->GetMeshes())[0];
                const DisplayMeshVertex &a = mesh.Corner(0, 0), &b = mesh.Corner(0, 1), &c = mesh.Corner(0, 2);
                const P3 normal{a.nx, a.ny, a.nz};
                if (normal.Dot(view.NegDirectionAxis) < 0.5)
                    continue;
                const P3 centre{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0};
                int x = 0, y = 0;
                view.ProjectPointToScreen(centre, x, y);
                const QRgb want = 0xFF000000 | model->Shade(centre, normal, face->GetSurfaceColor());
                worst = std::max(worst, ChannelDistance(image.pixel(viewport->geometry().topLeft() + QPoint(x, y)), want));
            }
            // Zoom extents keeps the whole box inside the viewport.
            for (const P3& corner : bounds.corners)
            {
                BasePoint2D<double> s;
                view.ProjectPointToScreen(corner, s);
                EXPECT_TRUE(s.x >= 0 && s.x <= view.ScreenWidth && s.y >= 0 && s.y <= view.ScreenHeight);
            }
        }
        if (worst <= 6)
            break;
    }
    EXPECT_LE(worst, 6);
    if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + "/frame_onscreen.png");
}
