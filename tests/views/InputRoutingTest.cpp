// Where a user's press goes: to the object a command waits on, to selection (click, drag threshold,
// window and crossing selection), to a menu-launcher tag, or, for the right button, to the command page's
// done and cancel buttons; and mouse moves suspended after the 3D mouse.

#include "ViewportInputFixture.h"

#include "commands/CommandLink.h"
#include "commands/WaitableObjectManager.h"
#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "views/ActiveViewport.h"
#include "views/ViewLinks.h"
#include "views/ViewportOperations.h"

#include <cwchar>

namespace
{
using P3 = BasePoint3D<double>;

// A command's waiting object that records the clicks it is given.
class ClickRecorder : public WaitableObject
{
public:
    void OnViewportLButtonDown(Viewport*, int x, int y, bool) override { presses.emplace_back(x, y); }
    std::vector<QPoint> presses;
};

class InputRoutingTest : public ViewportInputTest
{
protected:
    InputRoutingTest() { m_PanelMode = ViewPanel::ViewMode_Top; }
    void SetUp() override
    {
        ViewportInputTest::SetUp();
        if (IsSkipped())
            return;
        m_SavedCommandLink = GetCommandLink();
        top = panel->GetTopViewport();
        database = GetGeometryDatabase();
        ASSERT_NE(database, nullptr);
        ASSERT_TRUE(database->GetObjects().empty()) << "the test needs an empty document";
        // A box in the middle of the Top view, 10 × 10 world units: 200 × 200 pixels at the default scale.
        BaseParamPlane<double> frame;
        frame.origin = {-5, -5, 0};
        box = CreateBox(frame, 10, 10, 2);
        database->AddObject(box.Get());
        ClearSelection(false, false);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        if (waiter)
            GetWaitableObjectManager().ReleaseActiveWaitableObject(waiter.Get());
        ClearSelection(false, false);
        database->RemoveObject(box.Get());
        GetCommandLink() = m_SavedCommandLink;
        ViewportInputTest::TearDown();
    }

    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        PutCursor(top, at);
        UserInput user;
        ASSERT_TRUE(user.Press(top, button, at).Release(top, button, at).Run());
    }

    CommandLink m_SavedCommandLink;
    Viewport* top = nullptr;
    GeometryDatabase* database = nullptr;
    CRefPtr<BRep> box;
    CRefPtr<ClickRecorder> waiter;
};

std::wstring s_DisplayedButton;
} // namespace

TEST_F(InputRoutingTest, AClickSelectsUnlessACommandWaitsForIt)
{
    Click(QPoint(400, 300));
    EXPECT_TRUE(box->IsSelected());
    EXPECT_EQ(GetLastClickedViewport(), top);
    ClearSelection(false, false);

    waiter = new ClickRecorder;
    GetWaitableObjectManager().SetActiveWaitableObject(waiter.Get());
    Click(QPoint(400, 300));
    EXPECT_FALSE(box->IsSelected());
    ASSERT_EQ(waiter->presses.size(), 1u);
    EXPECT_EQ(waiter->presses[0], QPoint(400, 300));
}

TEST_F(InputRoutingTest, AltClickStillReachesAWaitingPointPickerAltDragNavigates)
{
    waiter = new ClickRecorder;
    GetWaitableObjectManager().SetActiveWaitableObject(waiter.Get());
    GetViewLinks().isPointPicker = [](WaitableObject*) { return true; };
    const P3 camera = top->GetView().Camera;
    PutCursor(top, QPoint(200, 200));
    UserInput click;
    ASSERT_TRUE(click.Press(top, Qt::LeftButton, QPoint(200, 200), Qt::AltModifier)
                    .Release(top, Qt::LeftButton, QPoint(200, 200), Qt::AltModifier)
                    .Run());
    EXPECT_EQ(waiter->presses.size(), 1u);
    EXPECT_EQ(top->GetView().Camera, camera);

    UserInput drag;
    ASSERT_TRUE(drag.Drag(top, Qt::LeftButton, QPoint(200, 200), QPoint(260, 230), Qt::AltModifier).Run());
    EXPECT_EQ(waiter->presses.size(), 1u);
    EXPECT_NE(top->GetView().Camera, camera);
}

TEST_F(InputRoutingTest, ADoubleClickIsTwoPressesNotThree)
{
    // The toolkit sends the second press, then a double-click event for it.
    waiter = new ClickRecorder;
    GetWaitableObjectManager().SetActiveWaitableObject(waiter.Get());
    const QPoint at(200, 200);
    PutCursor(top, at);
    UserInput user;
    user.Press(top, Qt::LeftButton, at).Release(top, Qt::LeftButton, at).Press(top, Qt::LeftButton, at);
    user.Step([this, at] { QTest::mouseDClick(top, Qt::LeftButton, Qt::NoModifier, at); });
    user.Release(top, Qt::LeftButton, at);
    ASSERT_TRUE(user.Run());
    EXPECT_EQ(waiter->presses.size(), 2u);
}

TEST_F(InputRoutingTest, FifteenPixelsIsAClickSixteenAWindow)
{
    // From empty space beside the box: a 15-pixel move is still a click (nothing there), 16 pixels start
    // a selection window, which the release closes far enough to enclose the box.
    for (const auto& [move, selected] : {std::pair{15, false}, std::pair{16, true}})
    {
        ClearSelection(false, false);
        const QPoint from(250, 150);
        PutCursor(top, from);
        UserInput user;
        user.Press(top, Qt::LeftButton, from).Move(top, from + QPoint(move, 0));
        if (move == 16)
            user.Move(top, QPoint(560, 460));
        user.Release(top, Qt::LeftButton, move == 16 ? QPoint(560, 460) : from + QPoint(move, 0));
        ASSERT_TRUE(user.Run());
        EXPECT_EQ(box->IsSelected(), selected) << move << " pixels";
    }
}

TEST_F(InputRoutingTest, AWindowSelectsWhatItEnclosesACrossingWindowWhatItCrosses)
{
    struct Case
    {
        QPoint from, to;
        bool selected;
    };
    // The box spans 300 … 500 × 200 … 400 on screen.
    const Case cases[] = {
        {{250, 150}, {560, 460}, true},  // left to right around it
        {{250, 150}, {450, 460}, false}, // left to right over half of it
        {{450, 460}, {250, 150}, true},  // right to left: crossing it is enough
        {{560, 460}, {520, 420}, false}, // crossing nothing
    };
    for (const Case& c : cases)
    {
        ClearSelection(false, false);
        PutCursor(top, c.from);
        UserInput user;
        ASSERT_TRUE(user.Drag(top, Qt::LeftButton, c.from, c.to).Run());
        EXPECT_EQ(box->IsSelected(), c.selected) << c.from.x() << "," << c.from.y() << " to " << c.to.x() << ","
                                                 << c.to.y();
        EXPECT_FALSE(top->IsDragRectVisible());
    }
}

TEST_F(InputRoutingTest, RightClickPressesDoneOrCancels)
{
    waiter = new ClickRecorder;
    GetWaitableObjectManager().SetActiveWaitableObject(waiter.Get());
    GetCommandLink().isCommandUIElementDisplayed = [](const wchar_t* id) { return s_DisplayedButton == id; };

    s_DisplayedButton = L"done";
    Click(QPoint(100, 100), Qt::RightButton);
    EXPECT_TRUE(waiter->IsUIEvent(L"done"));

    // No done button: without DoRightClickCancel nothing happens to the wait; with it the wait is
    // cancelled for "other" reasons.
    s_DisplayedButton.clear();
    waiter->SetDelayed();
    Click(QPoint(100, 100), Qt::RightButton);
    EXPECT_EQ(waiter->GetCancelReason(), CancelReason_None);
    GetViewSettings().doRightClickCancel = true;
    Click(QPoint(100, 100), Qt::RightButton);
    EXPECT_EQ(waiter->GetCancelReason(), CancelReason_Other);
}

TEST_F(InputRoutingTest, MovesAreIgnoredFor200MillisecondsAfterThe3DMouse)
{
    static int s_Shown = 0;
    s_Shown = 0;
    GetViewLinks().setCoordinateText = [](const P3&) { ++s_Shown; };
    PutCursor(top, QPoint(90, 100));
    PutCursor(top, QPoint(100, 100));
    const int before = s_Shown;
    EXPECT_GT(before, 0);
    TempDisableViewportMouseMove();
    PutCursor(top, QPoint(120, 100));
    EXPECT_EQ(s_Shown, before);
    QTest::qWait(200);
    PutCursor(top, QPoint(140, 100));
    EXPECT_GT(s_Shown, before);
}

TEST_F(InputRoutingTest, TagsOpenTheirMenuWhenHeldAndGoAwayOnAClick)
{
    static int s_Flyouts = 0;
    static std::function<void()> s_Close;
    s_Flyouts = 0;
    ViewLinks& links = GetViewLinks();
    links.menuLauncherTagImageSize = [] { return QSize(24, 24); };
    links.createFlyout = [](QWidget*, const std::wstring& page, const QRect& rect, int, std::function<void()> onClose)
    {
        EXPECT_EQ(page, L"ConstructionLineMenu.htm");
        EXPECT_EQ(rect.size(), QSize(24, 24));
        ++s_Flyouts;
        s_Close = std::move(onClose);
        return true;
    };

    // Placed above the cursor; hit as a 40 × 40 box.
    PutCursor(top, QPoint(200, 150));
    AddMenuLauncherTag(L"ConstructionLineMenu.htm");
    ASSERT_EQ(top->GetTags().size(), 1u);
    EXPECT_EQ(top->GetTags()[0].Centre, QPoint(200, 106));
    EXPECT_NE(top->HitTestTags(180, 86), nullptr);
    EXPECT_NE(top->HitTestTags(219, 125), nullptr);
    EXPECT_EQ(top->HitTestTags(220, 106), nullptr);
    EXPECT_EQ(top->HitTestTags(200, 126), nullptr);

    // A quick click on the tag is an ordinary click: the tag goes, nothing opens.
    UserInput quick;
    ASSERT_TRUE(quick.Press(top, Qt::LeftButton, QPoint(200, 106)).Release(top, Qt::LeftButton, QPoint(200, 106)).Run());
    EXPECT_TRUE(top->GetTags().empty());
    EXPECT_EQ(s_Flyouts, 0);

    // Held 250 ms it opens the menu; the open tag survives the removal of inactive tags.
    PutCursor(top, QPoint(200, 150));
    AddMenuLauncherTag(L"ConstructionLineMenu.htm");
    UserInput hold;
    ASSERT_TRUE(hold.Press(top, Qt::LeftButton, QPoint(200, 106)).Wait(300).Release(top, Qt::LeftButton, QPoint(200, 106)).Run());
    EXPECT_EQ(s_Flyouts, 1);
    ASSERT_EQ(top->GetTags().size(), 1u);
    EXPECT_TRUE(top->HasActiveTag());
    EXPECT_EQ(ViewportWithActiveTag(), top);
    RemoveAllTags();
    EXPECT_EQ(top->GetTags().size(), 1u);
    // A right press on the open tag opens nothing more; closing the flyout removes the tag.
    Click(QPoint(200, 106), Qt::RightButton);
    EXPECT_EQ(s_Flyouts, 1);
    s_Close();
    EXPECT_TRUE(top->GetTags().empty());

    // A right press on a tag opens its menu at once.
    PutCursor(top, QPoint(200, 150));
    AddMenuLauncherTag(L"ConstructionLineMenu.htm");
    Click(QPoint(200, 106), Qt::RightButton);
    EXPECT_EQ(s_Flyouts, 2);
    top->RemoveTags(true);

    // A change of the view layout removes the tags whose menu is not open.
    PutCursor(top, QPoint(200, 150));
    AddMenuLauncherTag(L"ConstructionLineMenu.htm");
    panel->SetViewMode(ViewPanel::ViewMode_Split);
    EXPECT_TRUE(top->GetTags().empty());
    panel->SetViewMode(ViewPanel::ViewMode_Top);

    // Outside every viewport no tag is made.
    QCursor::setPos(QPoint(1200, 1000));
    QTest::qWait(30);
    AddMenuLauncherTag(L"ConstructionLineMenu.htm");
    EXPECT_TRUE(top->GetTags().empty());
}
