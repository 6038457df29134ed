// qor.view's display settings from scripts: a settings file with values outside what the setters allow
// loads within their limits, each assignment converts, clamps, refuses or ignores as its property does and
// notifies once, the mesh angle remeshes the document once, the stores the renderer and the object colours
// read follow, and every value survives a save and a restart.

#include "ScriptDocumentTest.h"
#include "objectmodel/ObjectModel.h"
#include "objectmodel/ViewObjectModel.h"
#include "objects/ObjectColors.h"
#include "render/FrameSettings.h"
#include "render/LightingSettings.h"
#include "render/TextSettings.h"
#include "runtime/Log.h"
#include "tessellation/MeshSettings.h"
#include "views/ViewSettings.h"

#include <QString>

namespace
{
class ViewDisplaySettingsTest : public ScriptDocumentTest
{
protected:
    static std::string Text(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }
    static std::wstring Property(const wchar_t* name)
    {
        return Run(std::wstring(L"return qor.view.") + name + L";");
    }
};

TEST_F(ViewDisplaySettingsTest, AFileWithValuesOutsideTheLimitsLoadsWithinThem)
{
    struct Case
    {
        const char* ini;
        const wchar_t* property;
        const wchar_t* loads;
    };
    const Case cases[] = {
        {"[View]\nMeshAngle=5\n", L"meshAngle", L"10"},
        {"[View]\nMeshAngle=60\n", L"meshAngle", L"45"},
        {"[View]\nMeshAngle=0\n", L"meshAngle", L"10"},
        {"[View]\nNoMeshAngleLimit=y\nMeshAngle=5\n", L"meshAngle", L"5"},
        // Without the limit an angle still stays positive.
        {"[View]\nNoMeshAngleLimit=y\nMeshAngle=0\n", L"meshAngle", L"1"},
        {"[View]\nNoMeshAngleLimit=y\nMeshAngle=-5\n", L"meshAngle", L"1"},
        {"[View]\nNoMeshAngleLimit=y\nMeshAngle=nan\n", L"meshAngle", L"10"},
        // Opacities are clamped as the setter clamps, not wrapped.
        {"[Hidden lines]\nHiddenLineOpacity=300\n", L"hiddenLineOpacity", L"255"},
        {"[Hidden lines]\nHiddenLineStyle=Wavy\n", L"hiddenLineStyle", L"Solid"},
        {"[Hidden lines]\nHiddenLineStyle=long dashed\n", L"hiddenLineStyle", L"Long Dashed"},
        {"[View]\nLightingStyle=headlight\n", L"lightingStyle", L"Headlight"},
        {"[View]\nLightingStyle=Spotlight\n", L"lightingStyle", L"Default"},
        {"[View]\nSurfaceColorMode=FIXEDCOLOR\n", L"surfaceColorMode", L"FixedColor"},
        {"[View]\nEdgeColorMode=Tinted\n", L"edgeColorMode", L"ByStyle"},
        {"[View]\nCustomKeyLightLevel=nan\n", L"customKeyLightLevel", L"0.9"},
        {"[View]\nSpecularBrightness=inf\n", L"specularBrightness", L"0.5"},
        {"[View]\nLineWidth=-2\n", L"lineWidth", L"1"},
        {"[View]\nLineWidth=nan\n", L"lineWidth", L"1"},
        {"[View]\nLineWidth=2.5\n", L"lineWidth", L"2.5"},
        // Colours: each number above 255 becomes 255; anything but three numbers keeps the default.
        {"[View]\nBackgroundColor=300,20,20\n", L"viewportBackgroundColor", L"16716820"},
        {"[View]\nBackgroundColor=20,20\n", L"viewportBackgroundColor", L"13686234"},
    };
    for (const Case& c : cases)
    {
        StartWith(c.ini);
        EXPECT_EQ(Property(c.property), c.loads) << c.ini;
    }

    // Each adjusted value is told in the log.
    StartWith("[View]\nMeshAngle=5\n[Hidden lines]\nHiddenLineOpacity=300\n");
    EXPECT_NE(ReadLog().find("[View] MeshAngle=5 is out of range; using 10"), std::string::npos);
    EXPECT_NE(ReadLog().find("[Hidden lines] HiddenLineOpacity=300 is out of range; using 255"),
              std::string::npos);

    StartWith("[View]\nEditFrameOpacity=300\nAxisIconXColor=10,20,30\n");
    EXPECT_EQ(GetFrameSettings().editFrameOpacity, 255);
    EXPECT_EQ(GetTextSettings().axisIconXColor, 0xFF0A141Eu);
    EXPECT_EQ(GetTextSettings().axisIconYColor, 0xFFA0A0A0u) << "opaque whether or not its key is there";
    GetObjectModel()->SaveSettings();
    EXPECT_EQ(Saved(L"View", L"AxisIconXColor"), L"10,20,30");
    EXPECT_EQ(Saved(L"View", L"EditFrameOpacity"), L"255");
    // The limit switch is offered in the file, and saving never writes it.
    EXPECT_EQ(Saved(L"View", L"NoMeshAngleLimit"), L"n");
}

TEST_F(ViewDisplaySettingsTest, AssignmentsConvertClampRefuseOrIgnoreAndNotifyOnce)
{
    PropertyNotices notices;
    GetObjectModel()->GetViewObjectModel()->GetPropertyChangeEventSource().Connect(&notices);
    struct Case
    {
        const wchar_t* assignment;
        const wchar_t* property;
        const wchar_t* readsBack;
    };
    const Case cases[] = {
        {L"hiddenLineOpacity = 300", L"hiddenLineOpacity", L"255"},
        {L"hiddenLineOpacity = -5", L"hiddenLineOpacity", L"0"},
        {L"backgroundImageTransparency = 150", L"backgroundImageTransparency", L"100"},
        {L"hiddenLineStyle = 'long dashed'", L"hiddenLineStyle", L"Long Dashed"},
        {L"hiddenLineStyle = ''", L"hiddenLineStyle", L"Solid"},
        {L"lightingStyle = 'HEADLIGHT'", L"lightingStyle", L"Headlight"},
        {L"lightingStyle = 'Spotlight'", L"lightingStyle", L"Default"},
        {L"shadeMode = 'HIDDENLINEWIREFRAME'", L"shadeMode", L"HiddenLineWireframe"},
        {L"backgroundImageDrawOrder = 'with OBJECTS'", L"backgroundImageDrawOrder", L"With objects"},
        {L"backgroundImageShowIn = 'ortho only'", L"backgroundImageShowIn", L"Ortho only"},
        {L"lineWidth = 0", L"lineWidth", L"1"},
        {L"lineWidth = -1", L"lineWidth", L"1"},
        {L"lineWidth = NaN", L"lineWidth", L"1"},
        {L"surfaceColorMode = 'Darkened'", L"surfaceColorMode", L"Darkened"},
        {L"surfaceFixedColor = 0x102030", L"surfaceFixedColor", L"1056816"},
        {L"edgeColorMode = 'Darkened'", L"edgeColorMode", L"Darkened"},
        {L"edgeLightenFactor = 0.25", L"edgeLightenFactor", L"0.25"},
        {L"meshAngle = 5", L"meshAngle", L"5"},
        // The angle stays positive, whatever is assigned.
        {L"meshAngle = -5", L"meshAngle", L"1"},
        {L"showViewTitles = false", L"showViewTitles", L"false"},
        {L"lightDirection = {x: 0, y: 0, z: -1}", L"lightDirection", L"0,0,-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::wstring(L"qor.view.") + c.assignment + L"; var v = qor.view." + c.property +
                      L"; return v && typeof v === 'object' ? [v.x, v.y, v.z].join() : v;"),
                  c.readsBack)
            << Text(c.assignment);
    const std::vector<std::wstring> expected = {L"hiddenLineOpacity",
                                                L"hiddenLineOpacity",
                                                L"backgroundImageTransparency",
                                                L"hiddenLineStyle",
                                                L"hiddenLineStyle",
                                                L"lightingStyle",
                                                L"lightingStyle",
                                                L"shadeMode",
                                                L"backgroundImageDrawOrder",
                                                L"backgroundImageShowIn",
                                                L"surfaceColorMode",
                                                L"surfaceFixedColor",
                                                L"edgeColorMode",
                                                L"edgeLightenFactor",
                                                L"meshAngle",
                                                L"meshAngle",
                                                L"showViewTitles",
                                                L"lightDirection"};
    EXPECT_EQ(notices.names, expected);
    GetObjectModel()->GetViewObjectModel()->GetPropertyChangeEventSource().Disconnect(&notices, true);

    // What cannot be stored is refused with the field unchanged.
    for (const wchar_t* refused :
         {L"shadeMode = 'Rendered'", L"backgroundImageDrawOrder = 'behind'",
          L"backgroundImageShowIn = 'Top only'", L"lightDirection = 5", L"meshAngle = NaN",
          L"customKeyLightLevel = Infinity", L"lightDirection = {x: NaN, y: 0, z: 0}"})
        EXPECT_NE(Run(std::wstring(L"qor.view.") + refused + L"; return 'stored';")
                      .find(L"Invalid function argument"),
                  std::wstring::npos)
            << Text(refused);
    EXPECT_EQ(Property(L"shadeMode"), L"HiddenLineWireframe");
    EXPECT_EQ(Property(L"meshAngle"), L"1");

    // The readers see the assigned values.
    EXPECT_EQ(GetFrameSettings().hiddenLineOpacity, 0);
    EXPECT_EQ(GetFrameSettings().hiddenLineStyle, LineStyle_Solid);
    EXPECT_FALSE(GetFrameSettings().showViewTitles);
    EXPECT_EQ(GetObjectColorSettings().surfaceColorMode, ObjectColorMode_Darkened);
    EXPECT_EQ(GetObjectColorSettings().edgeLightenFactor, 0.25);
    EXPECT_EQ(GetLightingSettings().lightDirection.z, -1.0);
    MeshSettings mesh;
    GetMeshSettings(mesh);
    EXPECT_EQ(mesh.trimAngleDegrees, 1.0);
    EXPECT_EQ(mesh.srfAngleDegrees, 1.0);
}

TEST_F(ViewDisplaySettingsTest, TheMeshAngleRemeshesOnceAndValuesSurviveARestart)
{
    const std::wstring revision = L"return qor.geometryDatabase.revision;";
    const double before = std::stod(Run(revision));
    Run(L"qor.view.meshAngle = 20;");
    EXPECT_EQ(std::stod(Run(revision)), before + 1) << "one remesh";
    Run(L"qor.view.meshAngle = 20;");
    EXPECT_EQ(std::stod(Run(revision)), before + 1) << "no change, no remesh";

    Run(L"qor.view.lightingStyle = 'CustomLevels'; qor.view.customFillLightLevel = 0.65;"
        L"qor.view.hiddenLinesSelectedOnly = true; qor.view.lockedObjectsColor = 0x405060;"
        L"qor.view.curveColorMode = 'fixedcolor'; qor.view.curveFixedColor = 0xFF0000; qor.view.lineWidth = "
        L"1.5;"
        L"qor.view.viewportBackgroundColor = 0x112233; qor.view.showEditFrame = false;"
        L"qor.view.shadeMode = 'HiddenLineWireframe'; qor.view.backgroundImageTransparency = 40;");
    Restart();
    struct Case
    {
        const wchar_t* property;
        const wchar_t* value;
    };
    // The runtime fields start afresh; the stored ones come back.
    const Case cases[] = {
        {L"meshAngle", L"20"},
        {L"lightingStyle", L"CustomLevels"},
        {L"customFillLightLevel", L"0.65"},
        {L"hiddenLinesSelectedOnly", L"true"},
        {L"lockedObjectsColor", L"4214880"},
        {L"curveColorMode", L"FixedColor"},
        {L"curveFixedColor", L"16711680"},
        {L"lineWidth", L"1.5"},
        {L"viewportBackgroundColor", L"1122867"},
        {L"showEditFrame", L"false"},
        {L"shadeMode", L"Shaded"},
        {L"backgroundImageTransparency", L"0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Property(c.property), c.value) << Text(c.property);
    EXPECT_EQ(GetViewSettings().backgroundColor, 0x112233u);
    EXPECT_FALSE(GetFrameSettings().showEditFrame);
    EXPECT_EQ(GetObjectColorSettings().curveFixedColor, 0xFF0000u);
    EXPECT_EQ(Saved(L"View", L"LineWidth"), L"1.5");

    // Restoring the defaults resets the runtime fields too, but keeps the background-image options.
    Run(L"qor.view.backgroundImageShowIn = 'Ortho only'; qor.view.shadeMode = 'HiddenLineWireframe';"
        L"qor.view.lightDirection = {x: 1, y: 0, z: 0};");
    GetObjectModel()->GetViewObjectModel()->SetDefaults();
    EXPECT_EQ(Property(L"shadeMode"), L"Shaded");
    EXPECT_EQ(Run(L"var d = qor.view.lightDirection; return [d.x, d.y, d.z].join();"), L"1,1,-1");
    EXPECT_EQ(Property(L"backgroundImageShowIn"), L"Ortho only");
    EXPECT_EQ(Property(L"meshAngle"), L"10");
}
} // namespace
