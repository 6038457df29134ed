/*
 * Exercises dialogs and message boxes as real windows: options, remembered sizes, fitting to the
 * page, modal answers, nesting, lookup and keys. Where a call blocks, such as DoModal,
 * QorMessageBox or WaitForEvent, a WhenReady object is armed first with a condition and an action,
 * and the action then answers or closes the dialog from inside that call. What a test wants from
 * the page or window is therefore read in the action, before the dialog ends. The fixture's tests
 * share the global dialog manager, which is emptied after each of them, while option parsing,
 * saved sizes and URL expansion are tested without the fixture.
 */
#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "commands/WaitableObjectManager.h"
#include "runtime/Settings.h"
#include "ui/Dialog.h"
#include "ui/MessageBox.h"
#include "ui/PopupWindowObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace
{

// The paragraph's 200 by 60 pixels are the lower bounds that ContentSizedDialogFitsItsPage checks
// the window against, so the two must change together.
const char* const c_PlainDialogPage = R"HTML(<!DOCTYPE html><html><head><title></title></head>
<body class="DialogBody"><p style="width: 200px; height: 60px">A plain dialog.</p></body></html>)HTML";

class DialogTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        WriteAppDataPage("plain_dialog.htm", c_PlainDialogPage);
    }
    void TearDown() override
    {
        // LastDialog and GetModalDialog look at state shared by all tests, so a dialog left open
        // here would be picked up by the next test.
        GetDialogManager()->CloseAll();
        // One turn of the event loop lets pending close and delete events run before the leftovers
        // are counted.
        QTest::qWait(0);
        std::list<Dialog*> left;
        GetDialogs(left);
        EXPECT_TRUE(left.empty()) << "no dialog is left behind";
        PopupTest::TearDown();
    }

    // The message box opened with the params; the action runs once it shows.
    static bool RunMessageBox(const MessageBoxParams& params, std::function<void(Dialog*)> action, QorVariant& value)
    {
        // Armed before the call, because QorMessageBox returns only once the box has been answered
        // or closed. The object must also live as long as that call, and the dialog is looked up
        // again when the action starts, since no box exists yet at this point.
        WhenReady act([] { return IsShown(LastDialog()); }, [action] { action(LastDialog()); });
        return QorMessageBox(params, &value);
    }
    // Gives null when no dialog is open. With nested boxes it gives the newest one, which is what
    // lets RunMessageBox be called from within its own action.
    static Dialog* LastDialog() { return GetDialogManager()->GetLast(); }

    ScriptErrorsFail errors;
};

TEST(DialogOptionsTest, OptionsGiveTheModeAndDefaultSize)
{
    // Default sizes are capped at 7/8 of this desktop: 1920 * 7 / 8 = 1680 for the width of 30000,
    // and 1080 * 7 / 8 = 945 for the height of 5000.
    const QSize desktop(1920, 1080);
    // Rows worth knowing: both spellings of resizable count, in any letter case; fixing both
    // directions leaves nothing to resize, so all three flags come back false; a fixed direction
    // without resizable is ignored. An em is 16 pixels, so 26em gives 416. A missing or unreadable
    // number, and also 12px, leaves the default of 650, while "=" and blanks around a number are
    // accepted.
    struct Case
    {
        const wchar_t* options;
        bool resizable, fixedWidth, fixedHeight;
        size_t width, height;
    } const cases[] = {
        {L"", false, false, false, 650, 500},
        {L"resizeable,fixedWidth,fixedHeight", false, false, false, 650, 500},
        {L"Resizable,FIXEDWIDTH", true, true, false, 650, 500},
        {L"fixedHeight", false, false, false, 650, 500},
        {L"resizeable,defaultWidth:30000", true, false, false, 1680, 500},
        {L"resizeable,defaultWidth:26em", true, false, false, 416, 500},
        {L"resizeable,defaultWidth", true, false, false, 650, 500},
        {L"resizeable,defaultWidth:wide", true, false, false, 650, 500},
        {L"resizeable,defaultWidth:12px,defaultHeight= 300 ", true, false, false, 650, 300},
        {L",,resizeable,,unknown,defaultHeight:5000", true, false, false, 650, 945},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.options).toStdString());
        const DialogOptions o = ParseDialogOptions(c.options, desktop);
        EXPECT_EQ(o.resizable, c.resizable);
        EXPECT_EQ(o.fixedWidth, c.fixedWidth);
        EXPECT_EQ(o.fixedHeight, c.fixedHeight);
        EXPECT_EQ(o.defaultWidth, c.width);
        EXPECT_EQ(o.defaultHeight, c.height);
    }
    DialogOptions noClose;
    noClose.noCloseButton = true;
    // The whole flag word is compared, so an extra bit fails as well as a missing one. Making the
    // same options resizable adds exactly 0x8000.
    EXPECT_EQ(int(GetDialogWindowFlags(noClose)), 0x02001001);
    noClose.resizable = true;
    EXPECT_EQ(int(GetDialogWindowFlags(noClose)), 0x02009001);
    EXPECT_EQ(int(GetDialogWindowFlags(DialogOptions())), 0x0A001003);
}

// A size kept before the section was read does not make the save drop the
// entries not yet read; unreadable entries and sizes out of range are dropped,
// the others come back in the next run.
TEST(DialogSizesTest, RememberedSizesSurviveARestart)
{
    // The process id keeps test programs running at the same time from sharing the file; the
    // removal below clears what an earlier process with the same id may have left.
    const QString ini = QDir::temp().filePath(QStringLiteral("qor_dialog_sizes_%1.ini").arg(QCoreApplication::applicationPid()));
    QFile::remove(ini);
    Settings.SetIniFile(ini.toStdWString());
    // Bad is not a number, One has a single number and Huge is too wide, so these three go. Small
    // stays although it is below the smallest window, because that minimum is applied when a
    // dialog opens, not when sizes are read. Spaced is read as 1 and 2 despite the doubled comma.
    Settings.SetSection(L"Dialog Sizes", {L"Good=300,200", L"Bad=abc,20", L"One=300", L"Huge=6000,100",
                                          L"Small=50,20", L"Spaced=1,,2"});
    {
        // The manager is destroyed before the section is read back, so the check sees everything
        // it saves, whether at once or on its way out.
        DialogManager first;
        first.SetDialogSize(L"New", 400, 300);
        // A width of zero is out of range, so Zero must not appear among the saved lines.
        first.SetDialogSize(L"Zero", 0, 300);
    }
    std::vector<std::pair<std::wstring, std::wstring>> lines;
    Settings.GetSection(L"Dialog Sizes", lines);
    // The entries come back in name order, which puts New between Good and Small, and Spaced is
    // rewritten in its plain form "1,2".
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"Good", L"300,200"}, {L"New", L"400,300"}, {L"Small", L"50,20"}, {L"Spaced", L"1,2"}};
    EXPECT_EQ(lines, expected);

    // A fresh manager stands for the next run: it knows nothing but what the ini file holds.
    DialogManager second;
    size_t width = 0;
    size_t height = 0;
    ASSERT_TRUE(second.GetDialogSize(L"Good", width, height));
    EXPECT_EQ(width, 300u);
    EXPECT_EQ(height, 200u);
    EXPECT_FALSE(second.GetDialogSize(L"Huge", width, height));
    EXPECT_FALSE(second.GetDialogSize(L"", width, height));
    // Settings is global and outlives this test, so the path set above is replaced before the file
    // is deleted.
    Settings.SetIniFile(L"");
    QFile::remove(ini);
}

// A manager that goes with its dialogs open takes their windows with it.
TEST_F(DialogTest, ManagerThatGoesClosesItsDialogs)
{
    // A QPointer turns null when its widget is destroyed, which tells a deleted window from one
    // that is merely hidden.
    QPointer<QWidget> frame;
    {
        DialogManager manager;
        // Declared after the manager, so this reference is released first and the manager is
        // destroyed while its dialog is still open.
        CRefPtr<Dialog> dialog;
        manager.CreateDialogWindow(nullptr, L"qor://appdata/plain_dialog.htm", L"", dialog);
        // The frame may not exist right after creation, hence the null test before visibility is
        // asked for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->GetFrameWidget() && dialog->GetFrameWidget()->isVisible(); }, 10000));
        frame = dialog->GetFrameWidget();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); })) << "no window is left behind";
}

// A resizable dialog takes its remembered size, raised to at least 100 by 40,
// and remembers the size it had when it closed.
TEST_F(DialogTest, ResizableDialogOpensAtItsRememberedSize)
{
    DialogManager& manager = *GetDialogManager();
    // Sizes are kept under the page's address without its query, so the dialog opened below with
    // "?title=Sizes" finds this entry. Its 50 by 20 becomes 100 by 40.
    manager.SetDialogSize(L"qor://appdata/plain_dialog.htm", 50, 20);
    CRefPtr<Dialog> dialog;
    manager.CreateDialogWindow(nullptr, L"qor://appdata/plain_dialog.htm?title=Sizes", L"resizeable", dialog);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetName(), L"qor://appdata/plain_dialog.htm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(dialog.Get()); }, 10000));
    EXPECT_EQ(dialog->GetFrameWidget()->size(), QSize(100, 40));
    EXPECT_EQ(dialog->GetFrameWidget()->windowTitle(), QStringLiteral("Sizes"));
    dialog->GetFrameWidget()->resize(320, 180);
    dialog->GetFrameWidget()->close();
    size_t width = 0;
    size_t height = 0;
    // Asked for without a wait in between: the size has to be recorded during close() itself,
    // before the event loop runs again.
    ASSERT_TRUE(manager.GetDialogSize(L"qor://appdata/plain_dialog.htm", width, height));
    EXPECT_EQ(QSize(int(width), int(height)), QSize(320, 180));
    // The dialog object is still held by the reference here; it is its frame that goes, and the
    // pointer to it must become null rather than dangle.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->GetFrameWidget() == nullptr; })) << "closed, the frame goes";
}

// A content-sized dialog is as large as its page and centred.
TEST_F(DialogTest, ContentSizedDialogFitsItsPage)
{
    CRefPtr<Dialog> dialog;
    GetDialogManager()->CreateDialogWindow(nullptr, L"qor://appdata/plain_dialog.htm", L"", dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(dialog.Get()); }, 10000));
    const QSize size = dialog->GetFrameWidget()->size();
    EXPECT_GE(size.width(), 200);
    EXPECT_GE(size.height(), 60);
    // The upper bounds leave room for margins but rule out the 650 by 500 that a dialog without
    // size options would otherwise default to.
    EXPECT_LT(size.width(), 400);
    EXPECT_LT(size.height(), 200);
    EXPECT_EQ(dialog->GetFrameWidget()->minimumSize(), dialog->GetFrameWidget()->maximumSize()) << "fixed";

    // Scripts reach the window object, the page's window and its document through the dialog.
    EXPECT_EQ(dialog->get_window().ToObject(), dialog->GetWindowObject()->GetScriptable());
    QorVariant window = dialog->get_htmlWindow();
    ASSERT_TRUE(window.IsObject());
    QorVariant document = dialog->get_htmlDocument();
    ASSERT_TRUE(document.IsObject());
    QorVariant text;
    // Reading the URL shows that the object is the document of this very page and not just some
    // script object.
    ASSERT_TRUE(document.ToObject()->GetProperty(L"URL", text));
    EXPECT_EQ(text.ToString(), L"qor://appdata/plain_dialog.htm");
}

// A page taller than 7/8 of the screen gets that height and a vertical
// scrollbar, and the window grows by the scrollbar's width.
TEST_F(DialogTest, TallPageScrollsWithinTheScreen)
{
    WriteAppDataPage("tall_dialog.htm", "<!DOCTYPE html><html><body><p style='width: 200px; height: 3000px'>Tall</p>"
                                        "</body></html>");
    CRefPtr<Dialog> dialog;
    GetDialogManager()->CreateDialogWindow(nullptr, L"qor://appdata/tall_dialog.htm", L"", dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(dialog.Get()); }, 10000));
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    const QSize size = dialog->GetFrameWidget()->size();
    // The same integer arithmetic as in the options: an available height of 1080 would give 945.
    EXPECT_EQ(size.height(), available.height() * 7 / 8);
    UIPanel* panel = dialog->GetUIPanel();
    EXPECT_TRUE(panel->HasVerticalScrollbar());
    // Without the extra width the scrollbar would take its space from the 200 pixel paragraph.
    // Margins may add more, so this is a lower bound.
    EXPECT_GE(size.width(), 200 + panel->GetVerticalScrollbarWidth());
}

// The value the page ends with decides: -1 as an integer or a double, and the
// close box, cancel; any other number and any text answer.
TEST_F(DialogTest, DoModalTruthTable)
{
    // The type matters as well as the value: -1 and -1.0 cancel, but the text "-1" is an answer,
    // and so is the number 0.
    struct Case
    {
        QorVariant value;
        bool answered;
    } const cases[] = {{QorVariant(int32_t(-1)), false}, {QorVariant(-1.0), false}, {QorVariant(int32_t(0)), true},
                       {QorVariant(int32_t(2)), true},   {QorVariant(L"-1"), true},  {QorVariant(2.5), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromStdWString(c.value.ToString()).toStdString());
        CRefPtr<Dialog> dialog;
        GetDialogManager()->CreateDialogWindow(nullptr, L"qor://appdata/plain_dialog.htm", L"", dialog);
        // Both lambdas capture by reference, which holds because DoModal returns within the same
        // pass of the loop that owns the dialog and the row.
        WhenReady end([&] { return IsShown(dialog.Get()); },
                      [&] { dialog->GetWindowObject()->EndDialog(c.value); });
        QorVariant value;
        EXPECT_EQ(dialog->DoModal(value), c.answered);
        // The value is handed out even when DoModal reports a cancel, so it is checked for each
        // row.
        EXPECT_EQ(value.ToString(), c.value.ToString());
    }
    CRefPtr<Dialog> closed;
    GetDialogManager()->CreateDialogWindow(nullptr, L"qor://appdata/plain_dialog.htm", L"", closed);
    // Closing the window sets no value, and the caller then receives -1 as if the page had
    // cancelled.
    WhenReady close([&] { return IsShown(closed.Get()); }, [&] { closed->GetFrameWidget()->close(); });
    QorVariant value;
    EXPECT_FALSE(closed->DoModal(value));
    EXPECT_EQ(value.ToInt32(), -1);
    EXPECT_FALSE(closed->DoModal()) << "a dialog that ended answers again at once";
}

// Each button the flags ask for shows and answers with its value; Cancel
// counts as no answer.
TEST_F(DialogTest, MessageBoxAnswersWithTheButtonPressed)
{
    // Read from the rows, bit 1 asks for OK, 2 for Retry, 4 for Cancel and 8 for the warning icon,
    // so 9 is OK with the icon. With no bits set the box still offers OK, as it could not be
    // answered otherwise.
    struct Case
    {
        int flags;
        const char* press;
        bool answered;
        int value;
        std::vector<std::wstring> defined;
    } const cases[] = {
        {0, "DialogOK", true, 1, {L"use_ok"}},
        {9, "DialogOK", true, 1, {L"use_ok", L"use_warningicon"}},
        {2 | 4, "DialogRetry", true, 2, {L"use_retry", L"use_cancel"}},
        {1 | 4, "DialogCancel", false, 0, {L"use_ok", L"use_cancel"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        MessageBoxParams params;
        params.title = L"Question";
        params.msg = L"Go on?";
        params.flags = c.flags;
        std::vector<std::wstring> defined;
        QString message;
        QorVariant value;
        const bool answered = RunMessageBox(
            params,
            [&](Dialog* box)
            {
                // The page learns of its buttons through script globals. They are collected in the
                // order of this list, so the defined column must name them in the same order.
                for (const wchar_t* name : {L"use_ok", L"use_retry", L"use_cancel", L"use_warningicon"})
                    if (box->HasScriptGlobal(name))
                        defined.push_back(name);
                // Taken before the click below, since the click ends the box and its page.
                message = box->GetFrame()->findFirstElement(QStringLiteral("#Message")).toPlainText();
                ClickElement(box, c.press);
            },
            value);
        EXPECT_EQ(answered, c.answered);
        // After a cancel the value is not compared, so the 0 in the Cancel row is a mere filler.
        if (c.answered)
        {
            EXPECT_EQ(value.ToInt32(), c.value);
        }
        EXPECT_EQ(defined, c.defined);
        EXPECT_EQ(message, QStringLiteral("Go on?"));
    }
}

// Enter clicks "DialogOK" through the keyboard handling; the close box cancels.
TEST_F(DialogTest, EnterAnswersAndTheCloseBoxCancels)
{
    MessageBoxParams params;
    params.msg = L"Press Enter";
    params.flags = 1 | 4;
    QorVariant value;
    EXPECT_TRUE(RunMessageBox(
        params,
        [](Dialog* box)
        {
            box->GetFrameWidget()->activateWindow();
            // The key goes to the panel and not to a button, so the answer can come only through
            // the dialog's own key handling.
            QTest::keyClick(box->GetUIPanel(), Qt::Key_Return);
        },
        value));
    EXPECT_EQ(value.ToInt32(), 1);

    EXPECT_FALSE(RunMessageBox(params, [](Dialog* box) { box->GetFrameWidget()->close(); }, value));
}

// A dialog opened from a modal dialog returns to it, and the outer one still answers.
TEST_F(DialogTest, NestedMessageBoxesAnswerInTurn)
{
    MessageBoxParams outer;
    outer.msg = L"Outer";
    outer.flags = 1 | 2;
    QorVariant outerValue;
    QorVariant innerValue;
    bool innerAnswered = false;
    bool outerHiddenMeanwhile = false;
    const bool answered = RunMessageBox(
        outer,
        [&](Dialog* outerBox)
        {
            // The inner box runs its own event loop inside this action, and outerBox is a plain
            // pointer used again afterwards. The reference keeps the outer dialog alive in
            // between.
            CRefPtr<Dialog> keepOuter(outerBox);
            MessageBoxParams inner;
            inner.msg = L"Inner";
            inner.flags = 2;
            // This call blocks inside the outer box's action, so the inner box has to be answered
            // before the outer one can be clicked.
            innerAnswered = RunMessageBox(
                inner,
                [&](Dialog* innerBox)
                {
                    // The outer box is expected to be hidden while the inner one is open; the
                    // check after the inner call expects it to be back.
                    outerHiddenMeanwhile = !outerBox->GetFrameWidget()->isVisible();
                    ClickElement(innerBox, "DialogRetry");
                },
                innerValue);
            ASSERT_TRUE(IsShown(outerBox)) << "back to the outer box";
            ClickElement(outerBox, "DialogOK");
        },
        outerValue);
    EXPECT_TRUE(innerAnswered);
    EXPECT_EQ(innerValue.ToInt32(), 2);
    EXPECT_TRUE(outerHiddenMeanwhile);
    EXPECT_TRUE(answered);
    EXPECT_EQ(outerValue.ToInt32(), 1);
}

TEST(PopupUrlTest, PartialUrlsArePagesOfTheUIFolder)
{
    struct Case
    {
        const wchar_t* given;
        const wchar_t* expanded;
    } const cases[] = {
        {L"qor://ui/MessageBoxDialog.htm", L"qor://ui/MessageBoxDialog.htm"},
        {L"MessageBoxDialog.htm", L"qor://ui/MessageBoxDialog.htm"},
        {L"QOR://ui/MessageBoxDialog.htm", L"qor://ui/QOR://ui/MessageBoxDialog.htm"},
        {L"<html><body>x</body></html>", L"<html><body>x</body></html>"},
    };
    for (const Case& c : cases)
    {
        std::wstring expanded;
        PopupWindow::ExpandPartialUrl(c.given, expanded);
        EXPECT_EQ(expanded, c.expanded);
    }
    EXPECT_EQ(FindPopupWindow(nullptr), nullptr);
    EXPECT_FALSE(IsDialog(nullptr));
}

// The manager finds an open dialog by its page name in any letter case.
TEST_F(DialogTest, ManagerFindsADialogByItsPage)
{
    MessageBoxParams params;
    params.msg = L"Find me";
    Dialog* found = nullptr;
    Dialog* shown = nullptr;
    QorVariant value;
    RunMessageBox(
        params,
        [&](Dialog* box)
        {
            shown = box;
            // The lookup takes the bare file name, without the folder, and has to happen while the
            // box is open.
            found = GetDialogManager()->FindPopupWindow(std::wstring(L"MESSAGEBOXDIALOG.HTM"));
            EXPECT_EQ(GetModalDialog(), box);
            EXPECT_EQ(GetDialog(box->GetFrameWidget()), box);
            box->GetFrameWidget()->close();
        },
        value);
    // The box has ended by now, so the two pointers are compared but must not be followed.
    EXPECT_EQ(found, shown);
    EXPECT_EQ(GetModalDialog(), nullptr);
}

// Titles are carried in the URL encoded, so that every character shows as given.
TEST_F(DialogTest, TitleWithUrlCharactersShowsUnchanged)
{
    // Unencoded, "&" would split the query, "#" would start a fragment and "%" an escape. The
    // accented letters cover text outside ASCII.
    const std::wstring title = L"Fish & chips #2? 100% = \u00e9t\u00e9";
    MessageBoxParams params;
    params.title = title;
    params.msg = L"A & B";
    QString shown;
    QorVariant value;
    EXPECT_TRUE(RunMessageBox(
        params,
        [&](Dialog* box)
        {
            shown = box->GetFrameWidget()->windowTitle();
            ClickElement(box, "DialogOK");
        },
        value));
    EXPECT_EQ(shown.toStdWString(), title);
    EXPECT_EQ(LastDialog(), nullptr);
}

// The name editor answers with the edited name, and leaves it untouched when cancelled.
TEST_F(DialogTest, NameEditorReturnsTheNewName)
{
    WhenReady edit([] { return IsShown(LastDialog()); },
                   []
                   {
                       Dialog* editor = LastDialog();
                       QWebElement field = editor->GetFrame()->findFirstElement(QStringLiteral("#NameField"));
                       EXPECT_EQ(field.evaluateJavaScript(QStringLiteral("this.value")).toString(),
                                 QStringLiteral("Box"));
                       ClickElement(editor, "NameField");
                       // If nothing takes the keys, no text is typed and the name stays "Box",
                       // which the comparison with "Box 2" below reports.
                       if (QWidget* keyboard = KeyboardTarget())
                       {
                           // End puts the caret behind the existing text, so the typed " 2" is
                           // appended to "Box".
                           QTest::keyClick(keyboard, Qt::Key_End);
                           QTest::keyClicks(keyboard, QStringLiteral(" 2"));
                       }
                       ClickElement(editor, "DialogOK");
                   });
    std::wstring name = L"unchanged";
    EXPECT_TRUE(EditNameDialog(L"", L"Box", name));
    EXPECT_EQ(name, L"Box 2");

    WhenReady cancel([] { return IsShown(LastDialog()); },
                     [] { ClickElement(LastDialog(), "DialogCancel"); });
    // Set back because the first round stored "Box 2"; a cancelled editor must leave whatever the
    // caller passed in.
    name = L"unchanged";
    EXPECT_FALSE(EditNameDialog(L"", L"Box", name));
    EXPECT_EQ(name, L"unchanged");
}

// Closing a popup that a script waits on keeps the window and ends the wait:
// "finished" after the page set a value other than -1, else a cancel "other";
// waits nested inside it are cancelled too.
TEST_F(DialogTest, ClosingAWaitedPopupEndsTheWait)
{
    CRefPtr<Dialog> dialog;
    GetDialogManager()->CreateDialogWindow(nullptr, L"qor://appdata/plain_dialog.htm", L"", dialog);
    // This first wait ends with the "display" event, so that the waits below begin with the window
    // already on screen.
    EXPECT_TRUE(dialog->WaitForEvent());
    EXPECT_TRUE(dialog->IsUIEvent(L"display")) << "the first showing ends a wait";

    CRefPtr<WaitableObject> nested(new WaitableObject);
    // A condition that is always true lets the action run as soon as an event loop turns, here the
    // one inside the dialog's WaitForEvent further down.
    WhenReady nest([] { return true; },
                   [&]
                   {
                       // At the time of the close two waits are stacked, the dialog's and the
                       // nested one. Both must be cancelled, and the inner one has to return
                       // before the outer one can.
                       WhenReady close([] { return true; }, [&] { dialog->GetFrameWidget()->close(); });
                       EXPECT_FALSE(nested->WaitForEvent());
                   });
    EXPECT_FALSE(dialog->WaitForEvent());
    EXPECT_EQ(dialog->GetCancelReason(), CancelReason_Other);
    EXPECT_EQ(nested->GetCancelReason(), CancelReason_Other);
    ASSERT_NE(dialog->GetFrameWidget(), nullptr) << "the window stays while the script waits";
    EXPECT_TRUE(dialog->GetFrameWidget()->isVisible());

    WhenReady endAndClose([] { return true; },
                          [&]
                          {
                              // The page's value 3 is set before the window closes, and this order
                              // turns the close into "finished" instead of a cancel.
                              dialog->GetFrame()->evaluateJavaScript(
                                  QStringLiteral("qorWindow.endDialog(3)"));
                              dialog->GetFrameWidget()->close();
                          });
    EXPECT_TRUE(dialog->WaitForEvent());
    EXPECT_EQ(dialog->GetEventState(), WaitableEvent_Finished);
}

// A dialog's page sees its keys first: a key its script handles goes no further.
TEST_F(DialogTest, PageKeyScriptSeesKeysFirst)
{
    // The script notes each key and marks "x" as handled, so it must not reach the input field.
    // Escape is answered by the page itself with 7, in place of the usual cancel.
    WriteAppDataPage("key_dialog.htm", R"HTML(<!DOCTYPE html><html><body class="DialogBody">
<input id="field" style="width: 200px">
<script>
var keys = [];
function OnKeyDownEvent(e) {
    keys.push(e.keyCode + (e.shift ? "+shift" : "") + (e.isEscapeKey ? " escape" : ""));
    if (e.text == "x") e.handled = true;
    if (e.isEscapeKey) { e.handled = true; qorWindow.endDialog(7); }
}
</script></body></html>)HTML");
    CRefPtr<Dialog> dialog;
    GetDialogManager()->CreateDialogWindow(nullptr, L"qor://appdata/key_dialog.htm", L"", dialog);
    QString typed;
    QString keys;
    WhenReady typeKeys(
        [&] { return IsShown(dialog.Get()); },
        [&]
        {
            dialog->GetFrameWidget()->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog->GetFrameWidget()))
            {
                ADD_FAILURE() << "the dialog never became active";
                // Without the close DoModal would wait for an answer that nobody gives, and the
                // test would hang instead of failing.
                dialog->GetFrameWidget()->close();
                return;
            }
            // The click puts the focus into the field, so that keys the script lets through turn
            // into text.
            ClickElement(dialog.Get(), "field");
            QTest::keyClicks(dialog->GetUIPanel(), QStringLiteral("axb"));
            // Field and key list are read before Escape is sent, because that key ends the dialog.
            // For the same reason Escape is missing from the expected list.
            typed = dialog->GetFrame()
                        ->evaluateJavaScript(QStringLiteral("document.getElementById('field').value"))
                        .toString();
            keys = dialog->GetFrame()->evaluateJavaScript(QStringLiteral("keys.join()")).toString();
            QTest::keyClick(dialog->GetUIPanel(), Qt::Key_Escape);
        });
    QorVariant value;
    EXPECT_TRUE(dialog->DoModal(value));
    EXPECT_EQ(value.ToInt32(), 7) << "the page's own answer to Escape";
    EXPECT_EQ(typed, QStringLiteral("ab"));
    // Key codes name the key and not the letter typed: a, x and b give 65, 88 and 66, the codes of
    // the capitals, with no "+shift". The 88 shows that the script saw the x that is absent from
    // the field.
    EXPECT_EQ(keys, QStringLiteral("65,88,66"));
}

} // namespace
