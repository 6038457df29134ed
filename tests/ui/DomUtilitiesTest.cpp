/*
 * Loads one HTML page into a UIPanel and checks the native helpers that read and drive its
 * document: element properties, tag lookup, script object conversion, CSS rules, drawn colours and
 * focus. The fixture writes and loads the page afresh for each of its tests, so a test may change
 * the document without affecting the next. Tests reach elements through Find and read script state
 * back through Evaluate, so a native write is confirmed from the page's side. XML parsing and the
 * rectangle type are checked at the end without a panel.
 */
#include "PanelTestPages.h"
#include "TestApplication.h"

#include "commands/CommandUILink.h"
#include "runtime/QorRect.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "script/Scriptable.h"
#include "script/Variant.h"
#include "ui/CssClassRules.h"
#include "ui/EditCommands.h"
#include "ui/ElementProperties.h"
#include "ui/PageFocus.h"
#include "ui/RendererStyle.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"
#include "ui/XmlDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The tests depend on details of this markup. There is no doctype, the two sample tags differ in
// case, and the stylesheet mixes plain, custom, media-bound and compound rules. The script stores
// a number and a non-numeric string on the first element, which the property tests then convert.
// Changing an id, a size or an input value changes expected results below.
const char* const c_DomPage = R"HTML(<html><head><style>
.Launcher { background-color: #102030; --arrow-color: rgb(1, 2, 3); --size: 12; }
@media print { .PrintOnly { color: red; } }
@media screen { .ScreenOnly { color: #00ff00; } }
.Launcher.Hovered { color: blue; }
#halo { background-color: rgba(10, 20, 30, 0.5); border: 2px solid #abcdef; border-radius: 6px;
        width: 100px; height: 60px; }
#pill { border-radius: 50px; width: 40px; height: 20px; }
</style></head><body>
<qor:Sample id="first">one</qor:Sample><div><QOR:sample id="second">two</QOR:sample></div>
<div id="halo">halo</div><div id="pill"></div><div id="hidden" style="display:none"></div>
<p id="plain">Plain text</p>
<input id="field" wants_enter="true" value="abc"><input id="other" value="xy"><button id="button">Go</button>
<div id="note" contenteditable="true">note</div>
<script>var custom = document.getElementById('first'); custom.answer = 42; custom.word = 'x1';</script>
</body></html>)HTML";

class DomUtilitiesTest : public ::testing::Test
{
protected:
    // Runs once for the suite, and the application object must exist before WebKit is initialised.
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        InitWebKit();
    }
    void SetUp() override
    {
        // The page has to be on disk before the panel loads it. A failed load assertion below is
        // fatal in SetUp, so the test body is skipped instead of running with a null frame.
        WriteAppDataPage("dom.htm", c_DomPage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(400, 400)));
        panel->resize(400, 400);
        LoadAndWait(*panel, L"qor://appdata/dom.htm");
        ASSERT_TRUE(panel->IsLoaded());
        frame = panel->page()->mainFrame();
    }
    // An id without a match yields a null QWebElement, not an error, so a misspelt id shows up as
    // a failed expectation later.
    QWebElement Find(const char* id) { return frame->findFirstElement(QLatin1Char('#') + QLatin1String(id)); }
    // The result is turned into a string, so a number arrives as its text and an undefined value
    // as an empty string.
    QString Evaluate(const QString& script) { return frame->evaluateJavaScript(script).toString(); }
    // Shows the panel with the application's focus, as a user's window has it.
    void ShowFocused()
    {
        panel->show();
        panel->activateWindow();
        // A fatal assertion inside a helper leaves just the helper. The calling test carries on,
        // without keyboard focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        panel->setFocus();
    }

    // Declared before the panel, and therefore destroyed after it, because members are destroyed
    // in reverse order.
    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    // Owned by the panel's page, so it must not be used once the panel is reset.
    QWebFrame* frame = nullptr;
};

// Properties read as page scripts read them: the custom element's own script
// property goes to its controller, the typed forms convert or refuse.
TEST_F(DomUtilitiesTest, ElementPropertiesReadAndWriteAsPageScriptsDo)
{
    const QWebElement custom = Find("first");
    EXPECT_TRUE(HasProperty(custom, L"disabled"));
    EXPECT_TRUE(HasProperty(custom, L"answer"));
    EXPECT_TRUE(HasProperty(custom, L"tagName")) << "inherited properties count";
    EXPECT_FALSE(HasProperty(custom, L"nothing"));
    EXPECT_FALSE(HasProperty(QWebElement(), L"answer"));

    std::wstring text;
    double number = 0;
    // Starts as true so that the false expected from the disabled property proves the call wrote
    // to it.
    bool flag = true;
    QorVariant value;
    EXPECT_TRUE(GetElementProperty(custom, L"answer", text));
    EXPECT_EQ(text, L"42");
    EXPECT_TRUE(GetElementProperty(custom, L"answer", number));
    EXPECT_EQ(number, 42);
    // The word property holds 'x1', which exists but has no numeric value, so the typed read must
    // fail even though a text read of it could succeed.
    EXPECT_FALSE(GetElementProperty(custom, L"word", number)) << "NaN is no number";
    EXPECT_TRUE(GetElementProperty(custom, L"disabled", flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(GetElementProperty(custom, L"nothing", value));
    EXPECT_FALSE(GetElementProperty(custom, L"nothing", text));
    EXPECT_FALSE(GetElementProperty(QWebElement(), L"answer", value));

    // Writing the script property reaches the controller, which marks the element.
    SetElementProperty(custom, L"disabled", true);
    EXPECT_TRUE(custom.hasAttribute(QStringLiteral("disabled")));
    EXPECT_EQ(GetElementProperty(custom, L"disabled").ToBool(), true);
    // No controller property is involved here: an ordinary script value is replaced, and the
    // page's own variable sees it because both refer to the same DOM element.
    SetElementProperty(custom, L"word", std::wstring(L"changed"));
    EXPECT_EQ(Evaluate("custom.word"), QStringLiteral("changed"));
}

TEST_F(DomUtilitiesTest, TagsAndPageObjects)
{
    std::vector<QWebElement> tags;
    // Asked for in mixed case while the page spells the tag in two other ways, so a match has to
    // ignore case. Results come in document order.
    GetTags(frame, L"qor:SAMPLE", tags);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].attribute("id"), QStringLiteral("first"));
    EXPECT_EQ(tags[1].attribute("id"), QStringLiteral("second"));
    // The vector is not cleared between calls, as GetTags appends. Two sample tags stay after a
    // search that finds nothing, and the two inputs then bring the count to four.
    GetTags(Find("first"), L"qor:sample", tags);
    EXPECT_EQ(tags.size(), 2u) << "nothing below the first";
    GetTags(frame->findFirstElement("body"), L"input", tags);
    EXPECT_EQ(tags.size(), 4u) << "two of each";

    // An element and a window cross to native code as page objects and back.
    const CRefPtr<QorScriptable> element = GetJSObject(Find("second"));
    // The global object is requested through an element, and must lead back to the frame holding
    // that element. The checks below also cross the two kinds: a window is no element and an
    // element is no window, giving a null result in both cases.
    const CRefPtr<QorScriptable> window = GetGlobalObject(Find("second"));
    ASSERT_TRUE(element && window);
    EXPECT_EQ(IsHTMLElement(element.Get()), Find("second"));
    EXPECT_EQ(IsDOMWindow(window.Get()), frame);
    EXPECT_TRUE(IsHTMLElement(window.Get()).isNull());
    EXPECT_EQ(IsDOMWindow(element.Get()), nullptr);
    EXPECT_TRUE(IsHTMLElement(nullptr).isNull());
    EXPECT_TRUE(frame->findAllElements("[qor-find]").count() == 0) << "no mark is left behind";
}

// Class rules come from the page's sheets, from @media rules that apply, and
// from the user style sheet; the system's own properties are custom ones.
TEST_F(DomUtilitiesTest, CssClassRules)
{
    CssProperties properties;
    ASSERT_TRUE(GetCSSClass(frame, L"Launcher", properties));
    // Custom properties are looked up without their leading dashes: the page declares --size, and
    // the caller asks for size.
    EXPECT_EQ(GetCssPropertyValue(properties, L"size"), L"12");
    EXPECT_TRUE(GetCSSClass(frame, L"launcher", properties)) << "a page without doctype ignores the case";
    EXPECT_FALSE(GetCSSClass(frame, L"Hovered", properties)) << "only a selector of the class alone";
    EXPECT_FALSE(GetCSSClass(frame, L"PrintOnly", properties));
    EXPECT_TRUE(GetCSSClass(frame, L"ScreenOnly", properties));
    ASSERT_TRUE(GetCSSClass(frame, L"TitleText", properties)) << "the user style sheet's rule";
    EXPECT_EQ(GetCssPropertyValue(properties, L"font-size"), L"15px");
    EXPECT_FALSE(GetCSSClass(nullptr, L"Launcher", properties));

    const struct
    {
        const wchar_t* className;
        const wchar_t* property;
        bool found;
        unsigned color;
    } cases[] = {
        {L"Launcher", L"background-color", true, 0x102030},
        {L"Launcher", L"arrow-color", true, 0x010203},
        {L"ScreenOnly", L"color", true, 0x00FF00},
        {L"Launcher", L"border-color", false, 0},
        {L"Launcher", L"size", false, 0},
        {L"Missing", L"color", false, 0},
    };
    for (const auto& c : cases)
    {
        // A marker value that no case expects as a colour. It must survive a failed lookup, so
        // callers can preset a default and ignore the return value. A found colour has no alpha
        // byte: rgb(1, 2, 3) becomes 0x010203. The size property exists but holds 12, which is no
        // colour, so it counts as not found.
        unsigned color = 0xDEAD;
        EXPECT_EQ(GetCSSClassColorProperty(frame, c.className, c.property, color), c.found)
            << QString::fromWCharArray(c.property).toStdString();
        EXPECT_EQ(color, c.found ? c.color : 0xDEAD);
    }
}

TEST_F(DomUtilitiesTest, RendererColoursAndRadius)
{
    unsigned color = 0;
    ASSERT_TRUE(GetRendererBackgroundColor(Find("halo"), color));
    // These values carry alpha in the top byte, unlike the class colours. Here 0.5 * 255 is 127.5,
    // cut to 0x7F, followed by 10, 20 and 30 as 0A, 14 and 1E.
    EXPECT_EQ(color, 0x7F0A141Eu) << "the engine keeps alpha 0.5 as 127";
    ASSERT_TRUE(GetRendererBorderColor(Find("halo"), color));
    EXPECT_EQ(color, 0xFFABCDEFu);
    // Success means that the element is drawn, not that it has a visible background. A caller must
    // look at the alpha to tell a transparent one.
    ASSERT_TRUE(GetRendererBackgroundColor(Find("plain"), color));
    EXPECT_EQ(color, 0u) << "transparent";
    EXPECT_FALSE(GetRendererBackgroundColor(Find("hidden"), color)) << "not drawn";
    EXPECT_FALSE(GetRendererBackgroundColor(QWebElement(), color));

    int radius = 0;
    ASSERT_TRUE(GetRendererBorderRadius(Find("halo"), radius));
    EXPECT_EQ(radius, 6);
    // 50px corners on a 40 x 20 box: the heights need the factor 20 / 100.
    ASSERT_TRUE(GetRendererBorderRadius(Find("pill"), radius));
    // Two 50px corners need 100px along a side. The width allows a factor of 40 / 100 and the
    // height 20 / 100; the smaller one applies to both directions, so 50 * 0.2 gives 10.
    EXPECT_EQ(radius, 10);
    // An element without rounded corners reports failure and leaves the output alone, which the
    // odd starting value makes visible.
    radius = -5;
    EXPECT_FALSE(GetRendererBorderRadius(Find("plain"), radius));
    EXPECT_EQ(radius, -5);
}

// A user clicks into a field and types; native code then sees the field as
// the text being edited and runs the editing commands on it.
TEST_F(DomUtilitiesTest, FocusedFieldTakesEditingCommands)
{
    ShowFocused();
    const QRect field = Find("field").geometry();
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, field.center());
    // The click puts the caret wherever the centre of the field falls. End moves it behind "abc",
    // so the typed letters give "abcde".
    QTest::keyClick(panel.get(), Qt::Key_End);
    QTest::keyClicks(panel.get(), QStringLiteral("de"));
    EXPECT_EQ(GetFocusedElement(), Find("field"));
    bool wantsEnter = false;
    EXPECT_TRUE(IsWebKitTextEditingActive(&wantsEnter));
    EXPECT_TRUE(wantsEnter);
    // Cleared again so that the second query has to set it itself.
    wantsEnter = false;
    EXPECT_TRUE(GetCommandUILink().isWebTextEditingActive(wantsEnter)) << "the keyboard handling asks the same";
    EXPECT_TRUE(wantsEnter);

    EXPECT_FALSE(IsWebKitEditCommandEnabled(L"Copy")) << "nothing selected yet";
    ExecWebKitEditCommand(L"SelectAll");
    EXPECT_TRUE(IsWebKitEditCommandEnabled(L"Copy"));
    ExecWebKitEditCommand(L"Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abcde"));
    // Delete removes the selected text but leaves the clipboard as Copy filled it, and the paste
    // into the other field relies on that.
    ExecWebKitEditCommand(L"Delete");
    EXPECT_EQ(Evaluate("document.getElementById('field').value"), QString());

    // Focus moves by native code; the field's caret comes back where it was, at its start.
    Focus(Find("other"));
    EXPECT_EQ(GetFocusedElement(), Find("other"));
    EXPECT_TRUE(IsWebKitTextEditingActive(&wantsEnter));
    EXPECT_FALSE(wantsEnter) << "no attribute";
    ExecWebKitEditCommand(L"Paste");
    // The caret stands before "xy", so the pasted "abcde" goes in front.
    EXPECT_EQ(Evaluate("document.getElementById('other').value"), QStringLiteral("abcdexy"));
    Focus(Find("note"));
    EXPECT_TRUE(IsWebKitTextEditingActive(nullptr)) << "editable content edits text";
    Focus(Find("button"));
    EXPECT_EQ(GetFocusedElement(), Find("button"));
    // Having the focus is not enough: a button is the focused element, yet no text is being
    // edited.
    EXPECT_FALSE(IsWebKitTextEditingActive(&wantsEnter));

    EXPECT_EQ(GetUIPanel(Find("plain")), panel.get());
    EXPECT_EQ(GetTopLevelWindow(Find("plain")), panel->window());
    // The decorations are off for a freshly loaded frame until they are switched on.
    EXPECT_FALSE(HasEnabledFocusDecorations(frame));
    EnableFocusDecorations(frame);
    EXPECT_TRUE(HasEnabledFocusDecorations(frame));
}

TEST(XmlDocument, ParsesAndReportsBrokenText)
{
    const QDomDocument good = ParseXML(L"<layout><uipanel name=\"a\"/><viewpanel/></layout>");
    EXPECT_EQ(good.documentElement().tagName(), QStringLiteral("layout"));
    EXPECT_EQ(good.documentElement().firstChildElement().attribute("name"), QStringLiteral("a"));
    // Covers a missing end tag, empty input, text without an element and crossed nesting. Each
    // gives a document whose root is parsererror with a message in it, so callers test the root's
    // name and not for a null document.
    for (const wchar_t* broken : {L"<layout><uipanel></layout>", L"", L"not xml", L"<a><b></a></b>"})
    {
        const QDomDocument error = ParseXML(broken);
        EXPECT_EQ(error.documentElement().tagName(), QStringLiteral("parsererror"));
        EXPECT_FALSE(error.documentElement().text().isEmpty());
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("layout.xml");
    QFile file(path);
    // The text written below is a char16_t literal in the machine's byte order, matching the
    // little-endian mark FF FE. Its size less 2 leaves out the terminating zero.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A UTF-16 file with its byte-order mark reads as text files do.
    file.write(QByteArray("\xFF\xFE", 2) +
               QByteArray(reinterpret_cast<const char*>(u"<l><p n=\"Größe\"/></l>"), sizeof(u"<l><p n=\"Größe\"/></l>") - 2));
    // Closing flushes the buffered bytes; LoadXML opens the path on its own and could otherwise
    // find the file incomplete.
    file.close();
    EXPECT_EQ(LoadXML(path.toStdWString()).documentElement().firstChildElement().attribute("n"),
              QStringLiteral("Größe"));
    // A file that cannot be read gives a null document, unlike broken text, which gives a
    // parsererror one.
    EXPECT_TRUE(LoadXML(dir.filePath("missing.xml").toStdWString()).isNull());
}

TEST(QorRect, EdgesAreExclusive)
{
    // QRect takes a position and a size, while the four-number QorRect takes edges: 10 + 30 and 20
    // + 40 give the right and bottom edges 40 and 60. QRect::right() would say 39 here, which is
    // why conversions must go through the size.
    const QRect qt(10, 20, 30, 40);
    const QorRect rect(qt);
    EXPECT_EQ(rect, QorRect(10, 20, 40, 60));
    EXPECT_EQ(rect, QorRect::FromBox(10, 20, 30, 40));
    EXPECT_EQ(rect.Width(), 30);
    EXPECT_EQ(rect.Height(), 40);
    EXPECT_EQ(rect.ToQRect(), qt);
    // A null QRect has its right edge at -1, so an edge-by-edge copy would not survive the way
    // there and back.
    EXPECT_EQ(QRect(QorRect(QRect())), QRect());
}

} // namespace
