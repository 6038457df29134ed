#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "commands/CommandInfo.h"
#include "commands/WaitableObject.h"
#include "database/GeometryDatabase.h"
#include "objects/PointObject.h"
#include "script/ScriptHooks.h"
#include "ui/CoordinateInputs.h"
#include "ui/Flyout.h"
#include "ui/PickerLinks.h"
#include "views/ConstructionPlanes.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include <unistd.h>

namespace
{

// What the point picker heard from the command line.
struct PickerRecord
{
    std::optional<BasePoint3D<double>> picked;
    std::optional<BasePoint3D<double>> offset;
    std::optional<double> distance;
    std::optional<double> angle;
};

PickerRecord s_Record;
std::optional<BasePoint3D<double>> s_LastPicked;
CRefPtr<WaitableObject> s_Picker;

class CommandLineTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        m_SavedLinks = GetPickerLinks();
        PickerLinks& links = GetPickerLinks();
        links.isPointPicker = [](WaitableObject* object) { return object == s_Picker.Get(); };
        links.setPoint = [](const BasePoint3D<double>& point)
        {
            s_Record.picked = point;
            s_Picker->SetFinished();
        };
        links.setDistanceConstraint = [](double distance) { s_Record.distance = distance; };
        links.setAngleConstraint = [](double angle) { s_Record.angle = angle; };
        links.getLastPickedPoint = [](BasePoint3D<double>& point)
        {
            if (s_LastPicked)
                point = *s_LastPicked;
            return s_LastPicked.has_value();
        };
        links.setPendingRelativeOffset = [](const BasePoint3D<double>& offset) { s_Record.offset = offset; };
        s_Picker = new WaitableObject;
        s_LastPicked = BasePoint3D<double>{1, 1, 0};
        s_Record = {};

        panel.reset(UIPanel::Create(nullptr, DockBottom, false, QSize(900, 40)));
        panel->setGeometry(100, 100, 900, 40);
        LoadAndWait(*panel, L"qor://ui/CommandBar.htm");
        frame = panel->page()->mainFrame();
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        ASSERT_TRUE(GetXYZInput() && GetDistanceInput() && GetAngleInput());
    }
    void TearDown() override
    {
        ResetCPlane();
        panel.reset();
        s_Picker = nullptr;
        GetPickerLinks() = m_SavedLinks;
        PopupTest::TearDown();
    }
    QString Evaluate(const QString& script) { return frame->evaluateJavaScript(script).toString(); }
    QString Shown(const char* id)
    {
        return Evaluate(QStringLiteral("document.getElementById('%1').__qorInput.value").arg(QLatin1String(id)));
    }
    void TypeIntoCommandLine(const QString& text)
    {
        Evaluate(QStringLiteral("document.getElementById('CoordinateInput').activateInline()"));
        QTest::keyClicks(panel.get(), text);
        QTest::keyClick(panel.get(), Qt::Key_Return);
    }
    // Types the text while the point pick waits; the wait ends with the pick, or after the typing.
    void TypeWhilePicking(const QString& text)
    {
        WhenReady type([] { return s_Picker->IsWaiting(); },
                       [this, text]
                       {
                           TypeIntoCommandLine(text);
                           if (s_Picker->IsWaiting())
                               s_Picker->SetFinished();
                       });
        s_Picker->WaitForEvent();
    }

    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    QWebFrame* frame = nullptr;

private:
    PickerLinks m_SavedLinks;
};

void ExpectPoint(const std::optional<BasePoint3D<double>>& actual, const BasePoint3D<double>& expected)
{
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->x, expected.x, 1e-9);
    EXPECT_NEAR(actual->y, expected.y, 1e-9);
    EXPECT_NEAR(actual->z, expected.z, 1e-9);
}

// With the last point at (1, 1, 0) on the world plane, typed points are absolute, relative ("@", "r"
// and polar) or world points; a lone 0 is the origin.
TEST_F(CommandLineTest, TypedPointsFinishThePick)
{
    struct Case
    {
        const char* typed;
        BasePoint3D<double> picked;
    } const cases[] = {
        {"@2,0", {3, 1, 0}}, {"5<90", {1, 6, 0}}, {"w2,3", {2, 3, 0}}, {"0", {0, 0, 0}},
        {"1,2,3", {1, 2, 3}}, {"r1 1 1", {2, 2, 1}}, {"2*2,1+1", {4, 2, 0}}, {"@3<0", {4, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        s_Record = {};
        TypeWhilePicking(QString::fromLatin1(c.typed));
        ExpectPoint(s_Record.picked, c.picked);
    }
}

// In a rotated construction plane shown as such, relative points follow its axes; world points do not.
TEST_F(CommandLineTest, PointsInARotatedConstructionPlane)
{
    ASSERT_TRUE(SetCPlane(BaseParamPlane<double>({10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), true, false));
    ASSERT_TRUE(ShouldDisplayPointsInCPlaneCoordinates());
    TypeWhilePicking(QStringLiteral("w2,3"));
    ExpectPoint(s_Record.picked, {2, 3, 0});
    TypeWhilePicking(QStringLiteral("@2,0"));
    ExpectPoint(s_Record.picked, {1, 3, 0});
    TypeWhilePicking(QStringLiteral("1,0"));
    ExpectPoint(s_Record.picked, {10, 1, 0});
}

// A number alone constrains the distance, "<" the angle; the fields show the constraints.
TEST_F(CommandLineTest, NumbersBecomeConstraints)
{
    TypeWhilePicking(QStringLiteral("10"));
    EXPECT_FALSE(s_Record.picked.has_value()) << "10 alone is a distance, not a point";
    ASSERT_TRUE(s_Record.distance.has_value());
    EXPECT_EQ(*s_Record.distance, 10);
    EXPECT_EQ(Shown("DistanceInput"), QStringLiteral("10"));

    TypeWhilePicking(QStringLiteral("<45"));
    ASSERT_TRUE(s_Record.angle.has_value());
    EXPECT_EQ(*s_Record.angle, 45);
    EXPECT_EQ(Shown("AngleInput"), QStringLiteral("45"));

    // A number committed in the distance field itself constrains the pick too.
    s_Record = {};
    WhenReady typeDistance(
        [] { return s_Picker->IsWaiting(); },
        [this]
        {
            Evaluate(QStringLiteral("document.getElementById('DistanceInput').activateInline()"));
            QTest::keyClicks(panel.get(), QStringLiteral("7.5"));
            QTest::keyClick(panel.get(), Qt::Key_Return);
            s_Picker->SetFinished();
        });
    s_Picker->WaitForEvent();
    ASSERT_TRUE(s_Record.distance.has_value());
    EXPECT_EQ(*s_Record.distance, 7.5);
}

// Before any point exists, a relative point becomes the offset of the next pick; a point typed while no
// pick waits is dropped.
TEST_F(CommandLineTest, RelativePointWithoutHistoryAndPointsWithoutAPick)
{
    s_LastPicked.reset();
    TypeWhilePicking(QStringLiteral("@4,5"));
    EXPECT_FALSE(s_Record.picked.has_value());
    ExpectPoint(s_Record.offset, {4, 5, 0});

    s_Record = {};
    TypeIntoCommandLine(QStringLiteral("3,4"));
    EXPECT_FALSE(s_Record.picked.has_value());
    EXPECT_FALSE(s_Record.offset.has_value());
}

// A command's name runs it; a plain word that is no command selects the objects of that name.
TEST_F(CommandLineTest, CommandsAndNames)
{
    TypeIntoCommandLine(QStringLiteral("Line"));
    CommandInfo* pending = GetCommandManager()->GetPendingCommand();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->name, L"Line");
    GetCommandManager()->ClearCommandStates();

    CRefPtr<GeomObjectBase> marker(CreatePointObject({4, 5, 6}));
    marker->SetName(L"marker");
    GetGeometryDatabase()->AddObject(marker);
    TypeIntoCommandLine(QStringLiteral("marker"));
    EXPECT_TRUE(marker->IsSelected());
}

// A script typed on the command line's keypad runs once the keypad has gone: the error it stops with is
// shown with no popup open (a message box over the closing popup would never return), as would a pick it
// waits for.
TEST_F(CommandLineTest, AScriptTypedOnTheKeypadRunsOnceTheKeypadHasClosed)
{
    static bool s_Shown, s_PopupOpen;
    s_Shown = false;
    s_PopupOpen = true;
    SetScriptErrorDisplay(
        [](const ScriptErrorInfo&, const std::wstring&)
        {
            s_Shown = true;
            s_PopupOpen = QApplication::activePopupWidget() != nullptr;
        });
    Evaluate(QStringLiteral("document.getElementById('CoordinateInput').activateFlyout()"));
    FlyoutManager* flyouts = GetFlyoutManager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(flyouts->GetTopFlyout()); }));
    QWidget* keypad = flyouts->GetTopFlyout()->GetUIPanel();
    QTest::keyClicks(keypad, QStringLiteral("script:throw 'stop';"));
    QTest::keyClick(keypad, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return s_Shown; }));
    EXPECT_FALSE(s_PopupOpen);
}

// "r", "@" and "w" start typing into the command line only while a point pick waits; digits always.
TEST_F(CommandLineTest, TypingStartsTheCommandLine)
{
    CoordinateXYZInput* field = GetXYZInput();
    EXPECT_FALSE(field->IsTextEntryCharacter(L'r'));
    EXPECT_FALSE(field->IsTextEntryCharacter(L'@'));
    EXPECT_TRUE(field->IsTextEntryCharacter(L'5'));
    EXPECT_TRUE(field->IsTextEntryCharacter(L'<'));

    QTest::keyClick(panel.get(), Qt::Key_R);
    EXPECT_EQ(Shown("CoordinateInput"), QString());
    QTest::keyClicks(panel.get(), QStringLiteral("7,8"));
    EXPECT_EQ(Shown("CoordinateInput"), QStringLiteral("7,8"));
    QTest::keyClick(panel.get(), Qt::Key_Escape);

    bool took = false;
    WhenReady readFilter([] { return s_Picker->IsWaiting(); },
                         [&]
                         {
                             took = field->IsTextEntryCharacter(L'r') && field->IsTextEntryCharacter(L'W');
                             s_Picker->SetFinished();
                         });
    s_Picker->WaitForEvent();
    EXPECT_TRUE(took);
}

// What the picker shows while the pointer moves: the point in columns, its distance and its angle;
// a field being typed into keeps its text.
TEST_F(CommandLineTest, FieldsFollowThePicker)
{
    const double distance = 2.5;
    const double angle = 30;
    SetCoordinateText({1, 2, 3}, &distance, &angle);
    EXPECT_EQ(Shown("CoordinateInput"), QStringLiteral("1          2          3"));
    EXPECT_EQ(Shown("DistanceInput"), QStringLiteral("2.5"));
    EXPECT_EQ(Shown("AngleInput"), QStringLiteral("30"));
    SetCoordinateText({-12.25, 100.5, 0}, nullptr, nullptr);
    EXPECT_EQ(Shown("CoordinateInput"), QStringLiteral("-12.25     100.5      0"));
    EXPECT_EQ(Shown("DistanceInput"), QString());

    Evaluate(QStringLiteral("document.getElementById('CoordinateInput').activateInline()"));
    QTest::keyClicks(panel.get(), QStringLiteral("@1"));
    SetCoordinateText({5, 5, 5}, nullptr, nullptr);
    EXPECT_EQ(Shown("CoordinateInput"), QStringLiteral("@1"));
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    ClearCoordinateText();
    EXPECT_EQ(Shown("CoordinateInput"), QString());
}

// A command typed into the field's entry flyout runs when Enter closes the flyout; when it fails, its error
// shows in a modal box (here one that closes itself), and the window goes on.  Showing a modal box closes
// every open popup first, and the flyout, still inside its own close, would never leave that list: the
// program spun for good.  Such a spin handles no events, so only an alarm can end the test then.
TEST_F(CommandLineTest, ACommandTypedIntoTheEntryFlyoutMayShowAModalBox)
{
    static bool s_BoxShown = false;
    s_BoxShown = false;
    SetScriptErrorDisplay(
        [](const ScriptErrorInfo& info, const std::wstring&)
        {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Script error"), QString::fromStdWString(info.message));
            QTimer::singleShot(100, &box, &QMessageBox::accept);
            box.exec();
            s_BoxShown = true;
        });
    alarm(60);

    const QPoint field =
        frame->findFirstElement(QStringLiteral("#CoordinateInput")).geometry().center() - frame->scrollPosition();
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, field);
    ASSERT_TRUE(QTest::qWaitFor([] { return IsShown(GetFlyoutManager()->GetTopFlyout()); }, 5000));
    QWidget* keypad = GetFlyoutManager()->GetTopFlyout()->GetFrameWidget();
    QTest::keyClicks(keypad, QStringLiteral("script:nosuch()"));
    QTest::keyClick(keypad, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return s_BoxShown && !GetFlyoutManager()->IsFlyoutOpen(); }, 5000));
    alarm(0);
}

// What the keypad commits ends the entry as Enter does: a command's name leaves the field once the command
// is on its way, and a digit typed after a committed number starts a new entry instead of adding to it.
TEST_F(CommandLineTest, AKeypadCommitEndsTheEntry)
{
    const QPoint field =
        frame->findFirstElement(QStringLiteral("#CoordinateInput")).geometry().center() - frame->scrollPosition();
    const auto commitOnTheKeypad = [&](const QString& text)
    {
        QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, field);
        ASSERT_TRUE(QTest::qWaitFor([] { return IsShown(GetFlyoutManager()->GetTopFlyout()); }, 5000));
        QWidget* keypad = GetFlyoutManager()->GetTopFlyout()->GetFrameWidget();
        QTest::keyClicks(keypad, text);
        QTest::keyClick(keypad, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([] { return !GetFlyoutManager()->IsFlyoutOpen(); }, 5000));
    };

    commitOnTheKeypad(QStringLiteral("Line"));
    ASSERT_TRUE(QTest::qWaitFor([] { return GetCommandManager()->GetPendingCommand() != nullptr; }, 5000));
    EXPECT_EQ(GetCommandManager()->GetPendingCommand()->name, L"Line");
    EXPECT_EQ(Shown("CoordinateInput"), QString());
    GetCommandManager()->ClearCommandStates();

    commitOnTheKeypad(QStringLiteral("10"));
    ASSERT_TRUE(QTest::qWaitFor([] { return s_Record.distance == 10.0; }, 5000));
    panel->activateWindow();
    QTest::keyClick(panel.get(), Qt::Key_5);
    EXPECT_EQ(Shown("CoordinateInput"), QStringLiteral("5"));
    QTest::keyClick(panel.get(), Qt::Key_Escape);
}

// The units label shows the document's unit system and hides without one.
TEST_F(CommandLineTest, UnitsLabelFollowsTheDocument)
{
    GeometryDatabase* database = GetGeometryDatabase();
    database->SetUnitSystem(UnitSystem_Millimeters, DistanceDisplay_Type(database->GetDistanceDisplay()));
    const auto label = [&] { return Evaluate(QStringLiteral("var l = document.getElementById('UnitsLabel'); "
                                                             "l.textContent + '|' + l.style.display")); };
    EXPECT_EQ(label(), QStringLiteral("mm|"));
    database->SetUnitSystem(UnitSystem_None, DistanceDisplay_Type(database->GetDistanceDisplay()));
    EXPECT_EQ(label(), QStringLiteral("|none"));
    database->SetUnitSystem(UnitSystem_Inches, DistanceDisplay_Type(database->GetDistanceDisplay()));
    EXPECT_EQ(label(), QStringLiteral("in|"));
}

} // namespace
