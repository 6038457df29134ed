/*
 * Presses tab buttons in a loaded page with real mouse events and reads the outcome back through
 * the page's script. The page records each tabchange event in a list, which the tests empty before
 * they press and compare afterwards. Its Actives function gives one digit per tab button in
 * document order, 1 for an active one.
 */
#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Three buttons share the id "b": two are direct children of the first container, the third sits
// in a div inside it. The digits of Actives thus stand for A, B, B2, deep, X and loose. An entry
// of changes reads container:new<previous, so "tabs:b<a" is a switch from a to b.
const char* const c_TabsPage = R"HTML(<!DOCTYPE html><html><head><style>
qor\:tabbutton { display: inline-block; width: 50px; height: 20px; border: 1px solid #888; }
qor\:tabbutton.active { background: #a9c2df; }
</style></head><body>
<qor:TabContainer id="tabs" activeTab="a"><qor:TabButton id="a">A</qor:TabButton><qor:TabButton id="b">B</qor:TabButton><qor:TabButton id="b">B2</qor:TabButton><div><qor:TabButton id="b" class="deep">deep</qor:TabButton></div></qor:TabContainer>
<qor:TabContainer id="auto" style="--autodeactivate: true"><qor:TabButton id="x">X</qor:TabButton></qor:TabContainer>
<qor:TabButton id="loose">loose</qor:TabButton>
<script>
var changes = [];
["tabs", "auto"].forEach(function (id) {
    document.getElementById(id).addEventListener("tabchange", function (e) {
        changes.push(id + ":" + e.target.activeTab + "<" + e.target.previousActiveTab);
    });
});
function Actives() {
    return Array.prototype.map.call(document.querySelectorAll("qor\\:tabbutton"),
                                    function (b) { return b.active ? 1 : 0; }).join("");
}
</script>
</body></html>)HTML";

class TabElementsTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        WriteAppDataPage("tabs.htm", c_TabsPage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(400, 200)));
        panel->resize(400, 200);
        LoadAndWait(*panel, L"qor://appdata/tabs.htm");
        frame = panel->page()->mainFrame();
        panel->show();
        // The mouse events go to the panel's native window, so it has to be on the screen before a
        // test presses anything.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // The initial tab is set once the document is ready.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Evaluate("document.getElementById('tabs').activeTab") == "a"; }));
    }
    // The panel goes before the base class cleans up; frame belongs to the panel's page and must
    // not be used after this.
    void TearDown() override
    {
        panel.reset();
        PopupTest::TearDown();
    }

    QString Evaluate(const char* script) { return frame->evaluateJavaScript(QString::fromLatin1(script)).toString(); }
    // Takes the first match in document order and uses its place in the page as a place in the
    // window, which holds as long as the page is not scrolled.
    void Press(const char* selector)
    {
        const QPoint at = frame->findFirstElement(QString::fromLatin1(selector)).geometry().center();
        QTest::mousePress(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }

    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    QWebFrame* frame = nullptr;
};

// A press switches the tab: the direct children with its id become active
// (deeper ones stay as they are), the old one loses its class, and the change
// fires once; the active tab pressed again, or set again, changes nothing.
TEST_F(TabElementsTest, PressingATabSwitchesToIt)
{
    EXPECT_EQ(Evaluate("Actives()"), QStringLiteral("100000"));
    EXPECT_EQ(Evaluate("document.getElementById('a').className"), QStringLiteral("active"));
    // Drops whatever the setting of the initial tab may have recorded.
    Evaluate("changes = []");

    // Written out instead of calling Press, so that the state can be read between the press and
    // the release. The button is chosen by position because its id is not unique.
    const QPoint at = frame->findFirstElement(QStringLiteral("qor\\:tabbutton:nth-child(2)")).geometry().center();
    QTest::mousePress(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(Evaluate("document.getElementById('tabs').activeTab"), QStringLiteral("b")) << "on mouse-down";
    QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(Evaluate("Actives()"), QStringLiteral("011000"));
    EXPECT_EQ(Evaluate("document.getElementById('tabs').previousActiveTab"), QStringLiteral("a"));
    EXPECT_EQ(Evaluate("changes.join()"), QStringLiteral("tabs:b<a"));

    // B2 carries the id "b" too, so pressing it asks for the tab that is already active.
    Press("qor\\:tabbutton:nth-child(3)");
    Evaluate("document.getElementById('tabs').activeTab = 'b'");
    EXPECT_EQ(Evaluate("changes.join()"), QStringLiteral("tabs:b<a")) << "the active tab again changes nothing";

    // An id that no button has is accepted and kept as activeTab, and all buttons become inactive.
    Evaluate("document.getElementById('tabs').activeTab = 'nothing'");
    EXPECT_EQ(Evaluate("Actives()"), QStringLiteral("000000"));
    Press(".deep");
    EXPECT_EQ(Evaluate("document.getElementById('tabs').activeTab"), QStringLiteral("nothing"))
        << "a tab button outside a container's children ignores presses";
    // This button has no container around it at all; the press only has to pass without trouble,
    // and no value is compared.
    Press("#loose");
}

// With "--autodeactivate" the active tab pressed again leaves no tab active.
TEST_F(TabElementsTest, AutodeactivateLeavesNoTabActive)
{
    Evaluate("changes = []");
    Press("#x");
    Press("#x");
    // The first press goes from no tab to x and the second from x to none, so the empty name
    // stands once on each side of the "<".
    EXPECT_EQ(Evaluate("changes.join()"), QStringLiteral("auto:x<,auto:<x"));
    EXPECT_EQ(Evaluate("String(document.getElementById('x').active)"), QStringLiteral("false"));
}

} // namespace
