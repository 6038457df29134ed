#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "commands/CommandUILink.h"
#include "commands/KeyboardInput.h"
#include "ui/Flyout.h"
#include "ui/NumericInputs.h"

#include "platform/webkit/PageScriptChannel.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const char* const c_FieldsPage = R"HTML(<!DOCTYPE html><html><body>
<qor:NumericInput id="number" onchange="changes.push('number=' + this.value)"></qor:NumericInput>
<qor:IntegerInput id="count" onchange="changes.push('count=' + this.value)"></qor:IntegerInput>
<qor:UnsignedIntegerInput id="copies" onchange="changes.push('copies=' + this.value)"></qor:UnsignedIntegerInput>
<qor:NumericInput id="whole" style="--decimalPlaces: 0"></qor:NumericInput>
<qor:NumericInput id="precise"></qor:NumericInput>
<qor:NumericInput id="second" onchange="changes.push('second=' + this.value)"></qor:NumericInput>
<qor:DistanceInput id="length"></qor:DistanceInput>
<qor:PointInput id="where" onchange="changes.push('where=' + [this.value.x, this.value.y, this.value.z])"></qor:PointInput>
<script>var changes = [];</script>
</body></html>)HTML";

class NumericInputsTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        WriteAppDataPage("fields.htm", c_FieldsPage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(400, 300)));
        panel->setGeometry(100, 100, 400, 300);
        LoadAndWait(*panel, L"qor://appdata/fields.htm");
        frame = panel->page()->mainFrame();
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }
    void TearDown() override
    {
        if (FlyoutManager* flyouts = GetFlyoutManager())
            if (Flyout* top = flyouts->GetTopFlyout(); top && top->GetFrameWidget())
                top->GetFrameWidget()->close();
        panel.reset();
        PopupTest::TearDown();
    }
    QString Evaluate(const QString& script) { return frame->evaluateJavaScript(script).toString(); }
    QString Field(const char* id, const char* member)
    {
        return Evaluate(QStringLiteral("String(document.getElementById('%1').%2)").arg(id, member));
    }
    QString Changes() { return Evaluate(QStringLiteral("changes.join()")); }
    void StartTyping(const char* id)
    {
        Evaluate(QStringLiteral("document.getElementById('%1').activateInline()").arg(id));
        ASSERT_TRUE(QTest::qWaitFor([] { return GetKeyboardInputHandler() != nullptr; }));
    }
    // Types the text into the field as the user does, then presses the key.
    void Type(const char* id, const QString& text, Qt::Key end = Qt::Key_Return)
    {
        StartTyping(id);
        QTest::keyClicks(panel.get(), text);
        QTest::keyClick(panel.get(), end);
    }
    // Changes made by a commit that shows its result first arrive a moment later.
    bool WaitForChanges(const QString& expected)
    {
        return QTest::qWaitFor([&] { return Changes() == expected; }, 3000);
    }

    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    QWebFrame* frame = nullptr;
};

// Relative forms change the stored value; a plain leading minus is a negative number.
TEST_F(NumericInputsTest, RelativeExpressionsApplyToTheStoredValue)
{
    struct Case
    {
        const char* typed;
        const char* value;
        const char* shown;
    } const cases[] = {
        {"+5", "15", "15"}, {"--2", "8", "8"}, {"*3", "30", "30"}, {"/4", "2.5", "2.5"},
        {"++1", "11", "11"}, {"-4", "-4", "-4"}, {"2*(3+1)", "8", "8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        Evaluate(QStringLiteral("changes = []; document.getElementById('number').value = 10"));
        EXPECT_EQ(Field("number", "value"), QStringLiteral("10"));
        Type("number", QString::fromLatin1(c.typed));
        EXPECT_TRUE(WaitForChanges(QStringLiteral("number=%1").arg(c.value))) << Changes().toStdString();
        EXPECT_EQ(Field("number", "__qorInput.value"), QString::fromLatin1(c.shown));
    }
}

// Texts that are no number and no valid expression commit nothing and are left as typed; none of
// them runs as page or command script, and the field still answers after a script that never ends.
TEST_F(NumericInputsTest, InvalidTextsAndScriptCommitNothing)
{
    const char* const texts[] = {"/0", "abc", "qor.exit()", "document.title='changed'",
                                 "qor.filesystem.shellExecute(\"x\")", "while(1){}"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        Evaluate(QStringLiteral("changes = []; document.getElementById('number').value = 10"));
        Type("number", QString::fromLatin1(text));
        QTest::qWait(400);
        EXPECT_EQ(Changes(), QString());
        EXPECT_EQ(Field("number", "__qorInput.value"), QString::fromLatin1(text));
        EXPECT_EQ(Field("number", "value"), QStringLiteral("10"));
    }
    EXPECT_EQ(Evaluate(QStringLiteral("document.title")), QString());
    Type("number", QStringLiteral("7"));
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=7")));
}

// Texts given as values (as launch parameters are) are read as typed text is, never run as script.
TEST_F(NumericInputsTest, TextValuesAreReadAsTypedText)
{
    struct Case
    {
        const char* field;
        const char* given;
        const char* value;
    } const cases[] = {
        {"number", "2*3", "6"},  {"number", "qor.exit()", "10"}, {"number", "while(1){}", "10"},
        {"number", "+1", "11"},  {"count", "12", "12"},          {"count", "7/2", "10"},
        {"count", "qor.exit()", "10"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        Evaluate(QStringLiteral("document.getElementById('%1').value = 10").arg(QLatin1String(c.field)));
        Evaluate(QStringLiteral("document.getElementById('%1').value = %2")
                     .arg(QLatin1String(c.field), QuoteForPageScript(QString::fromLatin1(c.given))));
        EXPECT_EQ(Field(c.field, "value"), QString::fromLatin1(c.value));
    }
    EXPECT_EQ(Changes(), QString()) << "assignments fire no events";
}

// A plain number is taken as typed and not stored, so a relative form after it applies to 0 in a
// numeric field; an integer field keeps its last integer.  An empty text commits 0.
TEST_F(NumericInputsTest, PlainNumbersAndEmptyTexts)
{
    Type("number", QStringLiteral("10"));
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=10")));
    Type("number", QStringLiteral("+5"));
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=10,number=5")));

    Type("count", QStringLiteral("10"));
    Type("count", QStringLiteral("+5"));
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=10,number=5,count=10,count=15")));

    Evaluate(QStringLiteral("changes = []"));
    Type("number", QString(), Qt::Key_Backspace);
    QTest::keyClick(panel.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(panel.get(), Qt::Key_Delete);
    QTest::keyClick(panel.get(), Qt::Key_Return);
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=0")));
    EXPECT_EQ(Field("number", "__qorInput.value"), QStringLiteral("0"));
}

// A result that is no whole number shows but is not taken; nor is a negative one in an unsigned field.
TEST_F(NumericInputsTest, IntegerFieldsRefuseWhatTheyCannotHold)
{
    Evaluate(QStringLiteral("document.getElementById('count').value = 4; document.getElementById('copies').value = 2"));
    Type("count", QStringLiteral("7/2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Field("count", "__qorInput.value") == QStringLiteral("3.5"); }));
    Type("copies", QStringLiteral("-3"));
    QTest::qWait(400);
    EXPECT_EQ(Field("copies", "__qorInput.value"), QStringLiteral("-3"));
    EXPECT_EQ(Field("copies", "value"), QStringLiteral("undefined"));
    Evaluate(QStringLiteral("document.getElementById('copies').value = -1"));
    EXPECT_EQ(Changes(), QString()) << "nothing was committed";
    Type("copies", QStringLiteral("*3"));
    EXPECT_TRUE(WaitForChanges(QStringLiteral("copies=6"))) << "the stored 2 stayed";
}

// Decimals typed into an option are remembered (at most 7) and show in its later values, unless the
// field's "decimalPlaces" says otherwise.
TEST_F(NumericInputsTest, TypedDecimalsAreRemembered)
{
    Evaluate(QStringLiteral("document.getElementById('precise').value = 1.23456789"));
    EXPECT_EQ(Field("precise", "__qorInput.value"), QStringLiteral("1.23"));
    Type("precise", QStringLiteral("1.2345"));
    QTest::qWait(50);
    Evaluate(QStringLiteral("document.getElementById('precise').value = 1.23456789"));
    EXPECT_EQ(Field("precise", "__qorInput.value"), QStringLiteral("1.2346"));
    Type("precise", QStringLiteral("0.123456789"));
    QTest::qWait(50);
    Evaluate(QStringLiteral("document.getElementById('precise').value = 1.123456789"));
    EXPECT_EQ(Field("precise", "__qorInput.value"), QStringLiteral("1.1234568"));

    Evaluate(QStringLiteral("document.getElementById('whole').value = 2.7"));
    EXPECT_EQ(Field("whole", "__qorInput.value"), QStringLiteral("3"));
}

// A script never overwrites what the user is typing; assigning the same value announces nothing.
TEST_F(NumericInputsTest, ScriptAssignmentsLeaveTypingAlone)
{
    StartTyping("number");
    QTest::keyClicks(panel.get(), QStringLiteral("42"));
    Evaluate(QStringLiteral("document.getElementById('number').value = 3"));
    EXPECT_EQ(Field("number", "__qorInput.value"), QStringLiteral("42"));
    QTest::keyClick(panel.get(), Qt::Key_Return);
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=42")));
}

// Enter commits and gives the focus back; Escape leaves without committing; Tab commits and moves
// on; losing the focus commits.
TEST_F(NumericInputsTest, EnterTabEscapeAndBlur)
{
    Type("number", QStringLiteral("5"), Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_EQ(Changes(), QString());
    EXPECT_EQ(Evaluate(QStringLiteral("String(document.activeElement === document.body)")), QStringLiteral("true"));

    Type("number", QStringLiteral("6"), Qt::Key_Tab);
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=6")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Evaluate(QStringLiteral("String(document.activeElement.parentNode.id)")) == QStringLiteral("count");
    }));

    Evaluate(QStringLiteral("changes = []"));
    StartTyping("second");
    QTest::keyClicks(panel.get(), QStringLiteral("9"));
    Evaluate(QStringLiteral("document.getElementById('number').focus()"));
    EXPECT_TRUE(WaitForChanges(QStringLiteral("second=9")));
}

// Space counts as Enter in number fields only with "TreatSpaceAsEnter".
TEST_F(NumericInputsTest, SpaceCommitsOnlyWhenTreatedAsEnter)
{
    CommandUILink& link = GetCommandUILink();
    const auto saved = link.treatSpaceAsEnter;
    link.treatSpaceAsEnter = [] { return false; };
    Type("number", QStringLiteral("3"), Qt::Key_Space);
    QTest::qWait(50);
    EXPECT_EQ(Changes(), QString());
    QTest::keyClick(panel.get(), Qt::Key_Escape);

    link.treatSpaceAsEnter = [] { return true; };
    Type("number", QStringLiteral("4"), Qt::Key_Space);
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=4")));
    link.treatSpaceAsEnter = saved;
}

// A digit typed while no field has the focus starts typing into the first field that takes it.
TEST_F(NumericInputsTest, TypingWithoutAFocusedFieldStartsInTheFirstField)
{
    ASSERT_EQ(Evaluate(QStringLiteral("String(document.activeElement === document.body)")), QStringLiteral("true"));
    QTest::keyClicks(panel.get(), QStringLiteral("12"));
    EXPECT_EQ(Field("number", "__qorInput.value"), QStringLiteral("12"));
    QTest::keyClick(panel.get(), Qt::Key_Return);
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=12")));
}

// The entry flyout: keys typed while it is open go into the field; Escape goes back to inline entry
// with everything selected and commits nothing; Return closes it and commits.
TEST_F(NumericInputsTest, EntryFlyoutKeys)
{
    Evaluate(QStringLiteral("document.getElementById('number').value = 1"));
    Evaluate(QStringLiteral("document.getElementById('number').activateFlyout()"));
    FlyoutManager* flyouts = GetFlyoutManager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(flyouts->GetTopFlyout()); }));
    Flyout* flyout = flyouts->GetTopFlyout();
    QTest::keyClicks(flyout->GetUIPanel(), QStringLiteral("25"));
    EXPECT_EQ(Field("number", "__qorInput.value"), QStringLiteral("25"));
    QTest::keyClick(flyout->GetUIPanel(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !flyouts->IsFlyoutOpen(); }));
    EXPECT_EQ(Evaluate(QStringLiteral("var f = document.getElementById('number'); f.selectionStart + ',' + f.selectionEnd")),
              QStringLiteral("0,2"));
    QTest::qWait(50);
    EXPECT_EQ(Changes(), QString());

    Evaluate(QStringLiteral("document.getElementById('number').activateFlyout()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(flyouts->GetTopFlyout()); }));
    flyout = flyouts->GetTopFlyout();
    QTest::keyClicks(flyout->GetUIPanel(), QStringLiteral("+2"));
    QTest::keyClick(flyout->GetUIPanel(), Qt::Key_Return);
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=3")));

    // The keypad's keys type into the field, and its OK commits.
    Evaluate(QStringLiteral("changes = []; document.getElementById('number').activateFlyout()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(flyouts->GetTopFlyout()); }));
    flyout = flyouts->GetTopFlyout();
    for (const char* key : {"td[data-key='4']", "td[data-key='back']", "td[data-key='7']", "#Point", "td[data-key='5']"})
        QTest::mouseClick(flyout->GetUIPanel(), Qt::LeftButton, Qt::NoModifier,
                          flyout->GetFrame()->findFirstElement(QLatin1String(key)).geometry().center());
    EXPECT_EQ(Field("number", "__qorInput.value"), QStringLiteral("7.5"));
    QTest::mouseClick(flyout->GetUIPanel(), Qt::LeftButton, Qt::NoModifier,
                      flyout->GetFrame()->findFirstElement(QStringLiteral("#OK")).geometry().center());
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=7.5")));
}

// Tab in the entry flyout closes it, commits and moves the focus on; a field taken out of its page
// closes its open flyout.
TEST_F(NumericInputsTest, FlyoutTabAndRemoval)
{
    FlyoutManager* flyouts = GetFlyoutManager();
    Evaluate(QStringLiteral("document.getElementById('number').activateFlyout()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(flyouts->GetTopFlyout()); }));
    QTest::keyClicks(flyouts->GetTopFlyout()->GetUIPanel(), QStringLiteral("8"));
    QTest::keyClick(flyouts->GetTopFlyout()->GetUIPanel(), Qt::Key_Tab);
    EXPECT_TRUE(WaitForChanges(QStringLiteral("number=8")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Evaluate(QStringLiteral("String(document.activeElement.parentNode.id)")) == QStringLiteral("count");
    }));

    Evaluate(QStringLiteral("document.getElementById('second').activateFlyout()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(flyouts->GetTopFlyout()); }));
    Evaluate(QStringLiteral("var f = document.getElementById('second'); f.parentNode.removeChild(f)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !flyouts->IsFlyoutOpen(); }));
    EXPECT_EQ(GetKeyboardInputHandler(), nullptr);
}

// A point field shows points in columns and takes any point-like value; what is typed is read as a
// point only, never run as script.
TEST_F(NumericInputsTest, PointFields)
{
    Evaluate(QStringLiteral("document.getElementById('where').value = {x: 1, y: 2, z: 3}"));
    EXPECT_EQ(Field("where", "__qorInput.value"), QStringLiteral("1          2          3"));
    EXPECT_EQ(Evaluate(QStringLiteral("var p = document.getElementById('where').pointValue; [p.x, p.y, p.z].join()")),
              QStringLiteral("1,2,3"));
    EXPECT_EQ(Evaluate(QStringLiteral("try { document.getElementById('where').value = 'abc'; 'taken' } "
                                      "catch (e) { String(e.message || e) }")),
              QStringLiteral("Invalid function argument"));

    Type("where", QStringLiteral("4,5,6"));
    EXPECT_TRUE(WaitForChanges(QStringLiteral("where=4,5,6")));
    Evaluate(QStringLiteral("changes = []"));
    Type("where", QStringLiteral("qor.exit()"));
    Type("where", QStringLiteral("document.title='x'"));
    QTest::qWait(50);
    EXPECT_EQ(Changes(), QString());
    EXPECT_EQ(Evaluate(QStringLiteral("document.title")), QString());
    EXPECT_EQ(Field("where", "value"), QStringLiteral("undefined"));

    // Distance and point fields carry a units label right after them.
    EXPECT_EQ(Evaluate(QStringLiteral("document.getElementById('length').nextElementSibling.tagName")),
              QStringLiteral("QOR:UNITSLABEL"));
    EXPECT_EQ(Evaluate(QStringLiteral("document.getElementById('where').nextElementSibling.tagName")),
              QStringLiteral("QOR:UNITSLABEL"));
}

} // namespace
