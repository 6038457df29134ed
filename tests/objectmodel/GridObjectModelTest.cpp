// qor.grid from scripts: the grid preferences read from the settings file, assigned by their rules with their
// notices, restored to the defaults, written back and read again by the next session; the stores that the
// viewports, the renderer and the point picker read follow.

#include "objectmodel/GridObjectModel.h"
#include "ScriptDocumentTest.h"
#include "objectmodel/ObjectModel.h"
#include "picking/DrawingAids.h"
#include "render/FrameSettings.h"
#include "views/ViewSettings.h"

#include <QString>

namespace
{
using GridObjectModelTest = ScriptDocumentTest;

// Narrows script text to UTF-8 so that it can be streamed into the test failure messages.
std::string Text(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// Joins the properties with "|" so that one string comparison covers them all. The order here must
// match the order of the values in c_Defaults; a property added to one needs its value at the same
// place in the other.
const wchar_t* const c_ReadAll =
    L"var g = qor.grid; return [g.display, g.sections, g.accentedLineFrequency, g.size, g.snapSize, g.lineWidth,"
    L" g.accentedLineWidth, g.lineColor, g.accentedLineColor, g.lineStyle, g.accentedLineStyle, g.showXYAxes,"
    L" g.xAxisColor, g.yAxisColor, g.zAxisColor, g.showGridZAxisIn3DView].join('|');";

// 0xC0C5CA and 0xB5BABF.
const wchar_t* const c_Defaults =
    L"true|150|5|1|1|1|1|12633546|12633546|Dashed|Solid|true|11909823|11909823|11909823|false";

TEST_F(GridObjectModelTest, ANewSettingsFileGivesTheDefaultsAndSavesThem)
{
    EXPECT_EQ(Run(c_ReadAll), c_Defaults);
    // Scripts see the colour as plain red, green and blue, 12633546 or 0xC0C5CA, while the
    // renderer's store also carries full alpha in the top byte, hence 0xFFC0C5CA.
    EXPECT_EQ(GetFrameSettings().grid.lineColor, 0xFFC0C5CAu) << "stored opaque";
    GetObjectModel()->SaveSettings();
    EXPECT_EQ(Saved(L"Grid", L"GridSize"), L"1.0");
    EXPECT_EQ(Saved(L"Grid", L"NumSections"), L"150");
    // The file holds colours as decimal red, green and blue: 0xC0, 0xC5 and 0xCA are 192, 197 and
    // 202.
    EXPECT_EQ(Saved(L"Grid", L"LineColor"), L"192,197,202");
    EXPECT_EQ(Saved(L"Grid", L"GridXAxisColor"), L"181,186,191");
    EXPECT_EQ(Saved(L"Grid", L"LineStyle"), L"Dashed");
    EXPECT_EQ(Saved(L"Grid", L"ShowGridInOrthoViewsOnly"), L"n");
    EXPECT_EQ(Saved(L"Grid", L"LineWidth"), L"1.0");
}

TEST_F(GridObjectModelTest, AssignmentsFollowTheirRulesNotifyAndSurviveARestart)
{
    PropertyNotices notices;
    GetObjectModel()->GetGridObjectModel()->GetPropertyChangeEventSource().Connect(&notices);
    struct Assignment
    {
        const wchar_t* property;
        const wchar_t* value;
        const wchar_t* readsBack;
        bool notifies;
    };
    // The rows build on each other, so their order matters. A refused value leaves the one before
    // it: size stays 1 after 0, and -2 after 'wide'. A notice depends on the value really
    // changing: 'wavy' falls back to Solid, which is news for lineStyle (Long Dashed until then)
    // but not for accentedLineStyle, which was Solid already.
    const Assignment assignments[] = {
        {L"size", L"0", L"1", false},
        {L"size", L"-2", L"-2", true},
        {L"size", L"'wide'", L"-2", false},
        {L"snapSize", L"0.25", L"0.25", true},
        {L"sections", L"0", L"150", false},
        {L"sections", L"20", L"20", true},
        {L"accentedLineFrequency", L"0", L"0", true},
        {L"lineWidth", L"0", L"1", false},
        {L"lineWidth", L"2.5", L"2.5", true},
        // Red 18, green 52, blue 86.
        {L"lineColor", L"0x123456", L"1193046", true},
        {L"lineStyle", L"'long dashed'", L"Long Dashed", true},
        {L"accentedLineStyle", L"'wavy'", L"Solid", false},
        {L"lineStyle", L"'wavy'", L"Solid", true},
        {L"showXYAxes", L"false", L"false", true},
        {L"DISPLAY", L"true", L"true", false},
    };
    std::vector<std::wstring> expected;
    for (const Assignment& a : assignments)
    {
        // Assigns and reads back in one script, so a refused assignment that threw would give the
        // exception's text here instead of the kept value.
        EXPECT_EQ(Run(std::wstring(L"qor.grid.") + a.property + L" = " + a.value + L"; return qor.grid." +
                      a.property + L";"),
                  a.readsBack)
            << Text(a.property) << " = " << Text(a.value);
        // Names are gathered in assignment order, so the comparison after the loop catches
        // missing, extra and misordered notices alike.
        if (a.notifies)
            expected.push_back(a.property);
    }
    EXPECT_EQ(notices.names, expected);
    // The listener is a local of this test, so it is taken off the event source before it goes
    // away.
    GetObjectModel()->GetGridObjectModel()->GetPropertyChangeEventSource().Disconnect(&notices, true);

    // What the viewports, the renderer and the picker read.
    EXPECT_EQ(GetGridSettings().gridSize, -2);
    EXPECT_EQ(GetGridSettings().numSections, 20);
    EXPECT_EQ(GetGridSettings().accentedFrequency, 0);
    EXPECT_EQ(GetDrawingAids().snapSize, 0.25);
    EXPECT_EQ(GetFrameSettings().grid.lineColor, 0xFF123456u);
    EXPECT_EQ(GetFrameSettings().grid.lineStyle, LineStyle_Solid);

    // No SaveSettings call comes before the restart: the assigned values have to reach the next
    // session without one.
    Restart();
    EXPECT_EQ(Run(L"var g = qor.grid; return [g.size, g.snapSize, g.sections, g.accentedLineFrequency,"
                  L" g.lineWidth, g.lineColor, g.showXYAxes].join('|');"),
              L"-2|0.25|20|0|2.5|1193046|false");
    EXPECT_EQ(Saved(L"Grid", L"SnapSize"), L"0.25");
}

TEST_F(GridObjectModelTest, RestoreDefaultsBringsEveryDefaultBackWithOneNotice)
{
    // These changes are made before the listener is connected, so their own notices don't count
    // towards the single one expected below.
    Run(L"var g = qor.grid; g.size = 5; g.sections = 3; g.lineStyle = 'Dotted'; g.zAxisColor = 0xFF0000;"
        L" g.showGridZAxisIn3DView = true;");
    PropertyNotices notices;
    GridObjectModel* grid = GetObjectModel()->GetGridObjectModel();
    grid->GetPropertyChangeEventSource().Connect(&notices);
    grid->RestoreDefaults();
    // The one notice carries an empty property name rather than one name for each restored
    // property.
    EXPECT_EQ(notices.names, std::vector<std::wstring>{L""});
    grid->GetPropertyChangeEventSource().Disconnect(&notices, true);
    EXPECT_EQ(Run(c_ReadAll), c_Defaults);
    EXPECT_EQ(GetFrameSettings().grid.zAxisColor, 0xFFB5BABFu);
}

// Broken values keep their defaults (with a line in the log) and spoil neither the other keys nor other
// sections; a style name that is not one of the four is "Solid", an empty one keeps the default.
TEST_F(GridObjectModelTest, BrokenValuesOfTheFileKeepTheirDefaults)
{
    // Valid keys among the broken ones must still be taken: AccentedFrequency gives 10 instead of
    // the default 5, and the colour 1,2,3 gives 1*65536 + 2*256 + 3 = 66051.
    StartWith("[Grid]\nGridSize=wide\nSnapSize=inf\nNumSections=-4\nAccentedFrequency=10\nLineWidth=0\n"
              "LineColor=red\nAccentedLineColor=1,2,3\nLineStyle=wavy\nAccentedLineStyle=\nShowGrid=perhaps\n"
              "[Selection]\nMultipleSelectMode=OnlyWithShiftKey\n");
    EXPECT_EQ(Run(L"var g = qor.grid; return [g.size, g.snapSize, g.sections, g.accentedLineFrequency,"
                  L" g.lineWidth, g.lineColor, g.accentedLineColor, g.lineStyle, g.accentedLineStyle,"
                  L" g.display].join('|');"),
              L"1|1|150|10|1|12633546|66051|Solid|Solid|true");
    EXPECT_EQ(Run(L"return qor.selection.multipleSelectMode;"), L"OnlyWithShiftKey");

    // An empty LineStyle tells the two style rules apart, since its default is Dashed and not the
    // Solid that unknown names give. 3000000000 is beyond a signed 32-bit integer (at most
    // 2147483647) and gives the default 150, not a clamped or wrapped number.
    StartWith("[Grid]\nLineStyle=\nAccentedLineStyle=DOTTED\nNumSections=3000000000\n");
    EXPECT_EQ(Run(L"return qor.grid.lineStyle + '|' + qor.grid.accentedLineStyle + '|' + qor.grid.sections;"),
              L"Dashed|Dotted|150");
}
} // namespace
