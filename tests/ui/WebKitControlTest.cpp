/*
 * Runs custom HTML elements in a real web panel and checks how their C++ controllers get
 * templates, properties, init calls, styles and mouse events. The page scripts append to a global
 * array named order, and the tests compare the joined array with an exact sequence, so both the
 * presence and the order of steps are checked. ProbeElement instances add themselves to a static
 * list as they are constructed, which gives the tests access to controllers that the page creates.
 * The fixture loads a fresh page for each test and empties that list before and after.
 */
#include "PanelTestPages.h"
#include "TestApplication.h"

#include "commands/CommandUIContainer.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "script/Scriptable.h"
#include "ui/ElementRegistry.h"
#include "ui/ElementTemplate.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"
#include "ui/WebKitControl.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{

// A placeholder is a name of letters, digits and underscores between percent signs, at most 39
// characters long. Text that doesn't fit, such as %-x%, is kept as it stands, while a well-formed
// name without a value expands to nothing.
TEST(ElementTemplate, Expansion)
{
    // The two long names sit on either side of the length limit. Both have a value here, so the
    // 40-character one staying unexpanded shows that its length decides, not a failed lookup.
    const std::map<std::wstring, std::wstring> attributes = {
        {L"label", L"Sides"}, {L"a_1", L"x"}, {std::wstring(39, L'n'), L"long"}, {std::wstring(40, L'n'), L"too"}};
    const auto lookup = [&attributes](const std::wstring& name)
    {
        // A missing attribute comes back as an empty string, which is why "[%missing%]" becomes
        // "[]".
        const auto found = attributes.find(name);
        return found == attributes.end() ? std::wstring() : found->second;
    };
    const struct
    {
        std::wstring text;
        std::wstring content;
        // Two rows are easy to misread: "end %label" expands because the end of the text also
        // closes a name, and %CONTENT% is empty despite its content because only the lower-case
        // spelling means the content, so it is looked up as an ordinary attribute.
        std::wstring expected;
    } cases[] = {
        {L"<b>%label%</b>", L"", L"<b>Sides</b>"},
        {L"[%missing%]", L"", L"[]"},
        {L"100%% of %a_1%", L"", L"100% of x"},
        {L"%-x% and %a-1%", L"", L"%-x% and %a-1%"},
        {L"%" + std::wstring(39, L'n') + L"%", L"", L"long"},
        {L"%" + std::wstring(40, L'n') + L"%", L"", L"%" + std::wstring(40, L'n') + L"%"},
        {L"<i>%content%</i>", L"", L"<i>&nbsp;</i>"},
        {L"<i>%content%</i>", L"a < b & c", L"<i>a &lt; b &amp; c</i>"},
        {L"end %label", L"", L"end Sides"},
        {L"last %", L"", L"last %"},
        {L"%CONTENT%", L"text", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandElementTemplate(c.text, lookup, c.content), c.expected) << QString::fromStdWString(c.text).toStdString();
    // The part up to the colon is dropped and the rest is put in lower case before the extension
    // is added.
    EXPECT_EQ(GetTemplateFileName(L"qor:ProgressBar"), L"progressbar.htm");
}

// Only a closed url(...) with something inside is unwrapped; every other value here comes back
// unchanged.
TEST(ElementTemplate, CssUrlsAreStrippedButNotEmptyOnes)
{
    EXPECT_EQ(StripCssUrl(L"url(pic.png)"), L"pic.png");
    EXPECT_EQ(StripCssUrl(L"url()"), L"url()");
    EXPECT_EQ(StripCssUrl(L"url(x"), L"url(x");
    EXPECT_EQ(StripCssUrl(L"yes"), L"yes");
}

// The test's element class: a template of its own, and counts of what reached it.
class ProbeElement : public WebKitControl
{
public:
    // The list holds references, so a controller stays readable even after its element has left
    // the page. Its order is construction order, which the tests rely on when they pick a
    // controller by index.
    static std::vector<CRefPtr<ProbeElement>>& All()
    {
        static std::vector<CRefPtr<ProbeElement>> all;
        return all;
    }
    ProbeElement() { All().emplace_back(this); }
    std::wstring GetTemplate() override
    {
        // The template's script runs in the page and uses its order array, so a page must declare
        // order before its first probe element.
        return L"<span class='label'>%label%</span><b>%content%</b><script>order.push('script %n%');</script>";
    }
    int enters = 0;
    int leaves = 0;
    int clicks = 0;

protected:
    void OnMouseEnter() override { ++enters; }
    void OnMouseLeave() override { ++leaves; }
    void OnClick(const ElementMouseEvent&) override { ++clicks; }
};

// This factory makes a plain control that never enters All(). If it were used for the page's
// probes, the count check in SetUp would fail.
WebKitControl* MakeOther()
{
    return new WebKitControl;
}

// The comma expression runs both registrations during static initialization, before a test starts,
// and yields true. The names differ only in case, and the tests need the first registration to
// stay in force.
[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:Probe", &RegisterElementHelper<ProbeElement>::Construct),
     RegisterElementConstructor(L"QOR:PROBE", &MakeOther), true);

class CountChanges : public PropertyChangeEventReceiver
{
public:
    int disabled = 0;
    // The comparison adds 1 for "disabled" and 0 for any other property name.
    void OnChanged(const std::wstring& name) override { disabled += name == L"disabled"; }
};

// The raw string needs its HTML delimiter because the markup itself contains a parenthesis
// followed by a quote, which would end a plain raw string early. The backslash in the selectors
// reaches the style sheet and escapes the colon of the tag name.
const char* const c_ControlPage = R"HTML(<html><head><style>
.switch { --persist: yes; }
qor\:probe { display: block; width: 200px; height: 40px; }
qor\:probe b { display: inline-block; width: 80px; height: 30px; }
</style></head><body style="margin:0">
<script>var order = [], clicked = 0;</script>
<qor:Probe id="a" n="1" label="A" class="active" oninit="order.push('init ' + this.id)"
  onclick="++clicked" style="--flag: 0; --icon: url(pic.png); --none: url()">text a</qor:Probe>
<qor:Probe id="b" n="2" oninit="order.push('init ' + this.id)"></qor:Probe>
<qor:Foo id="foo">kept <i>as parsed</i></qor:Foo>
<script>document.addEventListener('DOMContentLoaded', function () {
  order.push('loaded ' + typeof document.getElementById('a').disabled);
});</script>
</body></html>)HTML";

class WebKitControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        InitWebKit();
        // The list must be emptied before the load, since the count below may include only this
        // page's elements.
        ProbeElement::All().clear();
        WriteAppDataPage("elements.htm", c_ControlPage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 300)));
        panel->resize(300, 300);
        LoadAndWait(*panel, L"qor://appdata/elements.htm");
        ASSERT_TRUE(panel->IsLoaded());
        // Elements a and b are the two; qor:Foo has no registered class and adds nothing to the
        // list.
        ASSERT_EQ(ProbeElement::All().size(), 2u);
    }
    void TearDown() override
    {
        // The panel goes first, so the controllers are still referenced while the page is torn
        // down.
        panel.reset();
        ProbeElement::All().clear();
    }

    // Results are compared as text, so a script that yields an array or a mix of values has to
    // join or convert them itself.
    QString Evaluate(const QString& script)
    {
        return panel->page()->mainFrame()->evaluateJavaScript(script).toString();
    }
    // The index follows construction order, and at() throws when it is out of range.
    ProbeElement& Probe(size_t index) { return *ProbeElement::All().at(index); }

    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
};

TEST_F(WebKitControlTest, ElementsGetTemplatesPropertiesAndInitInParseOrder)
{
    // Both template scripts run before either init, and both inits come before DOMContentLoaded.
    // The final "boolean" shows that the disabled property already exists on the element by then.
    EXPECT_EQ(Evaluate("order.join()"), QStringLiteral("script 1,script 2,init a,init b,loaded boolean"));
    EXPECT_EQ(Evaluate("document.getElementById('a').innerHTML.replace(/<script.*/, '')"),
              QStringLiteral("<span class=\"label\">A</span><b>text a</b>"));
    EXPECT_EQ(Evaluate("document.getElementById('b').innerHTML.replace(/<script.*/, '')"),
              QStringLiteral("<span class=\"label\"></span><b>&nbsp;</b>"));
    // White space between elements is gone, white space inside text stays.
    EXPECT_EQ(Evaluate("document.body.firstChild.nodeName + ' ' + document.getElementById('foo').firstChild.data"),
              QStringLiteral("SCRIPT kept "));
    // A tag without a class or template file keeps its content as parsed.
    EXPECT_EQ(Evaluate("document.getElementById('foo').innerHTML"), QStringLiteral("kept <i>as parsed</i>"));

    // Script properties reach the controller; an unchanged value is announced once.
    CountChanges changes;
    Probe(0).GetPropertyChangeEventSource().Connect(&changes);
    Evaluate("var a = document.getElementById('a'); a.disabled = true; a.disabled = true;");
    EXPECT_TRUE(Probe(0).IsDisabled());
    EXPECT_EQ(changes.disabled, 1);
    EXPECT_EQ(Evaluate("String(a.disabled) + ' ' + a.hasAttribute('disabled')"), QStringLiteral("true true"));
    // The receiver is a local, while the controller lives on in All(), so it has to be
    // disconnected before the test ends.
    Probe(0).GetPropertyChangeEventSource().Disconnect(&changes, true);

    // Elements a script adds get their templates at once and "init" on the next loop turn, in order.
    Evaluate("order = [];"
             "['c', 'd'].forEach(function (id) { var e = document.createElement('qor:Probe');"
             "  e.id = id; e.setAttribute('n', id); e.setAttribute('oninit', \"order.push('init ' + this.id)\");"
             "  document.body.appendChild(e); });"
             "order.push('appended');");
    // No event loop turn has happened yet, so the init calls are still waiting; the template
    // scripts have already run.
    EXPECT_EQ(Evaluate("order.join()"), QStringLiteral("appended,script c,script d"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Evaluate("order.join()"), QStringLiteral("appended,script c,script d,init c,init d"));
    EXPECT_EQ(ProbeElement::All().size(), 4u);
}

// An element whose template holds another custom element; it tells the page
// when its content is ready.
class NestElement : public WebKitControl
{
public:
    std::wstring GetTemplate() override
    {
        // For the element with id x, the inner probe gets the id "x-in" and pushes "script x in".
        return L"<i>%content%</i><qor:Probe id='%id%-in' n='%id% in' oninit=\"order.push('init ' + this.id)\">"
               L"</qor:Probe>";
    }

protected:
    void OnContentReady() override
    {
        std::wstring id;
        GetAttribute(L"id", id);
        // Pushing from here places the moment of readiness in the same sequence as the scripts and
        // init calls.
        GetFrame()->evaluateJavaScript(QStringLiteral("order.push('ready %1')").arg(QString::fromStdWString(id)));
    }
};

[[maybe_unused]] const bool s_NestRegistered =
    (RegisterElementConstructor(L"qor:Nest", &RegisterElementHelper<NestElement>::Construct), true);

// Elements are made in batches, yet in document order: a template's custom
// elements come before the next element, template scripts run once the
// elements before them are ready, and custom elements in content that a
// template replaces are never made.
TEST_F(WebKitControlTest, NestedElementsKeepDocumentOrder)
{
    WriteAppDataPage("nested.htm", R"HTML(<html><body><script>var order = [];</script>
<qor:Nest id="x" oninit="order.push('init ' + this.id)">text <qor:Probe id="gone" n="gone"></qor:Probe></qor:Nest>
<qor:Probe id="y" n="y" oninit="order.push('init ' + this.id)"></qor:Probe>
<qor:Nest id="z"></qor:Nest>
</body></html>)HTML");
    // SetUp has already loaded another page, whose two probes would otherwise be counted here.
    ProbeElement::All().clear();
    LoadAndWait(*panel, L"qor://appdata/nested.htm");
    ASSERT_TRUE(panel->IsLoaded());
    // There is no "init z" because that element has no oninit attribute, though its inner probe
    // has one from the template.
    EXPECT_EQ(Evaluate("order.join()"),
              QStringLiteral("ready x,script x in,script y,ready z,script z in,init x,init x-in,init y,init z-in"));
    // The three are x-in, y and z-in.
    EXPECT_EQ(ProbeElement::All().size(), 3u);
    EXPECT_EQ(Evaluate("String(document.getElementById('gone')) + '|' + document.querySelector('#x i').textContent +"
                       "'|' + document.getElementById('x-in').parentNode.id"),
              QStringLiteral("null|text |x"));
}

TEST_F(WebKitControlTest, CssClassesAndStylePropertiesAreReadFresh)
{
    ProbeElement& a = Probe(0);
    EXPECT_TRUE(a.HasCSSClass(L"active"));
    EXPECT_FALSE(a.HasCSSClass(L"Active"));
    // HasCSSClass tells upper from lower case, but adding ignores it, so "Active" is taken as
    // present and the attribute stays as it was.
    a.AddCSSClass(L"Active");
    EXPECT_EQ(Evaluate("document.getElementById('a').className"), QStringLiteral("active"));

    EXPECT_EQ(a.GetStyleProperty(L"persist"), L"");
    // The class makes the style sheet's .switch rule apply, and the value of --persist comes from
    // there.
    a.AddCSSClass(L"switch");
    EXPECT_EQ(Evaluate("document.getElementById('a').className"), QStringLiteral("active switch"));
    EXPECT_EQ(a.GetStyleProperty(L"persist"), L"yes");
    a.RemoveCSSClass(L"SWITCH");
    EXPECT_EQ(a.GetStyleProperty(L"persist"), L"") << "a value read before is not kept";
    a.RemoveCSSClass(L"ACTIVE");
    EXPECT_EQ(Evaluate("document.getElementById('a').getAttribute('class')"), QStringLiteral(""));

    bool flag = false;
    EXPECT_TRUE(a.GetStyleBooleanProperty(L"flag", flag));
    EXPECT_TRUE(flag) << "only an empty value or false is false";
    EXPECT_FALSE(a.GetStyleBooleanProperty(L"missing", flag));
    // Starting from 7 shows that the call really writes the 0 it reads from --flag.
    int number = 7;
    EXPECT_TRUE(a.GetStyleIntegerProperty(L"flag", number));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(a.GetStyleProperty(L"icon"), L"pic.png");
    EXPECT_EQ(a.GetStyleProperty(L"none"), L"url()");
    EXPECT_EQ(a.GetStyleProperty(L"width"), L"") << "not declared inline";

    a.SetDisplay(WebKitControl::DisplayNone);
    EXPECT_FALSE(a.IsDisplayed());
    a.SetDisplay(WebKitControl::DisplayDefault);
    EXPECT_TRUE(a.IsDisplayed());
}

TEST_F(WebKitControlTest, MouseEnterAndLeaveIgnoreMovesOntoChildren)
{
    panel->show();
    QTest::qWait(50);
    QWebFrame* frame = panel->page()->mainFrame();
    const QRect element = frame->findFirstElement(QStringLiteral("#a")).geometry();
    const QRect child = frame->findFirstElement(QStringLiteral("#a b")).geometry();
    ASSERT_FALSE(element.isEmpty());
    ASSERT_FALSE(child.isEmpty());
    ProbeElement& a = Probe(0);
    // With the element at the top left and 200 by 40 pixels in size, this is the point (239, 189):
    // off the element, yet still inside the 300 by 300 panel.
    const QPoint outside(element.right() + 40, element.bottom() + 150);
    QTest::mouseMove(panel.get(), outside);
    QTest::mouseMove(panel.get(), QPoint(element.right() - 5, element.top() + 2));
    EXPECT_EQ(a.enters, 1);
    // Moving onto the child and back must count as staying inside, so the counters keep their
    // values.
    QTest::mouseMove(panel.get(), child.center());
    QTest::mouseMove(panel.get(), QPoint(element.right() - 5, element.top() + 2));
    EXPECT_EQ(a.enters, 1);
    EXPECT_EQ(a.leaves, 0);
    QTest::mouseMove(panel.get(), outside);
    // On X11 the leave comes in after the move has been handled, a little later.
    QTest::qWaitFor([&] { return a.leaves > 0; }, 1000);
    EXPECT_EQ(a.leaves, 1);
    // The click lands on the child, and the controller of the surrounding element still receives
    // it.
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, child.center());
    EXPECT_EQ(a.clicks, 1);
}

// A simulated click shows the pressed look while the event loop runs on, then clicks.
TEST_F(WebKitControlTest, ClickButtonDoesNotBlock)
{
    ProbeElement& a = Probe(0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(a.ClickButton());
    // The call has to return before the click happens, so the script's counter is still 0 right
    // after it.
    EXPECT_LT(timer.elapsed(), 50);
    EXPECT_EQ(Evaluate("clicked + ' ' + document.getElementById('a').hasAttribute('qor-pressed')"),
              QStringLiteral("0 true"));
    // The wait keeps the event loop running, which lets the delayed click arrive and the pressed
    // mark go away.
    QTest::qWait(200);
    EXPECT_EQ(Evaluate("clicked + ' ' + document.getElementById('a').hasAttribute('qor-pressed')"),
              QStringLiteral("1 false"));
}

// The side pane's command area is its qor:CommandUIContainer element: the element installs it, the
// elements of the command page it shows are the command area's, and removing the element takes it away.
TEST_F(WebKitControlTest, CommandAreaElementInstallsTheCommandArea)
{
    WriteAppDataPage("side.htm", "<html><body><script>var order = [];</script><qor:Probe id='own'></qor:Probe>"
                                 "<qor:CommandUIContainer id='area'></qor:CommandUIContainer></body></html>");
    WriteAppDataPage("command.htm",
                     "<html><body><script>var order = [];</script><qor:Probe id='option'></qor:Probe></body></html>");
    ProbeElement::All().clear();
    LoadAndWait(*panel, L"qor://appdata/side.htm");
    // The cast also yields null when no command area is installed, so the next check covers both
    // cases.
    auto* area = dynamic_cast<CommandUIContainer*>(GetCommandUIContainer());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetContainerElement().attribute(QStringLiteral("id")), QStringLiteral("area"));

    area->LoadUI(L"qor://appdata/command.htm");
    QElapsedTimer waited;
    waited.start();
    while (!area->IsFinishedLoading() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    area->FinishLoading();
    // The side page's probe was made first and the command page's second, which fixes the indexes
    // used below.
    ASSERT_EQ(ProbeElement::All().size(), 2u);
    EXPECT_FALSE(Probe(0).IsCommandUI());
    EXPECT_TRUE(Probe(1).IsCommandUI());

    Evaluate("document.body.removeChild(document.getElementById('area'));");
    QCoreApplication::processEvents();
    EXPECT_EQ(GetCommandUIContainer(), nullptr);
}

} // namespace
