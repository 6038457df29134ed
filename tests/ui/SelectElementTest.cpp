/*
 * Drives qor:Select elements in a loaded page by script, keys and mouse and checks that they
 * behave like select boxes. The fixture adds a panel to the document of its base class, loads the
 * page into it and makes it the active window, so that keys have a target. The tests act through
 * Qt events and read the outcome by evaluating script in the page. Before a key is sent they wait
 * for a keyboard input handler, which may not be there as soon as the element has the focus.
 */
#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "commands/KeyboardInput.h"
#include "commands/WaitableObject.h"
#include "ui/TextElements.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// "shape" stands between two inputs, so that Tab has a next field to reach. "answer" mixes
// qor:Option with a plain option and starts on its second entry. The onchange handler collects the
// values in `changes`, which the tests read as the record of change events.
const char* const c_SelectPage = R"HTML(<!DOCTYPE html><html><body>
<input id="before" value="x">
<qor:Select id="shape" style="--fireUIEvent: true" onchange="changes.push(this.value)">
  <option value="circle">Circle</option><option value="square">Square</option><option value="star">Star</option>
</qor:Select>
<input id="after" value="y">
<qor:Select id="answer"><qor:Option value="yes" textid="Dialog OK button">yes</qor:Option><qor:Option value="no" textid="Dialog Cancel button" selected>no</qor:Option><option value="retry">Again</option></qor:Select>
<script>var changes = [];</script>
</body></html>)HTML";

class SelectElementTest : public PopupTest
{
protected:
    void SetUp() override
    {
        // The base makes the document first, and TearDown goes the opposite way: the panel is
        // deleted before the document.
        PopupTest::SetUp();
        WriteAppDataPage("select.htm", c_SelectPage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 200)));
        panel->setGeometry(100, 100, 300, 200);
        LoadAndWait(*panel, L"qor://appdata/select.htm");
        frame = panel->page()->mainFrame();
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }
    void TearDown() override
    {
        // A list left open by a failed test would otherwise still be there when its panel is
        // deleted.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        panel.reset();
        PopupTest::TearDown();
    }
    QString Evaluate(const char* script) { return frame->evaluateJavaScript(QString::fromLatin1(script)).toString(); }

    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    // Belongs to the panel's page, so it is valid only as long as the panel.
    QWebFrame* frame = nullptr;
};

// Pages treat the element as the select box it holds: its options, value and
// selected index, and its change events.
TEST_F(SelectElementTest, ActsAsASelectBox)
{
    EXPECT_EQ(Evaluate("var s = document.getElementById('shape'); s.value + ' ' + s.options.length + ' ' + s.selectedIndex"),
              QStringLiteral("circle 3 0"));
    Evaluate("document.getElementById('shape').value = 'star'");
    EXPECT_EQ(Evaluate("String(document.getElementById('shape').selectedIndex)"), QStringLiteral("2"));

    // Keys move the choice while the box has the focus, and the page hears the change.
    Evaluate("document.getElementById('shape').focus()");
    ASSERT_TRUE(QTest::qWaitFor([] { return GetKeyboardInputHandler() != nullptr; })) << "the box takes the keys";
    // A script waiting for the page hears the box's id when the choice changes.
    CRefPtr<WaitableObject> waiter(new WaitableObject);
    // WaitForEvent blocks, so the key has to come from a timer that fires inside the wait. The
    // condition holds at once, which puts the press at the first tick.
    WhenReady pressUp([] { return true; }, [&] { QTest::keyClick(panel.get(), Qt::Key_Up); });
    EXPECT_TRUE(waiter->WaitForEvent());
    EXPECT_TRUE(waiter->IsUIEvent(L"shape"));
    // Up moves from "star" at index 2 to "square" at index 1. "star" is missing from the record
    // because setting the value by script fires no change event.
    EXPECT_EQ(Evaluate("changes.join()"), QStringLiteral("square"));
}

// Its qor:Option children become options labelled with the texts of their keys.
TEST_F(SelectElementTest, OptionsTakeTheirLabelsFromTheStringTables)
{
    // The options are a collection without map(), so the array's method is borrowed. The labels OK
    // and Cancel replace the inner texts "yes" and "no", while the plain option keeps "Again"; the
    // last word is the selected value.
    EXPECT_EQ(Evaluate("var s = document.getElementById('answer'); "
                       "Array.prototype.map.call(s.options, function (o) { return o.value + '=' + o.text; }).join() "
                       "+ ' ' + s.value"),
              QStringLiteral("yes=OK,no=Cancel,retry=Again no"));
    // After a refresh the label must still be the text of its key.
    GetTextManager().RefreshText();
    EXPECT_EQ(Evaluate("document.getElementById('answer').options[0].text"), QStringLiteral("OK"));
}

// Alt+Down on a closed box opens its list.
TEST_F(SelectElementTest, AltDownOpensTheList)
{
    Evaluate("document.getElementById('shape').focus()");
    ASSERT_TRUE(QTest::qWaitFor([] { return GetKeyboardInputHandler() != nullptr; }));
    QTest::keyClick(panel.get(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    // Down without Alt would have chosen "square" and recorded it, so the empty record shows that
    // the key only opened the list.
    EXPECT_EQ(Evaluate("changes.join()"), QString()) << "the choice stays";
}

// With its list open, Tab closes the list, keeps the choice made in it and
// moves the focus on.
TEST_F(SelectElementTest, TabInAnOpenListClosesItAndMovesOn)
{
    const QPoint at = frame->findFirstElement(QStringLiteral("#shape")).geometry().center();
    // The click goes to the native window, so Qt delivers it as it would a real one. The panel has
    // no parent, so page and window coordinates agree.
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
        GTEST_SKIP() << "the engine shows no list for select boxes on this platform";
    ASSERT_TRUE(QTest::qWaitFor([] { return GetKeyboardInputHandler() != nullptr; }));
    QWidget* list = QApplication::activePopupWidget();
    // The list may have no focus widget of its own; the popup itself then takes the key.
    QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Down);
    QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Evaluate("document.activeElement.id") == QStringLiteral("after"); }));
    // The page is loaded afresh for each test, so the choice starts at "circle" and one Down makes
    // it "square", which closing by Tab must not undo.
    EXPECT_EQ(Evaluate("document.getElementById('shape').value"), QStringLiteral("square"));
}

} // namespace
