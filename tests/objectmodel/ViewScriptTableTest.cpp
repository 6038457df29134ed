// Every entry of qor.view's script table as command scripts (JavaScriptCore) and pages (QtWebKit) meet it:
// its default, its names in any case, the limits and refusals of its setter, non-finite numbers refused,
// one notice per change and none for an unchanged value, the value seen by the other engine (one native
// object behind both), and the settings key it is written under and read back from in the next session.

#include "ScriptDocumentTest.h"

#include "objectmodel/ObjectModel.h"
#include "objectmodel/ViewObjectModel.h"
#include "script/ScriptHooks.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebFrame>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Named, so that the table rows do not meet those of the other objects in one unity translation unit.
namespace view_table
{
namespace
{
enum class Engine
{
    CommandScript,
    Page,
};

// How a setter meets a number that is not finite.
enum class NonFinite
{
    NotANumber, // the property takes no number
    Throws,
    Ignored,
};

// One write and the value read after it; "threw" when the write must throw "Invalid function argument"
// and leave the value.
struct Write
{
    std::wstring js;
    std::wstring reads;
};

struct Property
{
    const wchar_t* name;
    const wchar_t* section; // null: not saved
    const wchar_t* key;
    std::wstring byDefault;
    // A write that changes the value, what reads back and what the settings file then holds.
    Write change;
    std::wstring saved;
    std::vector<Write> limits = {};
    NonFinite nonFinite = NonFinite::NotANumber;
    // A literal for the default when its text is not one; a template for non-finite writes (%1).
    std::wstring defaultJs = L"";
    std::wstring nonFiniteJs = L"%1";
    bool announces = true;
};

const wchar_t* const V = L"View";
const wchar_t* const M = L"3Dconnexion";
const wchar_t* const T = L"MultiTouch";
const wchar_t* const H = L"Hidden lines";
const std::wstring c_Threw = L"threw";

std::wstring Rgb(int r, int g, int b)
{
    return std::to_wstring(r << 16 | g << 8 | b);
}

Property Switch(const wchar_t* name, const wchar_t* section, const wchar_t* key, bool byDefault = false)
{
    return {name,
            section,
            key,
            byDefault ? L"true" : L"false",
            {byDefault ? L"false" : L"true", byDefault ? L"false" : L"true"},
            byDefault ? L"n" : L"y"};
}

Property Number(const wchar_t* name, const wchar_t* section, const wchar_t* key, const wchar_t* byDefault,
                const wchar_t* changed)
{
    return {name, section, key, byDefault, {changed, changed}, changed, {}, NonFinite::Throws};
}

Property Colour(const wchar_t* name, const wchar_t* key, int r, int g, int b)
{
    // Written as 0x123456, saved as its three bytes.
    return {name, V, key, Rgb(r, g, b), {L"0x123456", Rgb(0x12, 0x34, 0x56)}, L"18,52,86", {}, NonFinite::Throws};
}

Property ColourMode(const wchar_t* name, const wchar_t* key)
{
    // An unknown name gives "ByStyle", whatever the mode was.
    return {name, V, key, L"ByStyle", {L"'fixedcolor'", L"FixedColor"}, L"FixedColor",
            {{L"'DARKENED'", L"Darkened"}, {L"'nope'", L"ByStyle"}}};
}

std::vector<Property> Table()
{
    return {
        // Mouse navigation.
        {L"rotationStyle", V, L"RotationStyle", L"World", {L"'free'", L"Free"}, L"Free",
         {{L"'Orbit'", c_Threw}, {L"'FIRSTPERSON'", L"FirstPerson"}, {L"''", c_Threw}}},
        Switch(L"reverseRotateButton", V, L"ReverseRotateButton"),
        Switch(L"reverseRotateMouse", V, L"ReverseRotateMouse"),
        Switch(L"rotateMiddleButton", V, L"SwapPanRotateMouse"),
        Switch(L"reversePanButton", V, L"ReversePanButton"),
        Switch(L"reverseScrollWheel", V, L"ReverseScrollWheel"),
        Switch(L"reverseZoomButton", V, L"ReverseZoomButton"),
        Number(L"zoomButtonSensitivity", V, L"ZoomButtonSensitivity", L"1", L"2.5"),
        Number(L"panButtonSensitivity", V, L"PanButtonSensitivity", L"1", L"2.5"),
        Number(L"rotateButtonSensitivity", V, L"RotateButtonSensitivity", L"1", L"2.5"),
        Switch(L"linkOrthoViews", V, L"LinkOrthoViews"),
        Switch(L"resetAllSyncOrthoZoom", V, L"ResetAllSyncOrthoZoom", true),
        // 3D mouse.
        Switch(L"reverseRotation3dx", M, L"ReverseRotation"),
        Switch(L"reversePan3dx", M, L"ReversePan"),
        Switch(L"reverseZoom3dx", M, L"ReverseZoom"),
        Number(L"rotationSpeed3dx", M, L"RotationSpeedV4", L"1", L"0.5"),
        Number(L"panSpeed3dx", M, L"PanSpeedV4", L"1", L"0.5"),
        Number(L"zoomSpeed3dx", M, L"ZoomSpeed", L"1", L"0.5"),
        // Taken as a number: a text that is none counts as 0, and NaN is not 0.
        {L"swapPanZoom3dx", M, L"SwapPanZoom", L"false", {L"1", L"true"}, L"y",
         {{L"'true'", L"false"}, {L"2", L"true"}, {L"'yes'", L"false"}, {L"NaN", L"true"}}},
        Switch(L"allowRotationTilt3dx", M, L"AllowRotationTilt"),
        Switch(L"swapTwistTilt3dx", M, L"SwapTwistTilt"),
        Switch(L"reverseRoll3dx", M, L"ReverseRoll"),
        Switch(L"reverseTwist3dx", M, L"ReverseTwist"),
        Switch(L"reverseTilt3dx", M, L"ReverseTilt"),
        // Trackpad gestures.
        Switch(L"reverseRotationMultitouch", T, L"ReverseRotation"),
        Switch(L"singleFingerRotationMultitouch", T, L"SingleFingerRotation"),
        Number(L"rotationSpeedMultitouch", T, L"RotationSpeed", L"1", L"0.25"),
        Number(L"panSpeedMultitouch", T, L"PanSpeed", L"1", L"0.25"),
        Number(L"zoomSpeedMultitouch", T, L"ZoomSpeed", L"1", L"0.25"),
        Switch(L"rotateOrthoViewsMultitouch", T, L"RotateOrthoViews"),
        Switch(L"swap3DRotatePanMultitouch", T, L"Swap3DViewRotatePan"),
        Switch(L"allow3DRotationTilt", T, L"Allow3DViewRotationTilt"),
        // Background images: the model's, so a new session starts them afresh.
        {L"backgroundImageDrawOrder", nullptr, nullptr, L"Below objects", {L"'with OBJECTS'", L"With objects"}, L"",
         {{L"'nope'", c_Threw}, {L"'above objects'", L"Above objects"}}},
        {L"backgroundImageShowIn", nullptr, nullptr, L"All views", {L"'ORTHO ONLY'", L"Ortho only"}, L"",
         {{L"'nope'", c_Threw}}},
        {L"backgroundImageTransparency", nullptr, nullptr, L"0", {L"40", L"40"}, L"",
         {{L"120", L"100"}, {L"-3", L"0"}, {L"55.9", L"55"}}, NonFinite::Throws},
        // Lighting.
        {L"lightDirection", nullptr, nullptr, L"1,1,-1", {L"{x: 0, y: 0.5, z: -1}", L"0,0.5,-1"}, L"",
         {{L"5", c_Threw}, {L"'up'", c_Threw}}, NonFinite::Throws, L"{x: 1, y: 1, z: -1}",
         L"{x: 1, y: %1, z: -1}"},
        {L"lightingStyle", V, L"LightingStyle", L"Default", {L"'keyonly'", L"KeyOnly"}, L"KeyOnly",
         {{L"'HEADLIGHT'", L"Headlight"}, {L"'nope'", L"Default"}}},
        Number(L"customKeyLightLevel", V, L"CustomKeyLightLevel", L"0.9", L"0.5"),
        Number(L"customFillLightLevel", V, L"CustomFillLightLevel", L"0.4", L"0.25"),
        Switch(L"specularHighlights", V, L"SpecularHighlights"),
        Number(L"specularFocusSize", V, L"SpecularFocusSize", L"0.75", L"0.5"),
        Number(L"specularBrightness", V, L"SpecularBrightness", L"0.5", L"0.25"),
        Switch(L"metallicLighting", V, L"MetallicLighting"),
        Switch(L"fixedLightPositions", V, L"FixedLightPositions"),
        // Display meshing: the angle stays within 1 to 180 degrees.
        {L"meshAngle", V, L"MeshAngle", L"10", {L"20", L"20"}, L"20.0", {{L"0.25", L"1"}, {L"500", L"180"}},
         NonFinite::Throws},
        Switch(L"meshDetailedInflections", V, L"MeshDoDetailedInflections", true),
        // Hidden lines and anti-aliasing.
        Switch(L"showHiddenLines", H, L"ShowHiddenLines", true),
        Switch(L"hiddenLinesSelectedOnly", H, L"HiddenLinesSelectedOnly"),
        {L"hiddenLineStyle", H, L"HiddenLineStyle", L"Dashed", {L"'long dashed'", L"Long Dashed"}, L"Long Dashed",
         {{L"'nope'", L"Solid"}, {L"'DOTTED'", L"Dotted"}}},
        {L"hiddenLineOpacity", H, L"HiddenLineOpacity", L"34", {L"100", L"100"}, L"100",
         {{L"256", L"255"}, {L"-1", L"0"}}, NonFinite::Throws},
        Switch(L"useThinAntiAliasing", V, L"UseThinAntiAliasing"),
        {L"shadeMode", nullptr, nullptr, L"Shaded", {L"'hiddenlinewireframe'", L"HiddenLineWireframe"}, L"",
         {{L"'wireframe'", c_Threw}}},
        // Colours and on-screen aids.
        Colour(L"viewportBackgroundColor", L"BackgroundColor", 208, 213, 218),
        Switch(L"lockedObjectsUseAlternateColor", V, L"LockedObjectsUseAlternateColor", true),
        Colour(L"lockedObjectsColor", L"LockedObjectsColor", 171, 171, 171),
        ColourMode(L"surfaceColorMode", L"SurfaceColorMode"),
        Colour(L"surfaceFixedColor", L"SurfaceFixedColor", 255, 255, 255),
        ColourMode(L"edgeColorMode", L"EdgeColorMode"),
        Colour(L"edgeFixedColor", L"EdgeFixedColor", 0, 0, 0),
        Number(L"edgeLightenFactor", V, L"EdgeLightenFactor", L"0.4", L"0.25"),
        Number(L"edgeDarkenFactor", V, L"EdgeDarkenFactor", L"0.4", L"0.25"),
        ColourMode(L"curveColorMode", L"CurveColorMode"),
        Colour(L"curveFixedColor", L"CurveFixedColor", 0, 0, 0),
        ColourMode(L"annotationColorMode", L"AnnotationColorMode"),
        Colour(L"annotationFixedColor", L"AnnotationFixedColor", 0, 0, 0),
        Switch(L"showAxisIcon", V, L"ShowAxisIcon"),
        Switch(L"showViewControls", V, L"ShowViewControls", true),
        {L"showViewTitles", nullptr, nullptr, L"true", {L"false", L"false"}, L""},
        // Single precision; a width not above 0 is ignored without a word.
        {L"lineWidth", V, L"LineWidth", L"1", {L"2.5", L"2.5"}, L"2.5",
         {{L"0", L"1"}, {L"-1", L"1"}, {L"0.1", L"0.10000000149011612"}}, NonFinite::Ignored},
        Switch(L"showEditFrame", V, L"ShowEditFrame", true),
        // Three labels, one of each axis; anything else changes nothing and says nothing.
        {L"axisLabels", V, L"AxisLabels", L"x,y,z", {L"'Y,-X,z'", L"y,-x,z"}, L"y,-x,z",
         {{L"'y, -x, z'", L"x,y,z"}, {L"'x,y'", L"x,y,z"}, {L"'x,x,z'", L"x,y,z"}, {L"'x,-x,z'", L"x,y,z"},
          {L"'x,,z,y'", L"x,z,y"}, {L"'x,y,z,y'", L"x,z,y"}},
         NonFinite::NotANumber, L"'x,y,z'", L"%1", false},
    };
}

// A method, the call that shows it works, and what that call gives.
struct Method
{
    const wchar_t* name;
    std::wstring call;
    std::wstring gives;
};

std::vector<Method> Methods()
{
    const std::wstring frame = L"var f = qor.view.getCPlane(); return [f.origin.x, f.origin.y, f.origin.z, "
                               L"f.xaxis.x, f.xaxis.y, f.yaxis.x, f.yaxis.y].join();";
    return {
        // The hard default also puts the world plane back.
        {L"resetAll",
         L"qor.view.setCPlane({origin: {x: 5, y: 0, z: 0}, xaxis: {x: 1, y: 0, z: 0}, yaxis: {x: 0, y: 1, z: 0}}); "
         L"if (qor.view.resetAll('hardDEFAULT') !== undefined) return 'a result'; " + frame,
         L"0,0,0,1,0,0,1"},
        {L"screenshot", L"return qor.view.screenshot();", L"threw: Required function argument 1 (string) missing."},
        {L"getBackgroundImages", L"return qor.view.getBackgroundImages().length;", L"0"},
        {L"setCPlane", L"return qor.view.setCPlane({origin: {x: 1, y: 2, z: 3}, xaxis: {x: 0, y: 1, z: 0}});",
         L"threw: Required function argument 1 (coordinate frame) missing."},
        {L"getCPlane",
         L"qor.view.setCPlane({origin: {x: 1, y: 2, z: 3}, xaxis: {x: 0, y: 2, z: 0}, yaxis: {x: -1, y: 0, z: 0}}, "
         L"false, false); " + frame,
         L"1,2,3,0,1,-1,0"},
        {L"setCPlaneInteractive", L"return typeof qor.view.setCPlaneInteractive;", L"function"},
        {L"resetCPlane", L"qor.view.resetCPlane(); " + frame, L"0,0,0,1,0,0,1"},
        {L"spinInteractive", L"return typeof qor.view.spinInteractive;", L"function"},
    };
}

std::wstring Replace(std::wstring text, const std::wstring& what, const std::wstring& with)
{
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::wstring Upper(const wchar_t* name)
{
    return QString::fromWCharArray(name).toUpper().toStdWString();
}

std::wstring Lower(const wchar_t* name)
{
    return QString::fromWCharArray(name).toLower().toStdWString();
}

std::string Narrow(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// A function body that gives the property's value as text.
std::wstring Read(const Property& p, const std::wstring& name)
{
    if (std::wstring(p.name) == L"lightDirection")
        return L"var p = qor.view." + name + L"; return [p.x, p.y, p.z].join();";
    return L"return qor.view." + name + L";";
}

class ViewScriptTableTest : public ScriptDocumentTest, public ::testing::WithParamInterface<Engine>
{
protected:
    static void SetUpTestSuite()
    {
        EnsureObjectModelTestApplication();
        InitWebKit();
    }
    void SetUp() override
    {
        ScriptDocumentTest::SetUp();
        OpenPage();
    }
    void TearDown() override
    {
        Disconnect();
        m_Page.reset();
        ScriptDocumentTest::TearDown();
    }

    // A new session over the written settings, with a new page on it.
    void NextSession()
    {
        Disconnect();
        m_Page.reset();
        Restart();
        OpenPage();
    }

    ViewObjectModel& View() const
    {
        return *static_cast<ObjectModel*>(GetRootObjectModel())->GetViewObjectModel();
    }
    void Connect()
    {
        View().GetPropertyChangeEventSource().Connect(&m_Notices);
        m_Connected = &View();
    }
    void Disconnect()
    {
        if (m_Connected)
            m_Connected->GetPropertyChangeEventSource().Disconnect(&m_Notices, true);
        m_Connected = nullptr;
    }

    // The function body's result as text in the engine, or "threw: " and the exception's text.
    std::wstring In(Engine engine, const std::wstring& body)
    {
        if (engine == Engine::CommandScript)
            return Run(body);
        const QString script = QStringLiteral("(function () { try { return String((function () { %1 })()); } "
                                              "catch (e) { return 'threw: ' + String(e); } })()")
                                   .arg(QString::fromStdWString(body));
        return m_Page->page()->mainFrame()->evaluateJavaScript(script).toString().toStdWString();
    }
    static Engine Other(Engine engine)
    {
        return engine == Engine::Page ? Engine::CommandScript : Engine::Page;
    }

    // Writes under the name and checks what reads back, whether it threw and what was announced.
    void CheckWrite(Engine engine, const Property& p, const std::wstring& name, const Write& write)
    {
        SCOPED_TRACE(Narrow(L"qor.view." + name + L" = " + write.js));
        const std::wstring before = In(engine, Read(p, p.name));
        m_Notices.names.clear();
        const std::wstring result = In(engine, L"qor.view." + name + L" = " + write.js + L"; return 'ok';");
        const bool refused = write.reads == c_Threw;
        EXPECT_EQ(result, refused ? L"threw: Invalid function argument" : L"ok");
        const std::wstring after = In(engine, Read(p, p.name));
        EXPECT_EQ(after, refused ? before : write.reads);
        std::vector<std::wstring> announced;
        if (p.announces && after != before)
            announced.push_back(p.name);
        EXPECT_EQ(m_Notices.names, announced);
    }

    void CheckProperty(Engine engine, const Property& p)
    {
        SCOPED_TRACE(Narrow(p.name));
        // The default, under every spelling.
        for (const std::wstring& name : {std::wstring(p.name), Upper(p.name), Lower(p.name)})
            EXPECT_EQ(In(engine, Read(p, name)), p.byDefault) << Narrow(name);
        // Enumerating the object never lists it twice under other spellings.
        EXPECT_EQ(In(engine, L"var found = 0; for (var key in qor.view) if (key.toLowerCase() == '" + Lower(p.name) +
                                 L"') ++found; return found < 2;"),
                  L"true");
        for (const Write& write : p.limits)
            CheckWrite(engine, p, p.name, write);
        if (p.nonFinite != NonFinite::NotANumber)
            for (const wchar_t* number : {L"NaN", L"Infinity", L"-Infinity"})
            {
                const Write write{Replace(p.nonFiniteJs, L"%1", number),
                                  p.nonFinite == NonFinite::Throws ? c_Threw : In(engine, Read(p, p.name))};
                CheckWrite(engine, p, p.name, write);
            }
        // Back to the default, then the change, announced once, and the same again, announced not at all;
        // the other engine sees it.
        const std::wstring defaultJs = p.defaultJs.empty() ? QuotedIfText(p) : p.defaultJs;
        CheckWrite(engine, p, Lower(p.name), {defaultJs, p.byDefault});
        CheckWrite(engine, p, Upper(p.name), p.change);
        CheckWrite(engine, p, p.name, p.change);
        EXPECT_EQ(In(Other(engine), Read(p, p.name)), p.change.reads);
    }
    static std::wstring QuotedIfText(const Property& p)
    {
        bool number = false;
        QString::fromStdWString(p.byDefault).toDouble(&number);
        const bool literal = number || p.byDefault == L"true" || p.byDefault == L"false";
        return literal ? p.byDefault : L"'" + p.byDefault + L"'";
    }

    PropertyNotices m_Notices;

private:
    void OpenPage()
    {
        m_Page.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(200, 100)));
        QEventLoop loop;
        QObject::connect(m_Page.get(), &QWebView::loadFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        m_Page->load(L"<html><body></body></html>");
        loop.exec();
        ASSERT_EQ(In(Engine::Page, L"return typeof qor.view;"), L"object");
    }

    std::unique_ptr<UIPanel> m_Page;
    ViewObjectModel* m_Connected = nullptr;
};

TEST_P(ViewScriptTableTest, EveryPropertyKeepsItsDefaultLimitsNoticesAndSettingsKey)
{
    const Engine engine = GetParam();
    const std::vector<Property> table = Table();
    Connect();
    for (const Property& p : table)
        CheckProperty(engine, p);
    Disconnect();

    // The next session reads each saved value from its key; the values without a key start afresh.
    NextSession();
    for (const Property& p : table)
    {
        SCOPED_TRACE(Narrow(p.name));
        if (!p.key)
        {
            EXPECT_EQ(In(engine, Read(p, p.name)), p.byDefault);
            continue;
        }
        EXPECT_EQ(Saved(p.section, p.key), p.saved);
        EXPECT_EQ(In(engine, Read(p, p.name)), p.change.reads);
    }
}

TEST_P(ViewScriptTableTest, EveryMethodAnswersUnderEachSpellingWithItsArguments)
{
    const Engine engine = GetParam();
    for (const Method& m : Methods())
    {
        SCOPED_TRACE(Narrow(m.name));
        for (const std::wstring& name : {std::wstring(m.name), Upper(m.name), Lower(m.name)})
            EXPECT_EQ(In(engine, L"return typeof qor.view." + name + L";"), L"function") << Narrow(name);
        EXPECT_EQ(In(engine, m.call), m.gives);
    }
    // A frame whose numbers are not finite makes no plane and changes nothing.
    EXPECT_EQ(In(engine, L"return qor.view.setCPlane({origin: {x: NaN, y: 0, z: 0}, xaxis: {x: 1, y: 0, z: 0}, "
                         L"yaxis: {x: 0, y: 1, z: 0}});"),
              L"threw: Required function argument 1 (coordinate frame) missing.");
    EXPECT_EQ(In(engine, L"return qor.view.getCPlane().origin.x;"), L"0");
    // Without a main window the screenshot is an empty image.
    EXPECT_EQ(In(engine, L"return qor.view.screenshot('Top', true).isValid;"), L"false");
}

// The text a hand-edited or older settings file may hold for the saved value: yes/no words of another
// form, names in other letter cases, trailing zeros.
std::wstring OtherForm(const Property& p)
{
    if (p.saved == L"y")
        return L"True";
    if (p.saved == L"n")
        return L"FALSE";
    if (std::wstring(p.name) == L"axisLabels")
        return Upper(p.saved.c_str());
    bool number = false;
    QString::fromStdWString(p.saved).toDouble(&number);
    if (number)
        return p.saved.find(L'.') == std::wstring::npos ? p.saved : p.saved + L"0";
    return p.saved.find(L',') == std::wstring::npos ? Lower(p.saved.c_str()) : p.saved;
}

class ViewSettingsFileTest : public ScriptDocumentTest
{
};

TEST_F(ViewSettingsFileTest, EveryKeyLoadsInOtherFormsAndIsWrittenBackInItsOwn)
{
    std::map<std::wstring, std::wstring> sections;
    const std::vector<Property> table = Table();
    for (const Property& p : table)
        if (p.key)
            sections[p.section] += std::wstring(p.key) + L"=" + OtherForm(p) + L"\n";
    std::wstring ini;
    for (const auto& [section, lines] : sections)
        ini += L"[" + section + L"]\n" + lines;
    StartWith(Narrow(ini));

    for (int session = 0; session < 2; ++session)
    {
        for (const Property& p : table)
        {
            if (!p.key)
                continue;
            SCOPED_TRACE(Narrow(std::wstring(p.name) + L" in session " + std::to_wstring(session)));
            EXPECT_EQ(Run(Read(p, p.name)), p.change.reads);
            if (session == 1)
                EXPECT_EQ(Saved(p.section, p.key), p.saved);
        }
        Restart();
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ViewScriptTableTest,
                         ::testing::Values(Engine::CommandScript, Engine::Page),
                         [](const ::testing::TestParamInfo<Engine>& info)
                         { return info.param == Engine::Page ? "Page" : "CommandScript"; });
} // namespace
} // namespace view_table
