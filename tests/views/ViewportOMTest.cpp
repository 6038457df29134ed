// The viewport's script object as command scripts use it: the camera and its angles in degrees, the
// projection and lens, the construction plane, pictures of the view, the navigations it starts, and what
// it answers once its viewport is gone.

#include "../script/RunScript.h"
#include "ViewportInputFixture.h"

#include "database/GeometryDatabase.h"
#include "database/Styles.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "render/RendererSetup.h"
#include "script/PointOM.h"
#include "script/PropertyChange.h"
#include "views/ViewportOM.h"

#include <QImage>
#include <QTemporaryDir>

namespace
{
using P3 = BasePoint3D<double>;

// Keeps the announced names in the order they arrive, duplicates included, so a test can check the
// sequence as well as the presence of a name.
struct Notices : PropertyChangeEventReceiver
{
    std::vector<std::wstring> names;
    void OnChanged(const std::wstring& name) override { names.push_back(name); }
};

// Changes none of the base fixture's defaults, so each test starts with a split 800 × 600 panel.
// Tests that need a single large viewport switch the mode themselves.
class ViewportOMTest : public ViewportInputTest
{
protected:
    // Runs the script with `viewport` standing for the viewport's script object.
    static std::wstring Run(Viewport* viewport, const std::wstring& script)
    {
        // The two points are created anew for each run, so a script that changes one does not
        // affect the next run. The viewport object is the viewport's own, so what a script sets
        // there stays for later runs in the same test.
        const ScriptGlobals globals = {
            {L"viewport", QorVariant(static_cast<QorScriptable*>(viewport->GetScriptObject()))},
            {L"point", QorVariant(static_cast<QorScriptable*>(CreatePoint({3, 4, 5})))},
            {L"zero", QorVariant(static_cast<QorScriptable*>(CreatePoint({0, 0, 0})))}};
        return RunScript(script, globals);
    }
};
} // namespace

TEST_F(ViewportOMTest, ProjectionSwitchRefitsAndAnnounces)
{
    Viewport* v = panel->Get3DViewport();
    Notices notices;
    v->GetScriptObject()->GetPropertyChangeEventSource().Connect(&notices);
    // Joining the values into one string lets a single comparison check their types and their
    // printed form too.
    EXPECT_EQ(Run(v, L"[viewport.name, viewport.is3DView, viewport.projection, viewport.fieldOfViewAngle].join('|')"),
              L"3D|true|Perspective|27.501974166279513");
    EXPECT_EQ(Run(panel->GetTopViewport(), L"[viewport.name, viewport.fieldOfViewAngle, viewport.is3DView].join('|')"),
              L"Top|30|false");

    // The name is accepted in any case, but it reads back in its one canonical spelling:
    // 'parallel' comes back as Parallel, and 'PERSPECTIVE' below as Perspective.
    EXPECT_EQ(Run(v, L"viewport.projection = 'parallel'; viewport.projection"), L"Parallel");
    // Drops what the switch to parallel announced, so that the check below sees only the switch
    // back.
    notices.names.clear();
    EXPECT_EQ(Run(v, L"viewport.projection = 'PERSPECTIVE'; viewport.projection"), L"Perspective");
    // The empty document's refit falls back to the default view, which announces the angles first.
    ASSERT_GE(notices.names.size(), 2u);
    // Stepping back two from the end is valid only because of the size assertion before it. Only
    // the tail is compared, as the refit may put other names in front.
    const std::vector<std::wstring> last(notices.names.end() - 2, notices.names.end());
    EXPECT_EQ(last, (std::vector<std::wstring>{L"projection", L"fieldOfViewAngle"}));
    // The scripts that expect an error all work this way: 'no' is the result if nothing was
    // thrown, otherwise the error's text is.
    EXPECT_EQ(Run(v, L"try { viewport.projection = ''; 'no' } catch (e) { String(e) }"), L"Invalid function argument");
    // Only the 3D viewport switches.
    EXPECT_EQ(Run(panel->GetTopViewport(), L"viewport.projection = 'Perspective'; viewport.projection"), L"Parallel");
    // The receiver is a local of this test, so it has to be disconnected before it goes out of
    // scope.
    v->GetScriptObject()->GetPropertyChangeEventSource().Disconnect(&notices, true);
}

TEST_F(ViewportOMTest, AnglesInDegreesAndTheCameraPoints)
{
    Viewport* v = panel->Get3DViewport();
    // Scaling by 100 before rounding compares hundredths of a degree as whole numbers: 26.565°
    // gives 2657.
    EXPECT_EQ(Run(v, L"[Math.round(viewport.leftRightAngle * 100), Math.round(viewport.upDownAngle * 100)].join()"),
              L"2657,6591");
    Run(v, L"viewport.upDownAngle = 90; viewport.tiltAngle = 10");
    double leftRight = 0, upDown = 0, tilt = 0;
    // GetAngles answers in radians while the script works in degrees, hence the factor: 90 set by
    // the script must read as about 1.5708 here.
    v->GetAngles(&leftRight, &upDown, &tilt);
    EXPECT_NEAR(upDown, 90 * c_Degree, 1e-9);
    EXPECT_NEAR(tilt, 10 * c_Degree, 1e-9);
    // Setting the other two angles must leave this one at its starting value.
    EXPECT_NEAR(leftRight / c_Degree, 26.565, 0.001);
    EXPECT_EQ(Run(v, L"try { viewport.leftRightAngle = NaN; 'no' } catch (e) { String(e) }"), L"Invalid function argument");
    EXPECT_EQ(Run(v, L"try { viewport.setAngles(0, Infinity); 'no' } catch (e) { String(e) }"), L"Invalid function argument");

    // rotate: 6° unless told, about the world Z axis.
    v->GetAngles(&leftRight, nullptr, nullptr);
    Run(v, L"viewport.rotate('Left')");
    double after = 0;
    v->GetAngles(&after, nullptr, nullptr);
    EXPECT_NEAR((after - leftRight) / c_Degree, -6, 1e-9);
    // An angle of 0 counts as not given and turns by the default 6°. The difference goes from -6
    // back to -6 + 6 = 0; a literal zero turn would leave it at -6.
    Run(v, L"viewport.rotate('right', 0)");
    v->GetAngles(&after, nullptr, nullptr);
    EXPECT_NEAR((after - leftRight) / c_Degree, 0, 1e-9);

    // The target moves the camera along; the camera keeps the distance to the target.
    Run(v, L"viewport.targetPt = point");
    // Measured after the target has moved, so it is the distance that the camera change below has
    // to preserve.
    const double d = (v->GetRotationPivot() - v->GetView().Camera).Length();
    EXPECT_EQ(v->GetRotationPivot().x, 3);
    EXPECT_EQ(Run(v, L"var t = viewport.targetPt; [t.x, t.y, t.z].join()"), L"3,4,5");
    Run(v, L"var c = viewport.cameraPt; c.set(c.x + 1, c.y, c.z); viewport.cameraPt = c");
    EXPECT_NEAR((v->GetRotationPivot() - v->GetView().Camera).Length(), d, 1e-9);
    EXPECT_EQ(Run(v, L"try { viewport.cameraPt = 5; 'no' } catch (e) { String(e) }"), L"Invalid function argument");
    // The frame's origin and the camera point are compared in thousandths, which keeps rounding
    // noise out of the equality.
    EXPECT_EQ(Run(v, L"var f = viewport.cameraFrame; Math.round(f.origin.x * 1000) == Math.round(viewport.cameraPt.x * 1000)"),
              L"true");

    // setCameraAndTarget: the same point changes nothing, a zero up vector is refused.
    const uint64_t revision = v->GetView().Revision;
    // The revision serves as the witness that the view was not touched at all, which comparing
    // single camera fields would not show.
    Run(v, L"viewport.setCameraAndTarget(point, point)");
    EXPECT_EQ(v->GetView().Revision, revision);
    // Camera and target differ here, so the zero up vector is the only thing to refuse, and the
    // message names its position, 3.
    EXPECT_EQ(Run(v, L"try { viewport.setCameraAndTarget(point, zero, zero); 'no' }"
                     L" catch (e) { String(e) }"),
              L"Invalid function argument 3");
    // The fixed part of the message is 27 characters long with its trailing space; what follows it
    // is left open.
    EXPECT_EQ(Run(v, L"try { viewport.setCameraAndTarget(point); 'no' } catch (e) { String(e) }").substr(0, 27),
              L"Required function argument ");
}

TEST_F(ViewportOMTest, MethodsPanZoomResetAndTheirMissingArguments)
{
    Viewport* top = panel->GetTopViewport();
    Run(top, L"viewport.pan(10, 0)");
    EXPECT_NEAR(top->GetView().Camera.x, 30, 1e-9);
    // The steps build on each other: 30 × 0.5 = 15, the negative factor leaves 15 as it is,
    // wheelZoom(false) then widens it to 18.75, and the reset brings back 30.
    Run(top, L"viewport.zoom(0.5); viewport.zoom(-1)");
    EXPECT_NEAR(top->GetView().Scale, 15, 1e-9);
    Run(top, L"viewport.wheelZoom(false)");
    EXPECT_NEAR(top->GetView().Scale, 15 * 1.25, 1e-9);
    Run(top, L"viewport.reset('default')");
    EXPECT_NEAR(top->GetView().Camera.x, 0, 1e-9);
    EXPECT_EQ(top->GetView().Scale, 30);
    // Each call lacks at least one argument, render(10) for example its height. The call is
    // streamed into the failure message because all of them share one expectation.
    for (const wchar_t* call : {L"viewport.pan(1)", L"viewport.zoom()", L"viewport.wheelZoom()",
                                L"viewport.rotate()", L"viewport.interactiveViewChange()", L"viewport.render(10)"})
        EXPECT_EQ(Run(top, std::wstring(L"try { ") + call + L"; 'no' } catch (e) { String(e).substr(0, 27) }"),
                  L"Required function argument ")
            << call;
    // An argument that is present but unknown gets a different error from a missing one.
    EXPECT_EQ(Run(top, L"try { viewport.interactiveViewChange('spin'); 'no' } catch (e) { String(e) }"),
              L"Invalid function argument");
    // A quarter of the 800 × 600 panel.
    EXPECT_EQ(Run(top, L"[viewport.pixelWidth, viewport.pixelHeight].join()"), L"400,300");
    EXPECT_EQ(Run(top, L"var f = viewport.cplane; [f.origin.z, f.zaxis.z].join()"), L"0,1");
}

TEST_F(ViewportOMTest, ZoomAreaFromTheScriptZoomsToTheRectangle)
{
    panel->SetViewMode(ViewPanel::ViewMode_Top);
    Viewport* top = panel->GetTopViewport();
    QTest::qWait(30);
    // The pixel arithmetic below depends on this size and on the pixel size of 30 / 600 = 0.05, so
    // the test stops here if either differs.
    ASSERT_EQ(top->size(), QSize(800, 600));
    ASSERT_DOUBLE_EQ(top->GetView().PixelSize, 0.05);
    // The call returns at once; the zoom area starts from the event loop: a click picks the centre, a
    // second click closes the rectangle of 200 × 100 pixels around it.  The centre lies beyond the snap
    // radius of the construction plane's origin and axes, which the pick would snap to.
    EXPECT_EQ(Run(top, L"viewport.interactiveViewChange('ZoomArea'); 'returned'"), L"returned");
    // Still the old scale: nothing has been zoomed before the events below are run.
    EXPECT_EQ(top->GetView().Scale, 30);
    UserInput user;
    // The pick is 40 pixels right of and 40 below the viewport's centre (400, 300), which is the
    // world point (2, -2).
    user.Move(top, QPoint(440, 340)).Press(top, Qt::LeftButton, QPoint(440, 340)).Release(top, Qt::LeftButton, QPoint(440, 340));
    user.Move(top, QPoint(490, 365)).Move(top, QPoint(540, 390));
    // This corner is 100 pixels right of and 50 below the pick. As the pick is the centre, the
    // rectangle is twice that in each direction.
    user.Press(top, Qt::LeftButton, QPoint(540, 390)).Release(top, Qt::LeftButton, QPoint(540, 390));
    ASSERT_TRUE(user.Run());
    // The width decides: 200 of 800 pixels gives 30 / 4 = 7.5. The height alone, 100 of 600, would
    // give 5 and cut off the rectangle's sides.
    EXPECT_NEAR(top->GetView().Scale, 7.5, 1e-9);
    // The rectangle's centre, the picked point, is now the screen centre.
    const BasePoint2D<double> centre = Screen(*top, {40 * 0.05, -40 * 0.05, 0});
    // The world point has a negative y because pixel rows count downwards while the view's y axis
    // points up.
    EXPECT_NEAR(centre.x, top->GetView().ScreenCenterX, 1e-6);
    EXPECT_NEAR(centre.y, top->GetView().ScreenCenterY, 1e-6);
}

TEST_F(ViewportOMTest, ZoomAreaInPerspectiveFitsWhatTheRectangleHolds)
{
    panel->SetViewMode(ViewPanel::ViewMode_3D);
    Viewport* v = panel->Get3DViewport();
    QTest::qWait(30);
    GeometryDatabase* database = GetGeometryDatabase();
    // Any other object could take part in the fit and change the result.
    ASSERT_TRUE(database->GetObjects().empty()) << "the test needs an empty document";
    BaseParamPlane<double> frame;
    frame.origin = {-1, -1, 0};
    CRefPtr<BRep> box = CreateBox(frame, 2, 2, 2);
    database->AddObject(box.Get());
    // Gives the box's width on screen in pixels from its eight projected corners. It also checks
    // that each corner lies inside the viewport, so the call after the zoom proves that nothing
    // was cut off.
    auto extent = [&]
    {
        double xmin = 1e9, xmax = -1e9;
        for (const P3& corner : {P3{-1, -1, 0}, P3{1, -1, 0}, P3{1, 1, 0}, P3{-1, 1, 0}, P3{-1, -1, 2},
                                 P3{1, -1, 2}, P3{1, 1, 2}, P3{-1, 1, 2}})
        {
            const BasePoint2D<double> s = Screen(*v, corner);
            EXPECT_TRUE(s.x >= 0 && s.x <= 800 && s.y >= 0 && s.y <= 600);
            xmin = std::min(xmin, s.x);
            xmax = std::max(xmax, s.x);
        }
        return xmax - xmin;
    };
    const double before = extent();
    // The middle of the box, which spans -1 to 1 in x and y and 0 to 2 in z.
    const BasePoint2D<double> centre = Screen(*v, {0, 0, 1});
    const QPoint c(int(centre.x), int(centre.y));
    Run(v, L"viewport.interactiveViewChange('zoomarea')");
    UserInput user;
    user.Move(v, c).Press(v, Qt::LeftButton, c).Release(v, Qt::LeftButton, c);
    user.Move(v, c + QPoint(40, 40)).Move(v, c + QPoint(80, 80));
    // With the centre at c, this corner makes a rectangle of 160 × 160 pixels.
    user.Press(v, Qt::LeftButton, c + QPoint(80, 80)).Release(v, Qt::LeftButton, c + QPoint(80, 80));
    ASSERT_TRUE(user.Run());
    EXPECT_GT(extent(), 2 * before);
    if (const char* out = std::getenv("QOR_SCREENSHOT_DIR"))
    {
        // The renderer is needed only for the optional screenshot; the checks above work on
        // projected points alone.
        InitializeBGFX();
        v->repaint();
        Grab(*panel).save(QString::fromLocal8Bit(out) + "/zoom_area_3d.png");
    }
    // The document is shared with other tests, some of which require it to be empty.
    database->RemoveObject(box.Get());
}

TEST_F(ViewportOMTest, RenderGivesAPictureOfAnySizeAndLeavesTheCamera)
{
    InitializeBGFX();
    ASSERT_TRUE(IsBGFXInitialized());
    GeometryDatabase* database = GetGeometryDatabase();
    ASSERT_TRUE(database->GetObjects().empty()) << "the test needs an empty document";
    // A reference to the manager's own list, so the style added here is visible to the renderer
    // and has to be taken off again at the end.
    std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
    CRefPtr<ObjectStyle> red;
    CreateObjectStyle(0xFF0000, L"Red", red);
    styles.push_back(red);
    // A red box in the upper half of the Top view.
    BaseParamPlane<double> frame;
    // The box covers x -20 to 20 and y 4 to 16.
    frame.origin = {-20, 4, 0};
    CRefPtr<BRep> box = CreateBox(frame, 40, 12, 1);
    // The style was just appended, so its index is the last one.
    box->SetStyleIndex(uint32_t(styles.size() - 1), true);
    database->AddObject(box.Get());

    Viewport* top = panel->GetTopViewport();
    // A copy, not a reference, so that it keeps the state from before the rendering.
    const View before = top->GetView();
    QTemporaryDir dir;
    const QString file = dir.filePath("top.png");
    const std::wstring script =
        L"var image = viewport.render(640, 200); image.save('" + file.toStdWString() + L"')";
    EXPECT_EQ(Run(top, script), L"true");
    // The picture is 640 × 200 and the viewport is not, so a size left behind by the rendering
    // would show in these checks.
    EXPECT_EQ(top->GetView().Revision, before.Revision);
    EXPECT_EQ(top->GetView().ScreenWidth, before.ScreenWidth);
    EXPECT_EQ(top->GetView().Camera.y, before.Camera.y);

    QImage image(file);
    ASSERT_EQ(image.size(), QSize(640, 200));
    // Scale 30 spans the 200 rows: the box's rows y 4 … 16 fill the top of the picture, so red is at the
    // top and the background at the bottom.
    const QColor upper = image.pixelColor(320, 30), lower = image.pixelColor(320, 180);
    // Limits instead of exact values, since shading changes the style's pure red.
    EXPECT_GT(upper.red(), 150);
    EXPECT_LT(upper.green(), 80);
    EXPECT_LT(upper.blue(), 80);
    EXPECT_LT(upper.red() - upper.blue(), 255);
    EXPECT_LT(std::abs(lower.red() - lower.blue()), 40) << "background below the box";
    if (const char* out = std::getenv("QOR_SCREENSHOT_DIR"))
        image.save(QString::fromLocal8Bit(out) + "/viewport_render.png");

    // A renderer that delivers its words swapped already: the words are taken as they come, so this
    // renderer's red reads as blue.
    g_TextureReadbackSwapRB = true;
    // The flag is global, so it is set for this one call only and cleared before the comparisons.
    const QImage swapped = top->RenderToImage(640, 200);
    g_TextureReadbackSwapRB = false;
    // Same view, size and pixel as the first picture, so the two channels must have changed places
    // exactly.
    EXPECT_EQ(swapped.pixelColor(320, 30).blue(), upper.red());
    EXPECT_EQ(swapped.pixelColor(320, 30).red(), upper.blue());

    // Sizes out of range are refused before anything is drawn.
    for (const wchar_t* call : {L"viewport.render(0, 10)", L"viewport.render(10, -5)", L"viewport.render(1e9, 10)",
                                L"viewport.renderToClipboard(10, 0)"})
        EXPECT_EQ(Run(top, std::wstring(L"try { ") + call + L"; 'no' } catch (e) { String(e) }").substr(0, 25),
                  L"Invalid function argument")
            << call;
    // With a valid size the call succeeds and has no return value.
    EXPECT_EQ(Run(top, L"viewport.renderToClipboard(32, 16)"), L"undefined");

    database->RemoveObject(box.Get());
    // Removes the red style, which is still the last entry, and only after the box that refers to
    // it by index has left the document.
    styles.pop_back();
}

TEST_F(ViewportOMTest, AnObjectOutlivingItsViewportAnswersAsForNone)
{
    // This reference keeps the script object alive when the window, and the viewport with it, is
    // destroyed on the next line.
    CRefPtr<ViewportOM> object(panel->GetTopViewport()->GetScriptObject());
    m_Window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(object->GetViewport(), nullptr);
    const ScriptGlobals globals = {{L"viewport", QorVariant(static_cast<QorScriptable*>(object.Get()))}};
    // Properties still answer without an error: text and numbers with a default, objects and sizes
    // with null or undefined.
    EXPECT_EQ(RunScript(L"[viewport.name === '', viewport.pixelWidth === undefined, viewport.viewPanel === null,"
                        L" viewport.projection, viewport.upDownAngle, viewport.cameraPt === undefined].join()",
                        globals),
              L"true,true,true,Parallel,0,true");
    // The final 'quiet' is reached only if none of the calls before it threw.
    EXPECT_EQ(RunScript(L"viewport.pan(1, 1); viewport.reset(); viewport.upDownAngle = 3; 'quiet'", globals), L"quiet");
    // Starting a navigation or rendering cannot be passed over silently, so both throw. Their
    // arguments are valid, which shows that the error comes from the absent viewport.
    EXPECT_EQ(RunScript(L"try { viewport.interactiveViewChange('pan'); 'no' } catch (e) { String(e) }", globals),
              L"Operation failed");
    EXPECT_EQ(RunScript(L"try { viewport.render(10, 10); 'no' } catch (e) { String(e) }", globals), L"Operation failed");
}
