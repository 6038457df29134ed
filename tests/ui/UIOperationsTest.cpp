// qor.ui from page scripts: the batch of show and hide requests on the command's options page, dialogs
// and menus, screen rectangles, pickers and text formatting.

#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "commands/CommandUIContainer.h"
#include "commands/CommandUILink.h"
#include "commands/GeometryFactory.h"
#include "commands/GeometryFactoryInput.h"
#include "script/Script.h"
#include "script/Variant.h"
#include "ui/Dialog.h"
#include "ui/ElementHost.h"
#include "ui/Flyout.h"
#include "ui/PickerLinks.h"
#include "ui/WebKitControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Counts the calls that would compact the palettes. It is a global because the link is a plain
// function pointer, and a lambda that captures can't be turned into one.
int s_Compactions = 0;

// The box, row, cell and tag each need another display value when shown again. The inputs with a
// class serve the binding tests as fields with a control, and the plain check box as one that
// binds nothing.
const char* const c_OptionsPage = R"HTML(<!DOCTYPE html><html><body>
<div id="box">box</div>
<table><tr id="row"><td id="cell">cell</td></tr></table>
<span id="tag">tag</span>
<qor:CheckButton id="check">check</qor:CheckButton>
<input id="width" class="NumericInput" value="2.5">
<input id="name" class="TextInput" value="abc">
<label><input type="checkbox" id="plain"> plain</label>
</body></html>)HTML";

// Works with two pages: the panel shows the side page, which holds the menu's anchor and the
// command area, and the area in turn loads the options page. Run evaluates in the side page,
// Command in the script engine, and Display looks at the options page, so a test can ask in one
// place and see the effect in another.
class UIOperationsTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        // The link is shared by the whole process, so the old function is kept here and put back
        // in TearDown.
        m_SavedPalette = GetCommandUILink().callPaletteScriptFunction;
        GetCommandUILink().callPaletteScriptFunction = [](const std::wstring& name)
        {
            if (name == L"CompactPaletteHeaders")
                ++s_Compactions;
        };
        s_Compactions = 0;
        WriteAppDataPage("uiops_options.htm", c_OptionsPage);
        WriteAppDataPage("uiops_side.htm", "<html><body style='margin:0'><div id='anchor' style='width:40px;height:20px'>"
                                           "menu</div><qor:CommandUIContainer id='area' "
                                           "style='display:block;width:300px;height:200px'></qor:CommandUIContainer>"
                                           "</body></html>");
        WriteAppDataPage("uiops_menu.htm", "<html><body class='Menu'>menu</body></html>");
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(320, 260)));
        panel->setGeometry(100, 100, 320, 260);
        LoadAndWait(*panel, L"qor://appdata/uiops_side.htm");
        frame = panel->page()->mainFrame();
        panel->show();
        // The container comes from the side page's own element, so this fails if that page loaded
        // without making it.
        ASSERT_TRUE(Area());
        Area()->LoadUI(L"qor://appdata/uiops_options.htm");
        // LoadUI returns before the page is there. The wait comes first, then FinishLoading, and
        // the tests use the area's frame after that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Area()->IsFinishedLoading(); }));
        Area()->FinishLoading();
        ASSERT_TRUE(Area()->GetTopFrame());
        // Zeroed a second time, so that calls made while the options page loaded don't count in a
        // test.
        s_Compactions = 0;
    }
    void TearDown() override
    {
        if (FlyoutManager* flyouts = GetFlyoutManager())
            while (Flyout* top = flyouts->GetTopFlyout())
            {
                // A flyout without a frame widget can't be closed from here; without this way out
                // the loop would meet the same flyout forever.
                if (!top->GetFrameWidget())
                    break;
                top->GetFrameWidget()->close();
                // Lets pending events run, so the closed flyout can leave the manager before the
                // loop asks for the top one again.
                QTest::qWait(0);
            }
        GetCommandUILink().callPaletteScriptFunction = m_SavedPalette;
        // The panel was made after the base class's set-up, so it goes before the base class's
        // teardown. The frame pointer belongs to its page and is of no use from here on.
        panel.reset();
        PopupTest::TearDown();
    }
    // Null when no container is registered or when it is of another class; the set-up checks this
    // once for the tests.
    CommandUIContainer* Area() { return dynamic_cast<CommandUIContainer*>(GetCommandUIContainer()); }
    QString Run(const QString& script) { return frame->evaluateJavaScript(script).toString(); }
    // Runs script as command scripts run, in the script engine with the document's qor; its completion value.
    // The input, when given, is the script's global "input".
    static std::wstring Command(const std::wstring& script, QorScriptable* input = nullptr)
    {
        QorVariant result;
        // The list is built in either case but handed over just when there is an input, so a
        // script run without one has no such global.
        const ScriptGlobals globals = {{L"input", QorVariant(input)}};
        // An error that leaves the script fails the test here, so scripts that expect an error
        // catch it and give its message as their value.
        EXPECT_TRUE(ExecScript(script.c_str(), L"test.js", nullptr, input ? &globals : nullptr, &result));
        return result.ToString();
    }
    QString Display(const char* id)
    {
        // This reads the element's inline style. An empty answer means that no display is set on
        // the element and its style sheet decides.
        return Area()->GetTopFrame()->evaluateJavaScript(
            QStringLiteral("document.getElementById('%1').style.display").arg(QLatin1String(id))).toString();
    }

    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    QWebFrame* frame = nullptr;

private:
    void (*m_SavedPalette)(const std::wstring&) = nullptr;
};

// Requests apply in order; the palettes are compacted once when anything was shown, never for hides alone.
TEST_F(UIOperationsTest, BatchedShowAndHide)
{
    // Four requests, two of them to show something: the hide and show of the box end with it
    // shown, and the palettes are compacted once for the batch, not once for each show.
    Run(QStringLiteral("qor.ui.beginUIUpdate(); qor.ui.hideUI('box'); qor.ui.showUI('box'); qor.ui.showUI('tag'); "
                       "qor.ui.endUIUpdate()"));
    EXPECT_EQ(Display("box"), QStringLiteral("block"));
    EXPECT_EQ(s_Compactions, 1);

    // The unknown id is passed over without stopping the batch. The count stays at the 1 of the
    // batch before, since nothing was shown.
    Run(QStringLiteral("qor.ui.beginUIUpdate(); qor.ui.hideUI('box'); qor.ui.hideUI('missing'); qor.ui.endUIUpdate()"));
    EXPECT_EQ(Display("box"), QStringLiteral("none"));
    EXPECT_EQ(s_Compactions, 1);

    // The display fits the element's kind; a check button goes back to its style sheet's.
    Run(QStringLiteral("['row', 'tag', 'cell', 'check'].forEach(function (id) { qor.ui.hideUI(id); }); "
                       "qor.ui.endUIUpdate(); "
                       "['box', 'row', 'tag', 'cell', 'check'].forEach(function (id) { qor.ui.showUI(id); }); "
                       "qor.ui.endUIUpdate()"));
    // These requests were made without beginUIUpdate; they gather all the same and take effect at
    // endUIUpdate.
    EXPECT_EQ(Display("box"), QStringLiteral("block"));
    EXPECT_EQ(Display("row"), QStringLiteral("table-row"));
    EXPECT_EQ(Display("tag"), QStringLiteral("inline"));
    EXPECT_EQ(Display("cell"), QStringLiteral("table-cell"));
    // Empty here means that the inline display was removed, not that the button is still hidden,
    // which would read "none".
    EXPECT_EQ(Display("check"), QString());

    // A second begin drops what came before it.
    Run(QStringLiteral("qor.ui.beginUIUpdate(); qor.ui.hideUI('box'); qor.ui.beginUIUpdate(); qor.ui.endUIUpdate()"));
    // The box was shown by the batch before, and the dropped hide must not have touched it.
    EXPECT_EQ(Display("box"), QStringLiteral("block"));
}

// A bound function hears changes of its property, in any letter case, and unnamed changes; not others.
TEST_F(UIOperationsTest, BoundFunctionsHearTheirProperty)
{
    // Of the three assignments one counts: the first changes the font size, the second changes
    // another property, and the third sets 11 where 11 already is, so the function runs once.
    Run(QStringLiteral("var calls = 0; qor.ui.bindPropertyChangeFunc(qor.ui, 'FONTSIZE', function () { ++calls; }); "
                       "qor.ui.fontSize = 11; qor.ui.numDecimalPlaces = 5; qor.ui.fontSize = 11;"));
    EXPECT_EQ(Run(QStringLiteral("String(calls)")), QStringLiteral("1"));
    // Leaves 12 and 2 in the object for what runs next, in place of this test's 11 and 5.
    Run(QStringLiteral("qor.ui.fontSize = 12; qor.ui.numDecimalPlaces = 2"));
    EXPECT_EQ(Run(QStringLiteral("try { qor.ui.bindPropertyChangeFunc(qor.ui, '', function () {}); 'bound' } "
                                 "catch (e) { String(e.message || e) }")),
              QStringLiteral("Invalid function argument"));
}

TEST_F(UIOperationsTest, FormatStringFillsItsPlaceholders)
{
    // Without any values the text comes back as it is, placeholders included.
    EXPECT_EQ(Run(QStringLiteral("qor.ui.formatString('%1% of %2%')")), QStringLiteral("%1% of %2%"));
    EXPECT_EQ(Run(QStringLiteral("qor.ui.formatString('%1% left', 3)")), QStringLiteral("3 left"));
    // With some values but too few for the placeholders there is no half-filled text: the result
    // turns into an empty string.
    EXPECT_EQ(Run(QStringLiteral("qor.ui.formatString('%1% of %2%', 1)")), QString());
    EXPECT_EQ(Run(QStringLiteral("try { qor.ui.formatString(''); 'no error' } catch (e) { String(e.message || e) }")),
              QStringLiteral("Invalid function argument"));
    // Quotes are replaced as well as angle brackets and ampersands, so the result also fits inside
    // a quoted attribute.
    EXPECT_EQ(Run(QStringLiteral("qor.ui.htmlEntities('<a href=\"x\">&</a>')")),
              QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"));
}

// A dialog of a page that shows already is brought to the front, not made twice; once closed, a new one is made.
TEST_F(UIOperationsTest, CreateDialogTwiceGivesTheOpenDialog)
{
    const std::wstring url = L"qor://appdata/uiops_menu.htm";
    DialogManager* dialogs = GetDialogManager();
    // Asks the manager afresh with a new list at each call, so it can be polled while a dialog
    // closes.
    const auto count = [&]
    {
        std::list<Dialog*> open;
        dialogs->GetPopupWindows(open);
        return open.size();
    };
    Run(QStringLiteral("qor.ui.createDialog('qor://appdata/uiops_menu.htm')"));
    // The dialog's page loads after the call returns, so the first dialog has to be on screen
    // before the second request can find it showing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(dialogs->FindPopupWindow(url)); }));
    Dialog* first = dialogs->FindPopupWindow(url);
    EXPECT_EQ(Run(QStringLiteral("typeof qor.ui.createDialog('qor://appdata/uiops_menu.htm')")), QStringLiteral("object"));
    EXPECT_EQ(count(), 1u);
    // The dialog in front is the first one, so the second call raised it and made no other.
    EXPECT_EQ(dialogs->GetLast(), first);
    first->GetFrameWidget()->close();
    // Closing takes effect through events; asking for a new dialog before the old one has left the
    // list could give the old one back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == 0; }));
    Run(QStringLiteral("qor.ui.createDialog('qor://appdata/uiops_menu.htm')"));
    // The new dialog is listed as soon as the call returns, before its page shows.
    EXPECT_EQ(count(), 1u) << "a new dialog once the first was closed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(dialogs->FindPopupWindow(url)); }));
    // The fixture's own TearDown closes flyouts, so the test closes its dialog itself.
    dialogs->FindPopupWindow(url)->GetFrameWidget()->close();
}

// The menu's side and alternate choose its shape; other sides let the flyout choose.
TEST_F(UIOperationsTest, ShowMenuPlacesItsFlyout)
{
    // The expected shapes show what the numbers mean: side 0 is below, 1 right, 2 above and 3
    // left, and the alternate picks the other edge to line up with. For example, side 0 gives
    // FlyoutBelowLeft with alternate 0 and FlyoutBelowRight with 1, while side 7 is outside the
    // range and falls back to FlyoutAutomatic.
    struct Case
    {
        int side;
        int alternate;
        FlyoutShape shape;
    } const cases[] = {{0, 0, FlyoutBelowLeft}, {0, 1, FlyoutBelowRight}, {1, 0, FlyoutRightTop},
                       {2, 1, FlyoutAboveRight}, {3, 1, FlyoutLeftBottom}, {7, 0, FlyoutAutomatic}};
    FlyoutManager* flyouts = GetFlyoutManager();
    for (const Case& c : cases)
    {
        // Puts both numbers into a failure's message: side 2 with alternate 1 reads 21.
        SCOPED_TRACE(c.side * 10 + c.alternate);
        Run(QStringLiteral("qor.ui.showMenu('qor://appdata/uiops_menu.htm', document.getElementById('anchor'), %1, %2)")
                .arg(c.side)
                .arg(c.alternate));
        Flyout* flyout = flyouts->GetTopFlyout();
        ASSERT_NE(flyout, nullptr);
        // Compares the shape that was asked for, so the place the flyout finally got on the screen
        // doesn't matter.
        EXPECT_EQ(flyout->GetRequestedShape(), c.shape);
        flyout->GetFrameWidget()->close();
        // Without this turn of the event loop the next case could still find the flyout just
        // closed on top.
        QTest::qWait(0);
    }
    // An object that is no element gives the menu nothing to stand beside, and the call returns
    // undefined without an error.
    EXPECT_EQ(Run(QStringLiteral("String(qor.ui.showMenu('qor://appdata/uiops_menu.htm', {}))")),
              QStringLiteral("undefined"));
}

TEST_F(UIOperationsTest, ScreenRectangles)
{
    // Something that is no element gets an empty rectangle, in which right is left + width - 1 = 0
    // + 0 - 1 = -1, and bottom likewise.
    EXPECT_EQ(Run(QStringLiteral("var r = qor.ui.getScreenRect({}); [r.left, r.top, r.right, r.bottom, r.width, r.height].join()")),
              QStringLiteral("0,0,-1,-1,0,0"));
    const QRect anchor = frame->findFirstElement(QStringLiteral("#anchor")).geometry();
    // The page isn't scrolled, so the element's place in the page is its place in the panel, and
    // the panel can map it to the screen.
    const QPoint at = panel->mapToGlobal(anchor.topLeft());
    EXPECT_EQ(Run(QStringLiteral("var r = qor.ui.getScreenRect(document.getElementById('anchor')); "
                                 "[r.left, r.top, r.width, r.height].join()")),
              QStringLiteral("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(anchor.width()).arg(anchor.height()));
}

// Pickers come from the picking module; without it scripts are told the operation failed.
TEST_F(UIOperationsTest, PickersComeFromThePickingModule)
{
    // The links are shared by the process, so the whole set is copied and put back at the end. The
    // checks between are of the kind that lets the test go on, so the last line is reached even
    // when one fails.
    const PickerLinks saved = GetPickerLinks();
    GetPickerLinks().createPointPicker = nullptr;
    EXPECT_EQ(Run(QStringLiteral("try { qor.ui.createPointPicker(); 'made' } catch (e) { String(e.message || e) }")),
              QStringLiteral("Operation failed"));
    // A bare waitable object will do as a picker, since the script merely looks for its
    // waitForEvent method.
    GetPickerLinks().createPointPicker = []() -> QorScriptable* { return new WaitableObject; };
    EXPECT_EQ(Run(QStringLiteral("typeof qor.ui.createPointPicker().waitForEvent")), QStringLiteral("function"));
    // Having no active picker and no last point is no failure: scripts get undefined, not an
    // error.
    EXPECT_EQ(Run(QStringLiteral("String(qor.ui.getActivePointPicker())")), QStringLiteral("undefined"));
    EXPECT_EQ(Run(QStringLiteral("String(qor.ui.getLastPickedPoint())")), QStringLiteral("undefined"));
    GetPickerLinks() = saved;
}

// A control of the options page bound to a factory input gives it its value at once and whenever it
// announces that property (in any letter case) or an unnamed change; other notices, misspelt properties,
// unknown ids and plain form elements leave the input alone.  The binders go with the page.
TEST_F(UIOperationsTest, BoundControlsDriveTheirFactoryInputs)
{
    // Inputs 2 and 3 of the box factory serve as width and height here. The script's value is read
    // right after binding, so the field's 2.5 must have been copied by the call itself.
    EXPECT_EQ(Command(L"var box = qor.command.createFactory('box'); var width = box.getInput(2); "
                      L"qor.ui.bindUIToInput('width', 'value', width); width.getValue()"),
              L"2.5");
    // The factory made by the script is the last in the list. Both pointers are borrowed from it
    // and hold until the factories are flushed at the end of the test.
    GeometryFactoryInputBase* width = GetActiveFactories().back()->GetInput(2);
    GeometryFactoryInputBase* height = GetActiveFactories().back()->GetInput(3);
    const auto page = [&](const char* script) { Area()->GetTopFrame()->evaluateJavaScript(QString::fromLatin1(script)); };
    page("document.getElementById('width').value = 4");
    EXPECT_EQ(width->GetValue().ToDouble(), 4);

    WebKitControl* control = ElementHost::ControlOf(Area()->FindElement(L"width"));
    ASSERT_NE(control, nullptr);
    const struct
    {
        const wchar_t* notice;
        bool copies;
    } notices[] = {{L"disabled", false}, {L"Value", true}, {L"", true}};
    for (const auto& c : notices)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.notice).toStdString());
        // The field still holds 4 while the input is set to 99, so the number left after the
        // notice tells whether a copy was made: "disabled" leaves 99, "Value" brings back 4.
        width->SetValue(QorVariant(99.0));
        control->GetPropertyChangeEventSource().NotifyChanged(c.notice);
        EXPECT_EQ(width->GetValue().ToDouble(), c.copies ? 4 : 99);
    }

    // What binds nothing: a property the control lacks, an id the page lacks, a plain check box.
    height->SetValue(QorVariant(7.0));
    // The height input is the script's "input" here. Each call must return undefined without an
    // error, so the comparison gives "true".
    for (const auto& [id, property] : {std::pair{L"width", L"nosuch"}, {L"missing", L"value"}, {L"plain", L"checked"}})
        EXPECT_EQ(Command(L"qor.ui.bindUIToInput('" + std::wstring(id) + L"', '" + property + L"', input) === undefined",
                          height),
                  L"true");
    // Changes two of the controls named in the failed bindings. If one of them had bound after
    // all, height would no longer be 7. The width's own binding still works and takes the 5 that
    // is checked at the end.
    page("document.getElementById('width').value = 5; document.getElementById('plain').click()");
    EXPECT_EQ(height->GetValue().ToDouble(), 7);

    // A text field's value comes from the field its control holds.
    CRefPtr<GeometryFactoryInputBase> text(CreateInput(FactoryInput_String));
    // This input belongs to no factory; the test's own reference keeps it alive.
    Command(L"qor.ui.bindUIToInput('name', 'value', input)", text.Get());
    EXPECT_EQ(text->GetValue().ToString(), L"abc");

    // Closing the page lets go of the input the binder held; the factory keeps the last value.
    width->AddRef();
    // Release returns the references that remain, so taking one and giving it back reads the count
    // without changing it.
    const int32_t bound = width->Release();
    Area()->ClearUI();
    // The binder goes some time after ClearUI, so the count is polled until it falls below the one
    // taken before. Reading through the pointer is sound because the factory still holds the
    // input.
    EXPECT_TRUE(QTest::qWaitFor([&] { width->AddRef(); return width->Release() < bound; }));
    EXPECT_EQ(width->GetValue().ToDouble(), 5);
    // Comes last, as width and height point into the factory that this lets go.
    FlushActiveFactories();
}

// Each call is run with a valid input as its global, so the argument under test is the one thing
// wrong with it. The messages count arguments from 1, and an object of the wrong type in third
// place is reported as missing, like one left out.
TEST_F(UIOperationsTest, BindingRefusesMissingAndEmptyArguments)
{
    const struct
    {
        const wchar_t* call;
        const wchar_t* error;
    } cases[] = {
        {L"qor.ui.bindUIToInput()", L"Required function argument 1 (string) missing."},
        {L"qor.ui.bindUIToInput('width')", L"Required function argument 2 (string) missing."},
        {L"qor.ui.bindUIToInput('width', 'value', {})", L"Required function argument 3 (geometry factory input) missing."},
        {L"qor.ui.bindUIToInput('', 'value', input)", L"Invalid function argument 1"},
        {L"qor.ui.bindUIToInput('width', '', input)", L"Invalid function argument 2"},
        {L"qor.ui.bindPropertyChangeFunc(qor.ui, '', function () {})", L"Invalid function argument"},
    };
    CRefPtr<GeometryFactoryInputBase> input(CreateInput(FactoryInput_Double));
    for (const auto& c : cases)
        EXPECT_EQ(Command(L"try { " + std::wstring(c.call) + L"; 'bound' } catch (e) { String(e.message || e) }",
                          input.Get()),
                  c.error)
            << QString::fromWCharArray(c.call).toStdString();
}

// The command area's container element, and the failure without one.
TEST_F(UIOperationsTest, CommandDialogIsTheCommandArea)
{
    // The script engine gets the very element of the side page, known by its id.
    EXPECT_EQ(Command(L"qor.ui.commandDialog.id"), L"area");
    // From here Area() gives null, so nothing after this line may use it.
    SetCommandUIContainer(nullptr);
    EXPECT_EQ(Command(L"try { qor.ui.commandDialog; 'found' } catch (e) { String(e.message || e) }"),
              L"Operation failed");
}

} // namespace
