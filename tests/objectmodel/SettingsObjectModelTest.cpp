// qor.settings from scripts: the file-exchange options read from the settings file with their special keys,
// assigned with their vocabularies and refusals, written back; restoring the defaults by category; the path
// of the settings file.

#include "objectmodel/SettingsObjectModel.h"
#include "ScriptDocumentTest.h"
#include "objectmodel/ObjectModel.h"
#include "objectmodel/ViewObjectModel.h"

#include <QString>

namespace
{
using SettingsObjectModelTest = ScriptDocumentTest;

// Compares the script property with the y/n key that stands for it in the file. A file with "n"
// reads as Z-Up, and with no file the value is Y-Up. The file holds only the switch, so the typed
// spelling lives in memory while saving reduces it to "y" or "n".
TEST_F(SettingsObjectModelTest, TheObjOrientationIsKeptAsTheSwapAxesSwitch)
{
    EXPECT_EQ(Run(L"return qor.settings.objExportOrientation;"), L"Y-Up");
    StartWith("[OBJ Export]\nSwapAxes=n\n");
    EXPECT_EQ(Run(L"return qor.settings.objExportOrientation;"), L"Z-Up");
    EXPECT_EQ(GetFileExchangeOptions().objOrientation, L"Z-Up") << "what the OBJ writer reads";

    // Any text is stored as typed; only "Z-Up" in any case keeps the model's axes.
    EXPECT_EQ(Run(L"qor.settings.objExportOrientation = 'z-up'; return qor.settings.objExportOrientation;"),
              L"z-up");
    GetObjectModel()->SaveSettings();
    EXPECT_EQ(Saved(L"OBJ Export", L"SwapAxes"), L"n");
    Run(L"qor.settings.objExportOrientation = 'sideways';");
    GetObjectModel()->SaveSettings();
    // A word that is not Z-Up counts as swapped axes, so 'sideways' is saved as "y" and not
    // refused.
    EXPECT_EQ(Saved(L"OBJ Export", L"SwapAxes"), L"y");
}

TEST_F(SettingsObjectModelTest, VocabulariesTakeTheirNamesAndRefuseOthers)
{
    // One key is in other letters, one is exact and one is unknown. lw96 is recognised as LW96,
    // while 'rounded' falls back to KeepCorners without an error, unlike the same kind of mistake
    // in an assignment.
    StartWith("[LWO]\nVertexNormalsStylev3=lw96\n[SubD Import]\nPatchStyle=MorePatchesFewerControlPoints\n"
              "OpenBoundariesStyle=rounded\n");
    EXPECT_EQ(Run(L"var s = qor.settings; return [s.lwoVertexNormalsStyle, s.subDImportPatchStyle,"
                  L" s.subDImportOpenBoundariesStyle].join('|');"),
              L"LW96|MorePatchesFewerControlPoints|KeepCorners");

    struct Assignment
    {
        const wchar_t* property;
        const wchar_t* value;
        const wchar_t* readsBack;
    };
    // Two sorts of property are mixed here. The style properties accept known names in any case
    // and throw on others, with modo601 and lightwave both stored as LW10. The FBX version and the
    // STL file type keep the text as given. In a refused row the exception skips the return, so
    // Run gives the error text.
    const Assignment assignments[] = {
        {L"lwoVertexNormalsStyle", L"modo601", L"LW10"},
        {L"lwoVertexNormalsStyle", L"MODO", L"Modo"},
        {L"lwoVertexNormalsStyle", L"lightwave", L"LW10"},
        {L"lwoVertexNormalsStyle", L"lw11", L"threw: Invalid function argument"},
        {L"subDImportPatchStyle", L"fewerpatchesmorecontrolpoints", L"FewerPatchesMoreControlPoints"},
        {L"subDImportPatchStyle", L"many", L"threw: Invalid function argument"},
        {L"subDImportOpenBoundariesStyle", L"SMOOTH", L"Smooth"},
        {L"fbxExportVersion", L"2016", L"2016"},
        {L"stlExportFileType", L"whatever", L"whatever"},
    };
    for (const Assignment& a : assignments)
        EXPECT_EQ(Run(std::wstring(L"qor.settings.") + a.property + L" = '" + a.value +
                      L"'; return qor.settings." + a.property + L";"),
                  a.readsBack)
            << QString::fromWCharArray(a.property).toStdString() << " = "
            << QString::fromWCharArray(a.value).toStdString();
    // Each property ended its rows with a refusal, so the values read here come from the last
    // accepted ones: 'lightwave' and 'fewerpatchesmorecontrolpoints'.
    EXPECT_EQ(Run(L"return qor.settings.lwoVertexNormalsStyle + '|' + qor.settings.subDImportPatchStyle;"),
              L"LW10|FewerPatchesMoreControlPoints")
        << "a refused name keeps the value";
    // Infinity is an ordinary number to a script, so the setter has to test the value and not just
    // its type.
    EXPECT_EQ(Run(L"qor.settings.objExportScaleFactor = Infinity; return qor.settings.objExportScaleFactor;"),
              L"threw: Invalid function argument");

    // The file's names are the three written ones: modo601 there keeps the default (LW10 as well).
    StartWith("[LWO]\nVertexNormalsStylev3=modo601\n");
    EXPECT_EQ(GetFileExchangeOptions().lwoVertexNormalsStyle, LwoVertexNormalsStyle_LW10);
}

// Broken values keep their defaults and spoil no other key or section; the old analytic switch goes at the
// first save; everything assigned survives a restart.
TEST_F(SettingsObjectModelTest, BrokenValuesKeepDefaultsAndTheSectionsSurviveARestart)
{
    // Good keys are placed between and after broken ones, so a reader that gave up at the first
    // bad value would miss WriteMtlFile, WriteBlankedObjects or the grid size.
    StartWith("[OBJ Export]\nScale=large\nWriteMtlFile=n\nNumDecimalPlaces=-1\n[SubD Import]\nScaleFactor=nan\n"
              "UseMaterials=perhaps\n[NURBS Export]\nWriteAnalytics=y\nWriteBlankedObjects=y\n"
              "[Grid]\nGridSize=2.5\n");
    const FileExchangeOptions& options = GetFileExchangeOptions();
    EXPECT_EQ(options.objScale, 1.0);
    EXPECT_FALSE(options.objWriteMtlFile);
    // A number that parses can still be out of range: -1 decimal places gives the default of 8.
    EXPECT_EQ(options.objNumDecimalPlaces, 8u);
    // The text "nan" must not get through as a number, since it would spoil each coordinate it
    // scales.
    EXPECT_EQ(options.subDScaleFactor, 1.0);
    // The default here is on, so an unreadable switch must keep its default and not simply turn
    // off.
    EXPECT_TRUE(options.subDUseMaterials);
    EXPECT_TRUE(options.nurbsWriteBlankedObjects);
    EXPECT_EQ(Run(L"return qor.grid.size;"), L"2.5");

    Run(L"var s = qor.settings; s.objExportScaleFactor = 25.4; s.lwoScaleToMeters = true;"
        L" s.igesWriteSolidsAs = 'Separate surfaces';");
    // The assignments so far exist only in memory. Restart destroys the document, writes the file
    // and loads it again, so the checks below see what was stored.
    Restart();
    // The key was in the loaded file, so it is gone only because saving removes it. Writing the
    // current keys over the old ones would have left it there.
    EXPECT_EQ(Saved(L"NURBS Export", L"WriteAnalytics"), L"<absent>");
    EXPECT_EQ(Saved(L"OBJ Export", L"Scale"), L"25.4");
    // This key was neither in the file nor assigned, so saving also writes values that are still
    // at their defaults.
    EXPECT_EQ(Saved(L"SubD Import", L"PatchStyle"), L"FewerPatchesMoreControlPoints");
    EXPECT_EQ(Run(L"var s = qor.settings; return [s.objExportScaleFactor, s.lwoScaleToMeters, s.igesWriteSolidsAs,"
                  L" s.objExportWriteMtlFile, qor.grid.size].join('|');"),
              L"25.4|true|Separate surfaces|false|2.5");
}

TEST_F(SettingsObjectModelTest, RestoreDefaultsTouchesOnlyTheNamedCategory)
{
    // Each value belongs to a category or serves as a bystander, and the read script lists them in
    // the same order. A restore then shows as a change in its own position only.
    const wchar_t* const change = L"qor.view.linkOrthoViews = true; qor.grid.size = 4; qor.ui.fontSize = 15;"
                                  L" qor.settings.fbxExportVersion = '2011'; qor.drawingAids.objectSnapRadius = 30;"
                                  L" qor.drawingAids.gridSnap = true;";
    const wchar_t* const read = L"return [qor.view.linkOrthoViews, qor.grid.size, qor.ui.fontSize,"
                                L" qor.settings.fbxExportVersion, qor.drawingAids.objectSnapRadius,"
                                L" qor.drawingAids.gridSnap].join('|');";
    Run(change);
    // The later comparisons assume this starting state, so the test stops here if it is not
    // reached.
    ASSERT_EQ(Run(read), L"true|4|15|2011|30|true");

    // Separate receivers show which object announced a restore. They are connected after the
    // changes, whose own notices would otherwise be counted.
    PropertyNotices view, settings;
    ObjectModel* root = GetObjectModel();
    root->GetViewObjectModel()->GetPropertyChangeEventSource().Connect(&view);
    root->GetSettingsObjectModel()->GetPropertyChangeEventSource().Connect(&settings);
    Run(L"qor.settings.restoreDefaults('colors');");
    EXPECT_EQ(Run(read), L"true|4|15|2011|30|true") << "a word that names no category";
    Run(L"qor.settings.restoreDefaults('View');");
    EXPECT_EQ(Run(read), L"false|4|15|2011|30|true");
    // Restoring a category sends one notice for the whole of it. The exact comparison also shows
    // that the unknown word 'colors' sent none to the view.
    EXPECT_EQ(view.names, std::vector<std::wstring>{L""});
    Run(L"qor.settings.restoreDefaults('IMPORTEXPORT');");
    // Only the FBX version moves, from 2011 to 2013. The grid size and the font size stay changed
    // through all the named restores in this test.
    EXPECT_EQ(Run(read), L"false|4|15|2013|30|true");
    EXPECT_EQ(settings.names, std::vector<std::wstring>{L""});
    // The snap options go back; the grid-snap switch is the user's and stays.
    Run(L"qor.settings.restoreDefaults('snaps');");
    EXPECT_EQ(Run(read), L"false|4|15|2013|15|true");
    // The restores below would notify these local receivers again, so they are taken off once
    // their lists have been checked.
    root->GetViewObjectModel()->GetPropertyChangeEventSource().Disconnect(&view, true);
    root->GetSettingsObjectModel()->GetPropertyChangeEventSource().Disconnect(&settings, true);

    // The named restores have already reset some values, so all are changed again. Otherwise the
    // full restore would have less to prove.
    Run(change);
    Run(L"qor.settings.restoreDefaults();");
    // The grid size goes from 4 to 1 and the font size from 15 to 12 for the first time here. Grid
    // snap stays on even when everything is restored.
    EXPECT_EQ(Run(read), L"false|1|12|2013|15|true") << "every category";
    Run(change);
    Run(L"qor.settings.restoreDefaults('all');");
    EXPECT_EQ(Run(read), L"false|1|12|2013|15|true");
}

TEST_F(SettingsObjectModelTest, TheIniPathIsTheFileInUse)
{
    // The script must get back the very path the fixture passed to SetIniFile, character for
    // character.
    EXPECT_EQ(Run(L"return qor.settings.getIniPath();"), IniPath());
}
} // namespace
