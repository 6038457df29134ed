// qor.selection from scripts: the selection preferences read from the settings file, assigned with their
// conversions and notices, written back and read again by the next session; the selection filters by type,
// style and name with the argument errors.

#include "objectmodel/SelectionObjectModel.h"
#include "ScriptDocumentTest.h"
#include "database/GeometryDatabase.h"
#include "database/SelectionFilters.h"
#include "database/SelectionSettings.h"
#include "database/Styles.h"
#include "objectmodel/ObjectModel.h"
#include "objects/PointObject.h"

#include <QString>

namespace
{
// Drives qor.selection through Run, which executes script text, and checks the outcome on the C++
// side as well: the SelectionSettings object, the stored keys through Saved, and the global
// selection filters. The first test walks one settings object through four sessions, from defaults
// to malformed values to good values to a restart. The second builds up filters over several Run
// calls, so its steps depend on their order. The settings and the filters are reached through free
// functions and not through the fixture, which is why the fixture has its own cleanup.
class SelectionObjectModelTest : public ScriptDocumentTest
{
protected:
    // The filters are cleared while the document still exists, then the base class destroys it. A
    // filter left behind could reach the next test, and the filter test starts by expecting none.
    void TearDown() override
    {
        GetSelectionFilters().Clear();
        ScriptDocumentTest::TearDown();
    }
    // Failure messages go to a narrow stream, so wide text is converted first.
    static std::string Text(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }
};

// The reference to the settings is taken once and read again after each new session, so loading
// has to refill the same object and not replace it.
TEST_F(SelectionObjectModelTest, PreferencesLoadAssignNotifyAndSurviveARestart)
{
    // Without the section every preference has its default, and saving writes them all.
    const SelectionSettings& settings = GetSelectionSettings();
    EXPECT_EQ(settings.hitTestRadius, 12);
    EXPECT_EQ(Run(L"return qor.selection.multipleSelectMode + '|' + qor.selection.windowSelectMode;"),
              L"Always|Combo");
    // Saved looks in the settings store and not at the live object. The temporary folder is new
    // for each test, so without this save the keys below would read as absent.
    GetObjectModel()->SaveSettings();
    // The hit-test radius is kept under View, apart from the other preferences, which are under
    // Selection.
    EXPECT_EQ(Saved(L"View", L"SelectionHitTestRadius"), L"12");
    EXPECT_EQ(Saved(L"Selection", L"MultipleSelectMode"), L"Always");
    EXPECT_EQ(Saved(L"Selection", L"WindowSelectMode_Combo_Intersect_Contained"), L"Combo");
    // A switch that is off is written out as "n" and not left out of the file.
    for (const wchar_t* key :
         {L"DisablePreselectionHighlighting", L"DisablePreselectionHighlightingExceptCurves",
          L"DisableSelectionEdgeFlash", L"DisableObjectDrag"})
        EXPECT_EQ(Saved(L"Selection", key), L"n") << Text(key);

    // Malformed values keep their defaults.
    StartWith("[View]\nSelectionHitTestRadius=-3\n[Selection]\nMultipleSelectMode=sometimes\n"
              "WindowSelectMode_Combo_Intersect_Contained=\nDisableObjectDrag=perhaps\n");
    // Each key fails in its own way: a negative radius, an unknown word, an empty value, and a
    // switch that is neither "y" nor "n". None of them may reach the settings.
    EXPECT_EQ(settings.hitTestRadius, 12);
    EXPECT_EQ(settings.multipleSelectMode, MultipleSelectMode_Always);
    EXPECT_EQ(settings.windowSelectMode, L"Combo");
    EXPECT_FALSE(settings.disableObjectDrag);

    StartWith("[View]\nSelectionHitTestRadius=20\n[Selection]\nMultipleSelectMode=onlywithshiftkey\n"
              "WindowSelectMode_Combo_Intersect_Contained=Contained\nDisableSelectionEdgeFlash=y\n");
    EXPECT_EQ(settings.hitTestRadius, 20);
    // The file spells the mode in lower case, yet it is recognised, and the script below reads it
    // back in its standard spelling.
    EXPECT_TRUE(settings.ReplacesWithoutShift());
    EXPECT_TRUE(settings.disableSelectionEdgeFlash);
    EXPECT_EQ(Run(L"return qor.selection.multipleSelectMode;"), L"OnlyWithShiftKey");

    // The receiver is connected only now, so loading the file leaves no notice in the list.
    PropertyNotices notices;
    GetObjectModel()->GetSelectionObjectModel()->GetPropertyChangeEventSource().Connect(&notices);
    struct Assignment
    {
        const wchar_t* property;
        const wchar_t* value;
        const wchar_t* readsBack;
    };
    // The rows run in order and each starts from the value the row before it left. The first
    // starts from OnlyWithShiftKey and the first window row from Contained, both loaded from the
    // file above.
    const Assignment assignments[] = {
        // Any word other than the shift mode means "Always"; an empty text is ignored.
        {L"multipleSelectMode", L"sometimes", L"Always"},
        {L"multipleSelectMode", L"", L"Always"},
        {L"multipleSelectMode", L"ONLYWITHSHIFTKEY", L"OnlyWithShiftKey"},
        {L"multipleSelectMode", L"OnlyWithShiftKey", L"OnlyWithShiftKey"},
        // The stored spelling stays when only the case differs; any other word is kept as given.
        {L"windowSelectMode", L"CONTAINED", L"Contained"},
        {L"windowSelectMode", L"", L"Contained"},
        {L"windowSelectMode", L"crossing", L"crossing"},
    };
    for (const Assignment& a : assignments)
        EXPECT_EQ(Run(std::wstring(L"qor.selection.") + a.property + L" = '" + a.value +
                      L"'; return qor.selection." + a.property + L";"),
                  a.readsBack)
            << Text(a.property) << " = " << Text(a.value);
    // Seven assignments give three notices, because only a real change is announced:
    // OnlyWithShiftKey to Always, Always back to OnlyWithShiftKey, and Contained to crossing. A
    // row that leaves the value as it was sends nothing.
    const std::vector<std::wstring> expected = {L"multipleSelectMode", L"multipleSelectMode",
                                                L"windowSelectMode"};
    EXPECT_EQ(notices.names, expected);
    // The receiver is a local object and the restart below ends the session, so it is disconnected
    // first.
    GetObjectModel()->GetSelectionObjectModel()->GetPropertyChangeEventSource().Disconnect(&notices, true);
    // The click and window selection read the same fields.
    EXPECT_EQ(settings.windowSelectMode, L"crossing");

    // Nothing calls SaveSettings after the assignments, so the shutdown itself has to store them.
    // The radius of 20 and the edge-flash switch came from the file and were never assigned, and
    // they must come through the rewrite too.
    Restart();
    EXPECT_EQ(settings.hitTestRadius, 20);
    EXPECT_TRUE(settings.disableSelectionEdgeFlash);
    EXPECT_EQ(Run(L"return qor.selection.multipleSelectMode + '|' + qor.selection.windowSelectMode;"),
              L"OnlyWithShiftKey|crossing");
}

TEST_F(SelectionObjectModelTest, FiltersByTypeStyleAndNameWithTheirArgumentErrors)
{
    EXPECT_EQ(Run(L"return qor.selection.anySelectionFilter();"), L"false");
    // The filter kind and the type name are both matched without regard to case. Asking about one
    // kind looks at that kind alone, so a type filter does not count as a style filter.
    EXPECT_EQ(
        Run(L"qor.selection.setFilter('types', 'curves', true);"
            L"return [qor.selection.isFilterActive('TYPES', 'CuRvEs'), "
            L"qor.selection.anySelectionFilter('TYPES'),"
            L" qor.selection.anySelectionFilter('styles'), qor.selection.anySelectionFilter('')].join();"),
        L"true,true,false,true");

    // A point does not pass a curve filter; with the filters cleared it does.
    GetGeometryDatabase()->AddObject(CreatePointObject({1, 2, 3}));
    // The curve filter set by the earlier script is still in force, since filters outlast a single
    // Run. The script stores the first answer before it clears them, giving false, then true for
    // the same point.
    EXPECT_EQ(Run(L"var point = qor.geometryDatabase.getObjects().item(0);"
                  L"var before = qor.selection.passesSelectionFilter(point);"
                  L"qor.selection.clearSelectionFilters();"
                  L"return before + ',' + qor.selection.passesSelectionFilter(point) + ',' +"
                  L" qor.selection.anySelectionFilter();"),
              L"false,true,false");

    // The count serves twice: index 0 must exist for the style filter below, and the count itself
    // is the first index past the end, used in the error table.
    const size_t styles = GetObjectStyleManager().GetStyles().size();
    ASSERT_GT(styles, 0u);
    const std::wstring count = std::to_wstring(styles);
    // Styles are filtered by index and names by text. Unlike type names, object names are
    // case-sensitive: a filter on 'Rail' is not active for 'rail'.
    EXPECT_EQ(
        Run(L"qor.selection.setFilter('styles', 0, true); qor.selection.setFilter('names', 'Rail', true);"
            L"return [qor.selection.isFilterActive('styles', 0), qor.selection.isFilterActive('names', "
            L"'Rail'),"
            L" qor.selection.isFilterActive('names', 'rail'), "
            L"qor.selection.anySelectionFilter('names')].join();"),
        L"true,true,false,true");

    struct Case
    {
        // An owning string, because one row is put together at run time from the style count.
        std::wstring call;
        const wchar_t* thrown;
    };
    // An argument left out is reported by its number and expected type, while one that is present
    // but unusable is invalid: null and 3 count as given. For styles, both -1 and the count lie
    // just outside the valid indices.
    const Case cases[] = {
        {L"qor.selection.anySelectionFilter('colors')", L"Invalid function argument"},
        {L"qor.selection.isFilterActive()", L"Required function argument 1 (string) missing."},
        {L"qor.selection.isFilterActive('types')", L"Required function argument 2 (variant) missing."},
        {L"qor.selection.setFilter('types', 'curves')", L"Required function argument 3 (boolean) missing."},
        {L"qor.selection.setFilter('colors', 'curves', true)", L"Invalid function argument"},
        {L"qor.selection.setFilter('types', 'wires', true)", L"Invalid function argument"},
        {L"qor.selection.isFilterActive('types', 'wires')", L"Invalid function argument"},
        {L"qor.selection.setFilter('styles', " + count + L", true)", L"Invalid function argument"},
        {L"qor.selection.isFilterActive('styles', -1)", L"Invalid function argument"},
        {L"qor.selection.passesSelectionFilter()", L"Required function argument 1 (geomobject) missing."},
        {L"qor.selection.passesSelectionFilter(qor.view)", L"Invalid function argument"},
        {L"qor.selection.passesSelectionFilter(null)", L"Invalid function argument"},
        {L"qor.selection.passesSelectionFilter(3)", L"Invalid function argument"},
    };
    for (const Case& c : cases)
    {
        // The trailing return makes a call that does not throw give a text without "threw: ", so
        // it fails both checks below. The message is searched for and not compared whole, so a
        // longer one also passes.
        const std::wstring result = Run(c.call + L"; return 'no exception';");
        EXPECT_NE(result.find(L"threw: "), std::wstring::npos) << Text(c.call) << " gave " << Text(result);
        EXPECT_NE(result.find(c.thrown), std::wstring::npos) << Text(c.call) << " gave " << Text(result);
    }
    // The failed calls changed no filter.
    EXPECT_EQ(GetSelectionFilters().styles.size(), 1u);
    // Types were emptied by clearSelectionFilters and the refused calls with 'curves' and 'wires'
    // added nothing. The one style left is index 0, set before the table ran.
    EXPECT_TRUE(GetSelectionFilters().types.empty());
}
} // namespace
