// Every entry of the drawing-aids, ui, selection, grid, command and settings objects, the root's children
// and the shortcut-key object as command scripts (JavaScriptCore) and pages (QtWebKit) meet it: its kind
// under three spellings, the value it starts with, the limits a write goes through, non-finite numbers
// refused, a notice under its name for a change and none for a write that changes nothing, and the
// settings key it is kept under across sessions.

#include "ScriptDocumentTest.h"

#include "../ui/PanelTestPages.h"

#include "objectmodel/DrawingAidsObjectModel.h"
#include "objectmodel/GridObjectModel.h"
#include "objectmodel/ObjectModel.h"
#include "objectmodel/SelectionObjectModel.h"
#include "objectmodel/SettingsObjectModel.h"
#include "objectmodel/UIObjectModel.h"
#include "objectmodel/CommandObjectModel.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"

#include <QFile>
#include <QRegularExpression>
#include <QWebFrame>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace
{
// Selects the checks an entry goes through: Method leads to CheckCall, Get to CheckReadOnly and
// Put to CheckWrites. ReadAll compares Put entries only, so a value that must survive a restart
// has to be listed as Put.
enum class Kind
{
    Get,
    Put,
    Method
};

// A write and the value read back after it, as JSON: "threw" when the write fails, "=" when it leaves
// the value as it was.
struct Case
{
    // Script source pasted to the right of an assignment, so text needs its own quotes: "'yes'"
    // writes a string, "true" a boolean and "0x11223344" a number.
    std::string write;
    // Compared as text with what show() returns, so a string keeps its JSON double quotes, as in
    // "\"Solid\"". Cases run in order and "=" refers to the value left by the case before: for
    // gridSnap, 'FALSE' follows '' and must still read false.
    std::string read;
};

// The helper functions below fill this by position, so moving or inserting a member means changing
// each of their return lists. Members they leave out keep the defaults given here.
struct Entry
{
    // Empty for the root itself; Object() then gives "qor" instead of "qor." and a name.
    std::string object;
    std::string name;
    Kind kind;
    // Methods: the number of arguments that must be given; with none the call fails.
    int required = 0;
    // The value a fresh session reads (a method called without arguments gives it); empty: not checked.
    std::string initial;
    // Section and key together name the saved setting. An empty key states that the property is
    // not kept, and the restart test then expects its initial value to come back.
    std::wstring section;
    std::wstring key;
    // Order matters, since each case starts from the value left by the previous one. The last one
    // also decides what the restart test sees, so ending on something other than the default makes
    // that test stronger.
    std::vector<Case> cases;
    // A number: NaN and the infinities are refused.
    bool number = false;
    // Writes are not announced.
    bool silent = false;
};

// The expected result travels in the initial member. It is looked at only when required is 0; a
// method with required 0 and no result has its kind checked but is never called, which suits those
// with side effects.
Entry Method(std::string object, std::string name, int required = 0, std::string result = "")
{
    return {std::move(object), std::move(name), Kind::Method, required, std::move(result)};
}

// Passing "threw" as the initial value states that reading the property fails in a session without
// a running command UI or dialog, and CheckKind then accepts the failure. An empty one leaves the
// value unchecked.
Entry Getter(std::string object, std::string name, std::string initial = "")
{
    return {std::move(object), std::move(name), Kind::Get, 0, std::move(initial)};
}

// The general form for writable properties, which Number and Flag build on. It has no parameter
// for silent, so an entry that needs it is changed after it has been built.
Entry Property(std::string object, std::string name, std::string initial, std::wstring section, std::wstring key,
               std::vector<Case> cases, bool number = false)
{
    return {std::move(object), std::move(name), Kind::Put, 0, std::move(initial), std::move(section),
            std::move(key), std::move(cases), number};
}

// Sets the number member, so that CheckWrites goes on to try NaN and both infinities once the
// listed cases are done.
Entry Number(std::string object, std::string name, std::string initial, std::wstring section, std::wstring key,
             std::vector<Case> cases)
{
    return Property(std::move(object), std::move(name), std::move(initial), std::move(section), std::move(key),
                    std::move(cases), true);
}

// A switch: the opposite of its default sticks.
Entry Flag(std::string object, std::string name, bool initial, std::wstring section = L"", std::wstring key = L"")
{
    // With an initial value of true this gives the single case {"false", "false"}. The flag is
    // thus left away from its default, and the restart test can tell a value that was read back
    // from one that merely started over.
    const std::string other = initial ? "false" : "true";
    return Property(std::move(object), std::move(name), initial ? "true" : "false", std::move(section),
                    std::move(key), {{other, other}});
}

// Built on the first call and kept until the program ends, so the pointers AllEntries takes into
// it stay valid. The cases for objectSnapRadius show both limits and whole numbers: 2000000
// becomes 1000000, -5 becomes 0 and 20.7 becomes 20. Here a colour keeps all four bytes:
// 0x11223344 reads 287454020.
const std::vector<Entry>& DrawingAidsEntries()
{
    const std::string o = "drawingAids";
    const std::wstring s = L"Drawing Aids";
    static const std::vector<Entry> entries = {
        Property(o, "gridSnap", "false", s, L"GridSnap", {{"'false'", "false"}, {"'yes'", "true"}, {"''", "false"},
                                                          {"'FALSE'", "="}, {"true", "true"}}),
        Flag(o, "straightSnap", true, s, L"StraightSnap"),
        Number(o, "straightSnapActivateDistance", "6", s, L"StraightSnapActivateDistance", {{"-4", "0"}, {"9", "9"}}),
        Number(o, "straightSnapKeepActiveDistance", "12", s, L"StraightSnapKeepActiveDistance", {{"20", "20"}}),
        Flag(o, "straightSnapEnableVertical", true, s, L"StraightSnapVertical"),
        Flag(o, "straightSnapEnableTangent", true, s, L"StraightSnapTangent"),
        Flag(o, "straightSnapEnablePerpendicular", true, s, L"StraightSnapPerpendicular"),
        Flag(o, "straightSnapEnableSurfaceNormal", true, s, L"StraightSnapSurfaceNormal"),
        Number(o, "straightSnapAngle", "90", s, L"StraightSnapAngle", {{"-30", "-30"}, {"45", "45"}}),
        Number(o, "straightSnapLineWidth", "1", s, L"StraightSnapLineWidth", {{"0", "="}, {"-2", "="}, {"2.5", "2.5"}}),
        Number(o, "straightSnapLineColor", "1728053248", s, L"StraightSnapLineColor", {{"0x11223344", "287454020"}}),
        Property(o, "straightSnapLineStyle", "\"Long Dashed\"", s, L"StraightSnapLineStyle",
                 {{"'nope'", "\"Solid\""}, {"'dashed'", "\"Dashed\""}}),
        Flag(o, "objectSnap", true, s, L"ObjectSnap"),
        Flag(o, "objectSnapOrigin", true, s, L"ObjectSnapOrigin"),
        Flag(o, "objectSnapAxis", true, s, L"ObjectSnapAxis"),
        Flag(o, "objectSnapEnd", true, s, L"ObjectSnapEnd"),
        Flag(o, "objectSnapMid", true, s, L"ObjectSnapMid"),
        Flag(o, "objectSnapCen", true, s, L"ObjectSnapCen"),
        Flag(o, "objectSnapInt", true, s, L"ObjectSnapInt"),
        Flag(o, "objectSnapQuad", true, s, L"ObjectSnapQuad"),
        Flag(o, "objectSnapPt", true, s, L"ObjectSnapPt"),
        Flag(o, "objectSnapOn", true, s, L"ObjectSnapOn"),
        Flag(o, "objectSnapOnSrf", true, s, L"ObjectSnapOnSrf"),
        Flag(o, "objectSnapPerp", true, s, L"ObjectSnapPerp"),
        Flag(o, "objectSnapTan", true, s, L"ObjectSnapTan"),
        Flag(o, "objectSnapPerpPerp", true, s, L"ObjectSnapPerpPerp"),
        Flag(o, "objectSnapTanTan", true, s, L"ObjectSnapTanTan"),
        Flag(o, "objectSnapUseApparentIntersections", true, s, L"ObjectSnapUseApparentIntersections"),
        Number(o, "objectSnapRadius", "15", s, L"ObjectSnapRadius",
               {{"2000000", "1000000"}, {"-5", "0"}, {"20.7", "20"}}),
        Flag(o, "objectSnapShowMarkers", true, s, L"ObjectSnapShowMarkers"),
        Number(o, "objectSnapMarkerOpacity", "80", s, L"ObjectSnapMarkerOpacity",
               {{"300", "255"}, {"-1", "0"}, {"100", "100"}}),
        Number(o, "objectSnapMarkerDisplayRadius", "100", s, L"ObjectSnapMarkerDisplayRadius",
               {{"2000000", "1000000"}, {"50", "50"}}),
        Flag(o, "snapToPickedPoints", false, s, L"SnapToPickedPoints"),
        Flag(o, "snapToLockedObjects", true, s, L"SnapToLockedObjects"),
        Flag(o, "objectSnapProjectInOrthoViews", true, s, L"ProjectOsnapsInOrthoViews"),
        Flag(o, "disableOnSrfInOrtho", true, s, L"DisableOnSrfInOrtho"),
        Flag(o, "allowSnapPlaneChangeInOrtho", false, s, L"AllowSnapPlaneChangeInOrtho"),
        Flag(o, "drawPlanar", false),
        Flag(o, "projectToCPlaneOrtho", false),
        Flag(o, "projectToCPlaneAll", false),
        // Without a pick waiting the edits do nothing.
        Method(o, "constructionLineReposition", 0, "undefined"),
        Method(o, "constructionLineReorient", 0, "undefined"),
        Method(o, "constructionLineRotate", 1),
        Method(o, "constructionLineDivSnap", 1),
        Method(o, "constructionLineProject", 0, "undefined"),
    };
    return entries;
}

// The font's size and name have no expected start, as an empty initial value is not checked.
// Out-of-range numbers are pulled to the nearest limit (fontSize 2 to 3, 80 to 50), while an
// unknown side such as 'Top' throws. Methods listed without a count or result, such as
// reloadPanels, are not called.
const std::vector<Entry>& UIEntries()
{
    const std::string o = "ui";
    const std::wstring s = L"UI";
    static const std::vector<Entry> entries = {
        Method(o, "alert", 1),
        Method(o, "createDialog", 1),
        Method(o, "showMenu", 2),
        Number(o, "fontSize", "", s, L"UIFontSize", {{"2", "3"}, {"80", "50"}, {"10.5", "10.5"}}),
        Property(o, "fontName", "", s, L"UIFontNameV4", {{"'Serif'", "\"Serif\""}, {"''", "="}}),
        Getter(o, "systemDPI", "96"),
        Getter(o, "mainWindow"),
        Getter(o, "sidePane", "null"),
        Getter(o, "commandBar", "null"),
        Method(o, "getUIPanel", 1),
        Method(o, "getUIPanels", 0, "object"),
        Method(o, "findElement", 1),
        Method(o, "getScreenRect", 1),
        Flag(o, "maximizeToFullScreen", false, s, L"MaximizeFullScreen"),
        Method(o, "reloadPanels"),
        Method(o, "loadCommandUI", 1),
        Method(o, "clearCommandUI"),
        Getter(o, "commandUI", "threw"),
        Method(o, "beginUIUpdate"),
        Method(o, "showUI", 1),
        Method(o, "hideUI", 1),
        Method(o, "endUIUpdate"),
        Method(o, "bindUIToInput", 3),
        Method(o, "bindPropertyChangeFunc", 3),
        Getter(o, "commandDialog", "threw"),
        Method(o, "createPointPicker"),
        Method(o, "createPointStreamPicker"),
        Method(o, "createObjectPicker"),
        Method(o, "createOrientationPicker"),
        Method(o, "getLastOrientationPickerFrame", 0, "threw"),
        Method(o, "createBackgroundImageEditor"),
        Method(o, "createOrientationEditor", 3),
        Method(o, "getActivePointPicker", 0, "undefined"),
        Method(o, "getLastPickedPoint", 0, "undefined"),
        Method(o, "removeLastPickedPoint"),
        Method(o, "clearPickedPoints"),
        Method(o, "addPickedPoint", 1),
        Number(o, "numDecimalPlaces", "2", s, L"DecimalPlacesToDisplay", {{"99", "40"}, {"-1", "0"}, {"3", "3"}}),
        Flag(o, "showTrailingZeros", false, s, L"ShowTrailingZeros"),
        Number(o, "fractionalDisplayPrecision", "3", s, L"FractionalDisplayPrecision",
               {{"20", "10"}, {"-3", "0"}, {"4", "4"}}),
        Flag(o, "showViewportDisplayTime", false),
        Number(o, "maxNumRecentFiles", "15", s, L"MaxNumRecentFiles", {{"99", "50"}, {"-1", "0"}, {"20", "20"}}),
        Method(o, "getRecentFiles", 0, "object"),
        Method(o, "getViewportUnderMouse", 0, "null"),
        Method(o, "getLastClickedViewport", 0, "null"),
        Method(o, "getActiveViewport", 0, "null"),
        Method(o, "fireUIEvent", 1),
        Property(o, "language", "\"English\"", L"", L"", {{"''", "threw"}, {"'english'", "\"English\""}}),
        Method(o, "getAvailableLanguages", 0, "object"),
        Method(o, "getText", 1),
        Method(o, "getTemplatedText", 1),
        Method(o, "redrawViewports"),
        Property(o, "sidePanePosition", "\"Right\"", s, L"SidePanePosition",
                 {{"'left'", "\"Left\""}, {"'Top'", "threw"}, {"'LEFT'", "\"Left\""}}),
        Property(o, "browserPosition", "\"Adjacent\"", s, L"SceneBrowserPosition",
                 {{"'Nowhere'", "threw"}, {"'Inside'", "\"Inside\""}}),
        Flag(o, "showBrowserPane", false, s, L"ShowBrowserPane"),
        Method(o, "updateBrowser"),
        Getter(o, "propertiesPanel", "null"),
        Method(o, "formatNumber", 1),
        Method(o, "formatFeetInches", 1),
        Method(o, "formatCoordinate", 1),
        Method(o, "formatString", 1),
        Method(o, "compactCommandPalettes"),
        Getter(o, "sceneBrowser", "null"),
        Method(o, "htmlEntities", 1),
    };
    return entries;
}

// The two modes treat unusable text differently: 'sometimes' puts multipleSelectMode back to
// "Always", while an empty string leaves windowSelectMode as it was. The second spelling of the
// shift-key mode follows the first, so it must also pass without a notice.
const std::vector<Entry>& SelectionEntries()
{
    const std::string o = "selection";
    const std::wstring s = L"Selection";
    static const std::vector<Entry> entries = {
        Method(o, "anySelectionFilter", 0, "false"),
        Method(o, "isFilterActive", 2),
        Method(o, "setFilter", 3),
        Method(o, "clearSelectionFilters"),
        Method(o, "passesSelectionFilter", 1),
        // Any other text than the shift-key mode selects "Always".
        Property(o, "multipleSelectMode", "\"Always\"", s, L"MultipleSelectMode",
                 {{"'OnlyWithShiftKey'", "\"OnlyWithShiftKey\""}, {"'onlywithshiftkey'", "\"OnlyWithShiftKey\""},
                  {"'sometimes'", "\"Always\""}}),
        Property(o, "windowSelectMode", "\"Combo\"", s, L"WindowSelectMode_Combo_Intersect_Contained",
                 {{"'Intersect'", "\"Intersect\""}, {"'INTERSECT'", "="}, {"''", "="}}),
    };
    return entries;
}

// Zero is refused for the sizes, the sections and lineWidth, yet a negative size is taken: -2
// reads -2, while sections stays at 150 after both 0 and -1. For the colours, 0x7F102030 is kept
// as 0x102030, which reads 1056816.
const std::vector<Entry>& GridEntries()
{
    const std::string o = "grid";
    const std::wstring s = L"Grid";
    // Colours lose their alpha on the way in.
    static const std::vector<Entry> entries = {
        Flag(o, "display", true, s, L"ShowGrid"),
        Number(o, "size", "1", s, L"GridSize", {{"0", "="}, {"-2", "-2"}}),
        Number(o, "snapSize", "1", s, L"SnapSize", {{"0", "="}, {"0.5", "0.5"}}),
        Number(o, "sections", "150", s, L"NumSections", {{"0", "="}, {"-1", "="}, {"40", "40"}}),
        Number(o, "accentedLineFrequency", "5", s, L"AccentedFrequency", {{"10", "10"}}),
        Number(o, "lineWidth", "1", s, L"LineWidth", {{"0", "="}, {"2.5", "2.5"}}),
        Number(o, "lineColor", "12633546", s, L"LineColor", {{"0x7F102030", "1056816"}}),
        Property(o, "lineStyle", "\"Dashed\"", s, L"LineStyle", {{"'nope'", "\"Solid\""}, {"'dotted'", "\"Dotted\""}}),
        Number(o, "accentedLineWidth", "1", s, L"AccentedLineWidth", {{"-1", "="}, {"3", "3"}}),
        Number(o, "accentedLineColor", "12633546", s, L"AccentedLineColor", {{"0x405060", "4214880"}}),
        Property(o, "accentedLineStyle", "\"Solid\"", s, L"AccentedLineStyle", {{"'dashed'", "\"Dashed\""}}),
        Flag(o, "showXYAxes", true, s, L"ShowGridAxes"),
        Number(o, "xAxisColor", "11909823", s, L"GridXAxisColor", {{"0xFF0000", "16711680"}}),
        Number(o, "yAxisColor", "11909823", s, L"GridYAxisColor", {{"0x00FF00", "65280"}}),
        Number(o, "zAxisColor", "11909823", s, L"GridZAxisColor", {{"0x0000FF", "255"}}),
        Flag(o, "showGridZAxisIn3DView", false, s, L"ShowGridZAxisIn3DView"),
    };
    return entries;
}

const std::vector<Entry>& CommandEntries()
{
    const std::string o = "command";
    // The lambda runs at once, while o is still alive, so capturing it by reference is sound. It
    // exists because one entry has to be altered after the list is built.
    static std::vector<Entry> entries = [&]
    {
        std::vector<Entry> list = {
            Method(o, "createFactory", 1),
            Method(o, "execCommand", 1),
            Method(o, "execCommandSet", 1),
            Method(o, "cancel"),
            Method(o, "undo"),
            Method(o, "redo"),
            Method(o, "setCommandSpecificUndo", 1),
            Method(o, "addSelectedObjectsStateUndoUnit"),
            Method(o, "registerCommandSpecificShortcutKey", 1),
            Method(o, "getOption", 1),
            Method(o, "setOption", 2),
            Method(o, "getCommandLineParams"),
            Method(o, "repeatLastCommand"),
            Property(o, "nonRepeatingCommands", "\"delete undo redo\"", L"Commands", L"NonRepeatingCommands",
                     {{"'delete, undo;zoom'", "\"delete, undo;zoom\""}}),
            Getter(o, "lastCommandRevisionStart"),
            Getter(o, "lastCommandRevisionEnd"),
            Getter(o, "currentCommandName"),
        };
        // Position 13, counted from zero, is nonRepeatingCommands. Adding or removing an entry
        // above it moves the mark to another entry, so this index must follow. With silent set,
        // Write expects no notice even though the value changes.
        list[13].silent = true;
        return list;
    }();
    return entries;
}

// Each entry names its own section, as the object's values are spread over several blocks. Some
// properties settle on a fixed spelling ('MODO' reads "Modo", 'lw96' reads "LW96"), while
// stlExportFileType gives 'ascii' back just as it was written.
const std::vector<Entry>& SettingsEntries()
{
    const std::string o = "settings";
    static const std::vector<Entry> entries = {
        Method(o, "restoreDefaults"),
        Method(o, "editIniFile"),
        Method(o, "getIniPath"),
        Flag(o, "meshExportCombineSameNamedObjects", true, L"Mesh Export", L"CombineSameNamedObjects"),
        Number(o, "objExportScaleFactor", "1", L"OBJ Export", L"Scale", {{"2.5", "2.5"}}),
        Flag(o, "objExportWriteMaterialAssignments", true, L"OBJ Export", L"WriteMaterialAssignments"),
        Flag(o, "objExportWriteMtlFile", true, L"OBJ Export", L"WriteMtlFile"),
        Property(o, "objExportOrientation", "\"Y-Up\"", L"OBJ Export", L"SwapAxes", {{"'Z-Up'", "\"Z-Up\""}}),
        Property(o, "stlExportFileType", "\"Binary\"", L"STL Export", L"FileType", {{"'ascii'", "\"ascii\""}}),
        Property(o, "stlExportUnitsConversion", "\"None\"", L"STL Export", L"UnitsConversion",
                 {{"'Meters'", "\"Meters\""}}),
        Property(o, "fbxExportVersion", "\"2013\"", L"FBX Export", L"FBX Version", {{"'2011'", "\"2011\""}}),
        Flag(o, "igesJoinOnImport", true, L"IGES", L"JoinOnImport"),
        Property(o, "igesWriteSolidsAs", "\"Type 186\"", L"IGES", L"WriteSolidsAs", {{"'Type 144'", "\"Type 144\""}}),
        Flag(o, "lwoScaleToMeters", false, L"LWO", L"ScaleToMeters"),
        Property(o, "lwoVertexNormalsStyle", "\"LW10\"", L"LWO", L"VertexNormalsStylev3",
                 {{"'MODO'", "\"Modo\""}, {"'modo601'", "\"LW10\""}, {"'x'", "threw"}, {"'lw96'", "\"LW96\""}}),
        Property(o, "subDImportPatchStyle", "\"FewerPatchesMoreControlPoints\"", L"SubD Import", L"PatchStyle",
                 {{"'x'", "threw"}, {"'MorePatchesFewerControlPoints'", "\"MorePatchesFewerControlPoints\""}}),
        Flag(o, "subDImportUseMaterials", true, L"SubD Import", L"UseMaterials"),
        Property(o, "subDImportOpenBoundariesStyle", "\"KeepCorners\"", L"SubD Import", L"OpenBoundariesStyle",
                 {{"'x'", "threw"}, {"'Smooth'", "\"Smooth\""}}),
        Number(o, "subDImportScaleFactor", "1", L"SubD Import", L"ScaleFactor", {{"0.5", "0.5"}}),
    };
    return entries;
}

// The root's children and the shortcut-key object.
const std::vector<Entry>& RootEntries()
{
    // The children are entries with an empty object name, read straight from qor, and "object" is
    // what show() gives for them. A write to a child is tried too, and must not replace it.
    static const std::vector<Entry> entries = {
        Getter("", "ui", "object"),
        Getter("", "selection", "object"),
        Getter("", "grid", "object"),
        Getter("", "view", "object"),
        Getter("", "drawingAids", "object"),
        Getter("", "command", "object"),
        Getter("", "filesystem", "object"),
        Getter("", "settings", "object"),
        Getter("", "geometryDatabase", "object"),
        Getter("", "vectorMath", "object"),
        Getter("", "shortcutKeys", "object"),
        Method("shortcutKeys", "getShortcuts", 0, "object"),
        Method("shortcutKeys", "addShortcut", 2),
        Method("shortcutKeys", "removeShortcut", 1),
        Method("shortcutKeys", "shortcutKeyCodeToString", 1),
    };
    return entries;
}

// Gathers pointers, not copies, which holds as long as the tables are static and unchanged after
// they are built. The order is that of the tables below, with the root's entries first.
std::vector<const Entry*> AllEntries()
{
    std::vector<const Entry*> all;
    for (const auto* table : {&RootEntries(), &DrawingAidsEntries(), &UIEntries(), &SelectionEntries(),
                              &GridEntries(), &CommandEntries(), &SettingsEntries()})
        for (const Entry& entry : *table)
            all.push_back(&entry);
    return all;
}

// Goes through QString for the case change; gridSnap becomes GRIDSNAP. Used to check that names
// are found whatever their case.
std::string Upper(const std::string& text)
{
    return QString::fromStdString(text).toUpper().toStdString();
}

std::string Lower(const std::string& text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

// Script text giving a value as JSON, an object by its kind, and "threw" when reading it fails.
const char* const c_Show =
    "function show(read) { try { var v = read(); } catch (e) { return 'threw'; }"
    " if (v === undefined) return 'undefined';"
    " if (v !== null && (typeof v == 'object' || typeof v == 'function')) return typeof v;"
    " return JSON.stringify(v); }";

// One script engine: runs a function body and gives back what it returned, as text.
using Engine = std::function<std::string(const std::string& body)>;

// The script expression that a member name is added to, such as "qor.grid", or "qor" for the
// root's own children.
std::string Object(const Entry& entry)
{
    return entry.object.empty() ? "qor" : "qor." + entry.object;
}

// The mistakes found for one entry, each naming it; "" when there are none.  Properties are left at the
// last value written.
class EntryChecker
{
public:
    // Both arguments are kept by reference and must outlive the checker. Passing a bare function
    // or lambda would bind to a temporary Engine that is gone after the constructor call, so
    // callers pass a named Engine.
    EntryChecker(const Engine& engine, PropertyNotices& notices) : m_Engine(engine), m_Notices(notices) {}

    // The kind is checked first for every entry, then one further check by kind. A wrong kind does
    // not stop the second check, so one mistake in a table may produce several lines.
    std::string Check(const Entry& entry)
    {
        m_Errors.clear();
        CheckKind(entry);
        if (entry.kind == Kind::Method)
            CheckCall(entry);
        else if (entry.kind == Kind::Get)
            CheckReadOnly(entry);
        else
            CheckWrites(entry);
        return m_Errors;
    }

private:
    // Collects instead of failing the test at once, so that a single run lists the mistakes of all
    // entries, one per line, for example "grid.size: takes NaN".
    void Fail(const Entry& entry, const std::string& what)
    {
        m_Errors += entry.object + "." + entry.name + ": " + what + "\n";
    }

    // The name is passed apart from the entry so that another spelling can be read. The show()
    // function is defined anew in each script body, which leaves nothing behind in the engine
    // between calls.
    std::string Read(const Entry& entry, const std::string& name)
    {
        return m_Engine(std::string(c_Show) + " return show(function () { return " + Object(entry) + "['" + name +
                        "']; });");
    }

    void CheckKind(const Entry& entry)
    {
        // For gridSnap the names tried are gridSnap, GRIDSNAP and gridsnap.
        for (const std::string& name : {entry.name, Upper(entry.name), Lower(entry.name)})
        {
            // The typeof operator still runs the getter, so a property that fails on reading is
            // caught here and reported as 'threw' rather than ending the script.
            const std::string type = m_Engine("try { return typeof " + Object(entry) + "['" + name +
                                              "']; } catch (e) { return 'threw'; }");
            // Methods must be functions under each spelling. Anything else must exist and not be a
            // function; a null value passes, since its typeof is "object". Failing on reading is
            // accepted only where the table expects "threw", as for ui.commandUI.
            const bool ok = entry.kind == Kind::Method ? type == "function"
                                                       : type != "function" && type != "undefined" &&
                                                             (type != "threw" || entry.initial == "threw");
            if (!ok)
                Fail(entry, name + " is " + type);
        }
    }

    // Only whether required is above 0 counts here, not the number itself: bindUIToInput with 3 is
    // tested the same way as alert with 1, by one call with no arguments at all.
    void CheckCall(const Entry& entry)
    {
        if (entry.required > 0)
        {
            if (m_Engine("try { " + Object(entry) + "." + entry.name + "(); return 'ran'; } catch (e) { return 'threw'; }") !=
                "threw")
                Fail(entry, "runs without its arguments");
        }
        else if (!entry.initial.empty())
        {
            // The call is made inside show(), so a result is compared as text in the same forms as
            // a property: "object" for a list, "undefined" for no result, "threw" for a failure.
            const std::string result = m_Engine(std::string(c_Show) + " return show(function () { return " +
                                                Object(entry) + "." + entry.name + "(); });");
            if (result != entry.initial)
                Fail(entry, "gives " + result + ", not " + entry.initial);
        }
    }

    // Unlike the start values in CheckWrites, the expected value is compared in every run, fresh
    // or not, so it must also hold after the other entries have been written and with a page open.
    void CheckReadOnly(const Entry& entry)
    {
        const std::string before = Read(entry, entry.name);
        if (!entry.initial.empty() && before != entry.initial)
            Fail(entry, "reads " + before + ", not " + entry.initial);
        // Whether the write throws or is ignored makes no difference, so the exception is dropped.
        // The read that follows decides, and it looks for the JSON form, quotes included.
        m_Engine("try { " + Object(entry) + "." + entry.name + " = 'written'; } catch (e) {} return '';");
        if (Read(entry, entry.name) == "\"written\"")
            Fail(entry, "takes a write");
    }

    // Writes the value and checks the read-back and the notices; gives the read-back.
    std::string Write(const Entry& entry, const std::string& value, const std::string& before)
    {
        // Earlier notices are dropped so that the comparison below counts those of this write
        // alone.
        m_Notices.names.clear();
        const std::string threw = m_Engine("try { " + Object(entry) + "['" + entry.name + "'] = " + value +
                                           "; return ''; } catch (e) { return 'threw'; }");
        // Read even when the write threw, because a refused write must also leave the value
        // unannounced.
        const std::string after = Read(entry, entry.name);
        // A change must give exactly one notice, under the name as the table spells it; a second
        // notice for the same write is a mistake as well. The read-back decides what a change is:
        // objectSnapRadius written as -5 while at 1000000 reads 0 and is announced.
        const std::vector<std::wstring> expected =
            after != before && !entry.silent ? std::vector<std::wstring>{QString::fromStdString(entry.name).toStdWString()}
                                             : std::vector<std::wstring>{};
        if (m_Notices.names != expected)
            Fail(entry, "writing " + value + " announced " + std::to_string(m_Notices.names.size()) +
                            " notices (" + (m_Notices.names.empty() ? "" : QString::fromStdWString(m_Notices.names[0]).toStdString()) +
                            "), the value going from " + before + " to " + after);
        return threw.empty() ? after : threw;
    }

    // The value last read is carried along in current and serves as the "before" of the next
    // write. As read-backs are JSON, which is also valid script source, they can be written again
    // unaltered.
    void CheckWrites(const Entry& entry)
    {
        std::string current = Read(entry, entry.name);
        // Start values hold only in a fresh session. On a second pass the properties still have
        // what the first one wrote, so this comparison is skipped.
        if (!m_Initial.empty() && !entry.initial.empty() && current != entry.initial)
            Fail(entry, "starts at " + current + ", not " + entry.initial);
        for (const Case& c : entry.cases)
        {
            const std::string result = Write(entry, c.write, current);
            // For straightSnapLineWidth, starting at 1, writing 0 and then -2 must both read 1,
            // and 2.5 then reads 2.5. Because "=" is taken from the current value, the same cases
            // also hold on a second pass that starts at 2.5.
            const std::string expected = c.read == "=" ? current : c.read;
            if (result != expected)
                Fail(entry, "writing " + c.write + " gave " + result + ", not " + expected);
            // After a failed write the result is the word "threw", which is no value, so the
            // property is read again. For sidePanePosition, 'Top' throws, the side is still
            // "Left", and 'LEFT' after it must therefore give no notice.
            if (result != "threw")
                current = result;
            else
                current = Read(entry, entry.name);
            // The value read back, written again, changes nothing.
            if (current != "undefined" && current != "threw")
                Write(entry, current, current);
            const std::string upper = Read(entry, Upper(entry.name));
            if (upper != current)
                Fail(entry, "reads " + upper + " under " + Upper(entry.name) + ", " + current + " under its name");
        }
        if (entry.number)
            for (const char* value : {"NaN", "Infinity", "-Infinity"})
            {
                // The returned text is ignored, since a refusal may throw or pass quietly. What
                // this call checks is that no notice comes while the value stays the same.
                Write(entry, value, current);
                // JSON.stringify turns NaN and the infinities into null, so a number that had been
                // taken would read "null" here and differ from current.
                if (Read(entry, entry.name) != current)
                    Fail(entry, std::string("takes ") + value);
            }
    }

public:
    // Set when the session is fresh, so that the values read first are the defaults.
    std::string m_Initial;

private:
    const Engine& m_Engine;
    PropertyNotices& m_Notices;
    // Emptied at the start of Check, so it holds the mistakes of one entry at a time.
    std::string m_Errors;
};

// The change sources of the six objects, all heard by one receiver.
class AllNotices
{
public:
    // The order of the sources must match the list of names in For, which finds a source by
    // position. The sources belong to the object model, so this object is made anew for each
    // CheckAll rather than kept across a restart.
    AllNotices()
    {
        ObjectModel* root = GetObjectModel();
        m_Sources = {&root->GetDrawingAidsObjectModel()->GetPropertyChangeEventSource(),
                     &root->GetUIObjectModel()->GetPropertyChangeEventSource(),
                     &root->GetSelectionObjectModel()->GetPropertyChangeEventSource(),
                     &root->GetGridObjectModel()->GetPropertyChangeEventSource(),
                     &root->GetCommandObjectModel()->GetPropertyChangeEventSource(),
                     &root->GetSettingsObjectModel()->GetPropertyChangeEventSource()};
    }
    // One receiver per object: a receiver is connected to one source at a time.  The objects without
    // properties to write share one that hears nothing.
    PropertyNotices& For(const std::string& object)
    {
        // Same order as m_Sources, and as many names as m_Receivers has places. An object added
        // here needs a source and a receiver too.
        static const std::vector<std::string> objects = {"drawingAids", "ui", "selection", "grid", "command",
                                                         "settings"};
        // A name that is not in the list gives the size of the list, which is how the root and
        // shortcutKeys come to the unconnected receiver.
        const size_t index = std::find(objects.begin(), objects.end(), object) - objects.begin();
        if (index == objects.size())
            return m_Unconnected;
        PropertyNotices& receiver = m_Receivers[index];
        // Connected on first use and left connected, so later entries of the same object share the
        // receiver. Write clears it before each write, which keeps their notices apart.
        if (!receiver.GetSource())
            m_Sources[index]->Connect(&receiver);
        return receiver;
    }

private:
    std::vector<PropertyChangeEventSource*> m_Sources;
    PropertyNotices m_Receivers[6];
    // Its list of names stays empty, so a property that changes under an object without a source
    // would be reported as unannounced.
    PropertyNotices m_Unconnected;
};

// What every property reads now, by "object.name".
std::map<std::string, std::string> ReadAll(const Engine& engine)
{
    // The map is keyed by object and name, so two results can be compared whole, whichever engine
    // each was read through.
    std::map<std::string, std::string> values;
    for (const Entry* entry : AllEntries())
        if (entry->kind == Kind::Put)
            values[entry->object + "." + entry->name] =
                engine(std::string(c_Show) + " return show(function () { return " + Object(*entry) + "." +
                       entry->name + "; });");
    return values;
}

class ObjectTablesTest : public ScriptDocumentTest
{
protected:
    // Static, so that it fits an Engine without a fixture object. The body is converted to wide
    // text for Run and the result converted back.
    static std::string RunInCommand(const std::string& body)
    {
        return QString::fromStdWString(Run(QString::fromStdString(body).toStdWString())).toStdString();
    }

    // Runs every entry's checks in the engine; the mistakes, or "".
    static std::string CheckAll(const Engine& engine, bool fresh)
    {
        // Made inside the call, so that each pass listens to the objects of the session that is
        // running then.
        AllNotices notices;
        std::string errors;
        for (const Entry* entry : AllEntries())
        {
            // For connects the receiver before the first write of an object's entries, so that
            // write's notice is not missed.
            EntryChecker checker(engine, notices.For(entry->object));
            // Only whether the text is empty matters; "fresh" is not compared with anything.
            checker.m_Initial = fresh ? "fresh" : "";
            errors += checker.Check(*entry);
        }
        return errors;
    }
};

TEST_F(ObjectTablesTest, CommandScriptsAndPagesShareEveryEntry)
{
    // A static's initializer runs once per process, so running the test repeatedly does not set up
    // WebKit again.
    static const bool webkit = []
    {
        InitWebKit();
        return true;
    }();
    (void)webkit;
    const Engine command = &RunInCommand;
    // Must come first: it checks the defaults, and its writes leave the properties changed for
    // everything after it.
    EXPECT_EQ(CheckAll(command, true), "");
    // Taken before the page is created, as the state the page is later expected to find.
    const std::map<std::string, std::string> written = ReadAll(command);

    ScriptErrorsFail errors;
    WriteAppDataPage("object_tables.htm", "<html><body></body></html>");
    std::unique_ptr<UIPanel> panel(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 200)));
    LoadAndWait(*panel, L"qor://appdata/object_tables.htm");
    // Wrapping the body in a function lets it use return, as the command engine's bodies do. The
    // panel is captured by reference and has to stay alive while this engine is in use.
    const Engine page = [&panel](const std::string& body)
    {
        return panel->page()
            ->mainFrame()
            ->evaluateJavaScript(QString::fromStdString("(function () { " + body + " })()"))
            .toString()
            .toStdString();
    };
    // The page sees the values the command script left: one native object behind both.
    EXPECT_EQ(ReadAll(page), written);
    // Not fresh, since the command script's writes are still in place. The cases hold all the
    // same, because each is compared with its own result or with the value just before it.
    EXPECT_EQ(CheckAll(page, false), "");
}

TEST_F(ObjectTablesTest, EveryKeyIsSavedInOrderAndReadBack)
{
    // A session that changed nothing writes the blocks in the order of the save: shortcut keys, mesh
    // export, then the objects in turn (the command manager makes its block when it starts).
    Restart();
    // Read before any property is written, so the file shows what an untouched session saves.
    QFile file(QString::fromStdWString(IniPath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    std::vector<qsizetype> at;
    for (const char* section : {"[Shortcut Keys Mac]", "[Mesh Export]", "[UI]", "[Selection]", "[Grid]",
                                "[Drawing Aids]", "[OBJ Export]"})
    {
        // The brackets are part of the text searched for, so a key or value containing "UI" or
        // "Grid" is not taken for the block. A missing block gives -1, and the next line then
        // names it.
        at.push_back(text.indexOf(QString::fromLatin1(section)));
        EXPECT_GE(at.back(), 0) << section;
    }
    // Only the relative order of the listed blocks is checked; others may stand between them.
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text.toStdString();

    // Refers to a static function and holds nothing of the session, so the same engine can be used
    // after each restart below.
    const Engine command = &RunInCommand;
    // Run only to move the values away from their defaults. Its mistakes are not looked at here,
    // as the other test reports them.
    CheckAll(command, true);
    std::map<std::string, std::string> expected = ReadAll(command);
    GetObjectModel()->SaveSettings();
    // Keyed entries must appear in the settings after the save. For the rest the expected value
    // goes back to the default: drawPlanar was left at true and must read false in the next
    // session.
    for (const Entry* entry : AllEntries())
        if (!entry->key.empty())
            EXPECT_NE(Saved(entry->section, entry->key), L"<absent>") << entry->object << "." << entry->name;
        else if (entry->kind == Kind::Put)
            // What has no key starts every session from its default.
            expected[entry->object + "." + entry->name] = entry->initial;

    // The forms the other pages of the program write: a side in lower case, mode names in lower case.
    Restart();
    // These are put in the settings directly, bypassing the checks a script write goes through, so
    // it is the reading at start that has to cope with the lower case.
    Settings.SetValue(L"UI", L"SidePanePosition", L"left");
    Settings.SetValue(L"UI", L"SceneBrowserPosition", L"opposite");
    Settings.SetValue(L"Selection", L"MultipleSelectMode", L"onlywithshiftkey");
    // Must be written before the document is destroyed and started again below, since the new
    // session is pointed at this same file.
    ASSERT_TRUE(Settings.WriteIniFile());
    QorDocument::Destroy();
    Settings.SetIniFile(IniPath());
    ASSERT_TRUE(QorDocument::Init(L"", L"", false));
    // Whatever the case in the file, scripts must read the fixed spelling: left gives "Left" and
    // opposite gives "Opposite". The remaining values are still expected as the earlier session
    // left them.
    expected["ui.sidePanePosition"] = "\"Left\"";
    expected["ui.browserPosition"] = "\"Opposite\"";
    expected["selection.multipleSelectMode"] = "\"OnlyWithShiftKey\"";
    EXPECT_EQ(ReadAll(command), expected);

    // One more restart checks that the values also survive unchanged through a session that only
    // read them.
    Restart();
    EXPECT_EQ(ReadAll(command), expected);
}
} // namespace
