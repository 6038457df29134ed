// The view panel's layout and modes, its script object as command scripts use it, and the viewport widget:
// defaults, reversed views, the grid and the view-controls overlay.

#include "ViewPanelFixture.h"

#include "../script/RunScript.h"
#include "views/ViewPanelOM.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportOM.h"

#include <QCursor>

#include <cmath>
#include <vector>

namespace
{
struct NoticeCounter : PropertyChangeEventReceiver
{
    std::vector<std::wstring> names;
    void OnChanged(const std::wstring& name) override { names.push_back(name); }
};

void ExpectPanelPoint(const BasePoint3D<double>& actual, const BasePoint3D<double>& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}
} // namespace

TEST(ViewModeNames, ParseAndUnparse)
{
    const std::pair<const wchar_t*, ViewPanel::ViewMode> rows[] = {
        {L"split", ViewPanel::ViewMode_Split}, {L"3D", ViewPanel::ViewMode_3D},
        {L"Bottom", ViewPanel::ViewMode_Top},  {L"BACK", ViewPanel::ViewMode_Front},
        {L"left", ViewPanel::ViewMode_Right},  {L"side", ViewPanel::ViewMode_None},
        {L"", ViewPanel::ViewMode_None}};
    for (const auto& [name, mode] : rows)
        EXPECT_EQ(ViewPanel::ParseViewMode(name), mode) << std::wstring(name).size();
    EXPECT_STREQ(ViewPanel::UnparseViewMode(ViewPanel::ViewMode_Top), L"top");
    EXPECT_EQ(ViewPanel::UnparseViewMode(ViewPanel::ViewMode_None), nullptr);
    EXPECT_EQ(ViewPanel::UnparseViewMode(ViewPanel::ViewMode(9)), nullptr);
}

TEST_F(ViewPanelTest, ScriptObjectDrivesModesAndViewportsAndOutlivesThePanel)
{
    ViewPanel* panel = ShowPanel(801, 601);
    CRefPtr<ViewPanelOM> object(panel->GetScriptObject());
    NoticeCounter notices;
    object->GetPropertyChangeEventSource().Connect(&notices);
    const ScriptGlobals globals = {{L"panel", QorVariant(static_cast<QorScriptable*>(object.Get()))}};

    const std::wstring result = RunScript(LR"(
        var r = [panel.mode];
        panel.mode = "Bottom";
        r.push(panel.mode);
        panel.mode = "TOP";
        try { panel.mode = "side"; r.push("no throw"); } catch (e) { r.push("threw " + e); }
        r.push(panel.mode);
        panel.reverseView("front");
        r.push(panel.getViewport("back").name, panel.getViewport("LEFT").name, panel.getViewport("3d").name);
        r.push(panel.getViewport("iso") === null);
        try { panel.getViewport(); } catch (e) { r.push("missing"); }
        r.push(panel.hideViewControls);
        r.join("|");
    )",
                                          globals);
    EXPECT_EQ(result, L"split|top|threw Invalid function argument|top|Back|Right|3D|true|missing|false");
    // "Bottom" and "TOP" name the same mode: one notice.
    EXPECT_EQ(notices.names, std::vector<std::wstring>{L"mode"});
    EXPECT_TRUE(panel->GetTopViewport()->isVisible());
    EXPECT_FALSE(panel->GetFrontViewport()->isVisible());
    EXPECT_EQ(panel->GetTopViewport()->geometry(), QRect(0, 0, 801, 601));

    EXPECT_EQ(RunScript(L"panel.setSize(640, 480); panel.mode = 'split'; 1", globals), L"1");
    EXPECT_EQ(panel->size(), QSize(640, 480));
    EXPECT_EQ(panel->GetRightViewport()->geometry(), QRect(320, 240, 320, 240));

    CRefPtr<ViewportOM> top(panel->GetTopViewport()->GetScriptObject());
    m_Window.reset();
    EXPECT_EQ(object->GetViewPanel(), nullptr);
    EXPECT_EQ(RunScript(L"[typeof panel.mode, panel.setSize(10, 10), panel.getViewport('top'),"
                        L" typeof panel.hideViewControls].join('|')",
                        globals),
              L"undefined|||undefined");
    EXPECT_EQ(RunScript(L"panel.mode = 'top'; panel.reverseView('top'); 'ok'", globals), L"ok");
    EXPECT_EQ(top->get_name().ToString(), L"");
    object->GetPropertyChangeEventSource().Disconnect(&notices, true);
}

TEST_F(ViewPanelTest, HidingViewControlsNotifiesOnceAndLeavesNoViewportEnabled)
{
    ViewPanel* panel = ShowPanel(400, 300);
    panel->SetViewControls(panel->GetTopViewport());
    EXPECT_TRUE(panel->GetTopViewport()->IsViewControlsEnabled());
    NoticeCounter notices;
    panel->GetScriptObject()->GetPropertyChangeEventSource().Connect(&notices);
    EXPECT_TRUE(panel->SetHideViewControls(true));
    EXPECT_FALSE(panel->SetHideViewControls(true));
    EXPECT_EQ(notices.names, std::vector<std::wstring>{L"hideViewControls"});
    for (const Viewport* viewport : panel->GetViewports())
        EXPECT_FALSE(viewport->IsViewControlsEnabled());
    panel->SetViewControls(panel->GetFrontViewport());
    EXPECT_FALSE(panel->GetFrontViewport()->IsViewControlsEnabled());
    panel->GetScriptObject()->GetPropertyChangeEventSource().Disconnect(&notices, true);
}

TEST_F(ViewPanelTest, NewViewportsTakeTheirDefaultViews)
{
    ViewPanel* panel = ShowPanel(400, 300);
    const Viewport* top = panel->GetTopViewport();
    const View& view = top->GetView();
    ExpectPanelPoint(view.Camera, {0, 0, 50});
    ExpectPanelPoint(view.DirectionAxis, {0, 0, -1});
    EXPECT_EQ(view.Scale, 30);
    ExpectPanelPoint(top->GetRotationPivot(), {0, 0, 0});
    EXPECT_FALSE(top->IsReversed());
    EXPECT_TRUE(top->IsPlanOrthoView());
    EXPECT_FALSE(top->Is3DView());
    EXPECT_TRUE(panel->Get3DViewport()->Is3DView());
    const BaseParamPlane<double> front = panel->GetFrontViewport()->GetCPlane();
    EXPECT_EQ(front, (BaseParamPlane<double>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}));
    EXPECT_EQ(GetName(panel->GetRightViewport()), L"Right");
    EXPECT_EQ(panel->Get3DViewport()->GetDisplayLabel(), L"3DViewLabel");

    // A parallel 3D viewport looking straight down its plane's normal is a plan view.
    Viewport* threeD = panel->Get3DViewport();
    threeD->GetView().SwitchToParallel();
    threeD->GetView().SetCameraAndDir({0, 0, 50}, {0, 0, -1}, {0, 1, 0});
    EXPECT_FALSE(threeD->Is3DView());
    EXPECT_TRUE(threeD->IsPlanOrthoView());
}

TEST_F(ViewPanelTest, ReversedOrthoViewKeepsItsScreenCentreAndUpdatesItsTab)
{
    ViewPanel* panel = ShowPanel(400, 300);
    static std::vector<std::pair<QorScriptable*, bool>> s_TabTexts;
    s_TabTexts.clear();
    GetViewLinks().setViewTabText = [](QorScriptable* element, bool reversed)
    { s_TabTexts.emplace_back(element, reversed); };
    CRefPtr<TestWindowOM> tab(new TestWindowOM);
    panel->SetViewTabElement(Viewport_Top, tab.Get());

    Viewport* top = panel->GetTopViewport();
    top->GetView().SetCamera({5, 7, 50}, false);
    top->SetReversed(true);
    EXPECT_TRUE(top->IsReversed());
    EXPECT_EQ(GetName(top), L"Bottom");
    EXPECT_EQ(top->GetDisplayLabel(), L"BottomViewLabel");
    ExpectPanelPoint(top->GetView().DirectionAxis, {0, 0, 1});
    EXPECT_NEAR(top->GetView().Camera.x, 5, 1e-9);
    EXPECT_NEAR(top->GetView().Camera.y, 7, 1e-9);
    EXPECT_EQ(top->GetView().Scale, 30);
    ASSERT_EQ(s_TabTexts.size(), 1u);
    EXPECT_EQ(s_TabTexts[0], std::make_pair(static_cast<QorScriptable*>(tab.Get()), true));

    top->SetReversed(true); // already reversed: nothing
    EXPECT_EQ(s_TabTexts.size(), 1u);
    Viewport* threeD = panel->Get3DViewport();
    const BasePoint3D<double> camera = threeD->GetView().Camera;
    threeD->SetReversed(true);
    EXPECT_EQ(threeD->GetView().Camera, camera);
    EXPECT_EQ(GetName(threeD), L"3D");
}

TEST_F(ViewPanelTest, GridLinesFollowTheSettingsAndAreBounded)
{
    ViewPanel* panel = ShowPanel(400, 300);
    Viewport* top = panel->GetTopViewport();
    GridSettings& grid = GetGridSettings();
    const GridSettings saved = grid;
    grid.numSections = 2;
    grid.gridSize = 10;
    grid.accentedFrequency = 2;
    top->CreateGrid();
    EXPECT_EQ(top->GetGridLines().size(), 4u);
    EXPECT_EQ(top->GetAccentedGridLines().size(), 6u);
    for (const auto* lines : {&top->GetGridLines(), &top->GetAccentedGridLines()})
        for (const BaseLine3D<double>& line : *lines)
            EXPECT_NEAR((line.end - line.start).Length(), 40, 1e-12);
    EXPECT_EQ(top->GetGridLinesFloat().size(), 4u);

    grid.accentedFrequency = 0;
    top->CreateGrid();
    EXPECT_EQ(top->GetGridLines().size(), 10u);
    EXPECT_TRUE(top->GetAccentedGridLines().empty());

    // A settings file asking for a billion sections gets the bounded grid.
    grid.numSections = 1000000000;
    top->CreateGrid();
    EXPECT_EQ(top->GetGridLines().size(), size_t(2 * (2 * GridSettings::c_MaxNumSections + 1)));

    top->GridChanged();
    EXPECT_TRUE(top->GetGridLines().empty());
    grid = saved;
}

TEST_F(ViewPanelTest, ViewControlsOverlaySitsAboveTheBottomAndRestsAtThePageOpacity)
{
    static QWidget* s_Overlay = nullptr;
    ViewLinks& links = GetViewLinks();
    links.createViewControlsPanel = [](QorScriptable*, Viewport* viewport) -> QWidget*
    {
        // Only the Top viewport's page is made, as a plain widget.
        if (viewport->GetType() != Viewport_Top)
            return nullptr;
        s_Overlay = new QWidget;
        return s_Overlay;
    };
    links.isPanelFinishedLoading = [](QWidget*) { return true; };
    links.calculatePanelSize = [](QWidget*) { return QSize(200, 40); };
    // An opacity outside 0 … 255 rests at 64.
    links.panelBodyOpacity = [](QWidget*) { return 300; };

    ViewPanel* panel = ShowPanel(801, 601);
    panel->SetViewMode(ViewPanel::ViewMode_Top);
    Viewport* top = panel->GetTopViewport();
    ASSERT_EQ(top->GetViewControlsPanel(), s_Overlay);
    EXPECT_TRUE(s_Overlay->isWindow());
    EXPECT_TRUE(s_Overlay->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    top->OnUIPanelFinishedLoading(s_Overlay);
    EXPECT_EQ(top->GetViewControlsRect(), QRect(QPoint(301, 557), QPoint(500, 596)));

    QCursor::setPos(top->mapToGlobal(QPoint(100, 100)));
    panel->SetViewControls(top);
    EXPECT_TRUE(s_Overlay->isVisible());
    EXPECT_NEAR(s_Overlay->windowOpacity(), 64 / 255.0, 0.01);
    EXPECT_EQ(s_Overlay->geometry(), QRect(top->mapToGlobal(QPoint(301, 557)), QSize(200, 40)));
    // Under the cursor it is opaque.
    QCursor::setPos(top->mapToGlobal(QPoint(400, 570)));
    top->UpdateViewControlsVisibility();
    EXPECT_NEAR(s_Overlay->windowOpacity(), 1.0, 0.01);
    // A resize hides it until the mouse moves again; another viewport's turn hides it too.
    top->resize(700, 500);
    EXPECT_FALSE(s_Overlay->isVisible());
    EXPECT_EQ(top->GetViewControlsRect(), QRect(QPoint(250, 456), QPoint(449, 495)));
    QCursor::setPos(top->mapToGlobal(QPoint(300, 300)));
    top->UpdateViewControlsVisibility();
    EXPECT_TRUE(s_Overlay->isVisible());
    panel->SetViewControls(panel->GetFrontViewport());
    EXPECT_FALSE(s_Overlay->isVisible());
    EXPECT_FALSE(top->IsViewControlsEnabled());
}
