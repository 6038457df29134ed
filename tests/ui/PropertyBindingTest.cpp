/*
 * Loads a page whose elements carry binding attributes and checks how values travel between them
 * and a native object tree. The fixture publishes a root object through the getter hook, so that
 * `qor` in the page leads to it, and then loads the page into a panel. The tests change one side,
 * by page script or by the native setter, and read the other. The setters share one routine that
 * announces real changes only, and its counters reveal a change that came back. The root must be
 * in place before the page loads, and the panel is destroyed before the root.
 */
#include "PanelTestPages.h"
#include "TestApplication.h"

#include "script/PropertyChange.h"
#include "script/ScriptHooks.h"
#include "script/Scriptable.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"

#include <QTest>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A native settings object that announces its changes, and counts the writes that changed something.
class TestSettings : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(TestSettings)
public:
    bool flag = false;
    std::wstring name = L"first";
    int flagWrites = 0;
    int nameWrites = 0;

    QorVariant get_flag() { return QorVariant(flag); }
    void put_flag(QorVariant& value) { Store(flag, value.ToBool(), flagWrites, L"flag"); }
    QorVariant get_name() { return QorVariant(name); }
    void put_name(QorVariant& value) { Store(name, value.ToString(), nameWrites, L"name"); }

    // An equal value leaves before the count and the notification, which is what ends an echo:
    // put_flag(true) while flag is already true adds nothing to flagWrites and tells nobody.
    template <class T> void Store(T& field, const T& value, int& writes, const wchar_t* property)
    {
        if (field == value)
            return;
        field = value;
        ++writes;
        // The field is stored first, so a listener that reads the property during the notification
        // gets the new value.
        GetPropertyChangeEventSource().NotifyChanged(property);
    }
};

QOR_SCRIPTABLE_MEMBERS(TestSettings, QorScriptableBase)
{
    // The names here are the ones the setters pass to Store, so a change is announced under the
    // name that scripts read.
    table.Property(L"flag", &TestSettings::get_flag, &TestSettings::put_flag);
    table.Property(L"name", &TestSettings::get_name, &TestSettings::put_name);
}

class TestRoot : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(TestRoot)
public:
    CRefPtr<TestSettings> settings{new TestSettings};
    QorVariant get_settings() { return QorVariant(settings.Get()); }
};

QOR_SCRIPTABLE_MEMBERS(TestRoot, QorScriptableBase)
{
    table.Getter(L"settings", &TestRoot::get_settings);
}

CRefPtr<TestRoot> s_BindingRoot;

// In these attributes "=" binds both ways and "<" from source to target only. "both" holds two
// bindings split by ";;", with uneven spaces and an empty last part; "noreturn" is an expression
// without return, and "first" carries binding and binding0 together.
const char* const c_BindingPage = R"HTML(<html><body>
<qor:Sample id="two" binding="disabled = qor.settings.flag"></qor:Sample>
<qor:Sample id="one" binding="title < qor.settings.name"></qor:Sample>
<qor:Sample id="both" binding=" title < return qor.settings.name + '!' ;; lang<qor.settings.name ;;"></qor:Sample>
<qor:Sample id="noreturn" binding="title < qor.settings.name + '?'"></qor:Sample>
<qor:Sample id="first" binding="title < qor.settings.name" binding0="lang < qor.settings.name"></qor:Sample>
<qor:Sample id="number" binding="title < 1.5"></qor:Sample>
</body></html>)HTML";

class PropertyBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        InitWebKit();
        s_BindingRoot = new TestRoot;
        SetRootObjectModelGetter([]() -> QorScriptable* { return s_BindingRoot.Get(); });
        settings = s_BindingRoot->settings.Get();
        WriteAppDataPage("binding.htm", c_BindingPage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 200)));
        LoadAndWait(*panel, L"qor://appdata/binding.htm");
        ASSERT_TRUE(panel->IsLoaded());
    }
    void TearDown() override
    {
        // The panel goes first, while the getter and the root its page refers to still stand.
        panel.reset();
        SetRootObjectModelGetter(nullptr);
        s_BindingRoot = nullptr;
    }
    QString Evaluate(const QString& script) { return panel->page()->mainFrame()->evaluateJavaScript(script).toString(); }
    QString Property(const char* id, const char* name)
    {
        // String() turns an undefined property into the text "undefined", so an empty result means
        // that the property really is empty.
        return Evaluate(QStringLiteral("String(document.getElementById('%1').%2)").arg(QLatin1String(id), QLatin1String(name)));
    }

    ScriptErrorsFail errors;
    // Borrowed from the root, and valid until TearDown releases it.
    TestSettings* settings = nullptr;
    std::unique_ptr<UIPanel> panel;
};

// A two-way binding between an element's script property and a native
// setting: each side follows the other, and no write comes back.
TEST_F(PropertyBindingTest, TwoWayBindingFollowsBothSidesWithoutEcho)
{
    EXPECT_EQ(Property("two", "disabled"), QStringLiteral("false"));
    EXPECT_EQ(settings->flagWrites, 0) << "the values were equal";

    Evaluate("document.getElementById('two').disabled = true");
    EXPECT_TRUE(settings->flag);
    EXPECT_EQ(settings->flagWrites, 1);

    QorVariant off(false);
    settings->put_flag(off);
    EXPECT_EQ(Property("two", "disabled"), QStringLiteral("false"));
    // The count goes from 0 to 1 by the script's change and to 2 by put_flag; an echo in either
    // direction that changed the value would make it larger.
    EXPECT_EQ(settings->flagWrites, 2) << "the element's change did not write back";
}

TEST_F(PropertyBindingTest, OneWayAndExpressionBindingsFollowTheirSources)
{
    EXPECT_EQ(Property("one", "title"), QStringLiteral("first"));
    EXPECT_EQ(Property("both", "title"), QStringLiteral("first!"));
    EXPECT_EQ(Property("both", "lang"), QStringLiteral("first"));
    EXPECT_EQ(Property("noreturn", "title"), QString()) << "no return, no write";
    EXPECT_EQ(Property("first", "lang"), QString()) << "binding0 only without binding";
    EXPECT_EQ(Property("number", "title"), QString()) << "a number is no chain";

    QorVariant second(L"second");
    settings->put_name(second);
    EXPECT_EQ(Property("one", "title"), QStringLiteral("second"));
    EXPECT_EQ(Property("both", "title"), QStringLiteral("second!"));
    EXPECT_EQ(Property("both", "lang"), QStringLiteral("second"));

    // The target follows the source only: a script's change of it stays.
    Evaluate("document.getElementById('one').title = 'own'");
    EXPECT_EQ(settings->name, L"second");

    // Out of the document, an element keeps no bindings, also when it comes back.
    Evaluate("var one = document.getElementById('one'); one.remove()");
    QTest::qWait(20);
    Evaluate("document.body.appendChild(one)");
    QTest::qWait(20);
    QorVariant third(L"third");
    settings->put_name(third);
    // "both" below takes the third name, which shows that the notification went out and that only
    // the removed element missed it.
    EXPECT_EQ(Property("one", "title"), QStringLiteral("own"));
    EXPECT_EQ(Property("both", "title"), QStringLiteral("third!"));
}

} // namespace
