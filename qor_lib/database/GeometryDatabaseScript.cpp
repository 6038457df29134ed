// The geometry database as scripts see it: document properties, file, clipboard, object, unit, style and
// preset members. File members answer whether the operation was done.

#include "database/DatabaseScriptLinks.h"
#include "database/DocumentClipboard.h"
#include "database/DocumentFileServices.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/SaveOptionsParser.h"
#include "database/SelectionCommands.h"
#include "database/VisibilityCommands.h"
#include "kernel/LoftOrdering.h"
#include "objects/Curve.h"
#include "objects/CurveOrientation.h"
#include "objects/CurveOrientationScript.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "objects/PointObject.h"
#include "runtime/FileUtils.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <algorithm>

namespace
{
// These words go into the missing-argument errors to name the kind of value expected. They play no
// part in checking types; the typed GetArg calls and the casts do that.
const wchar_t* const c_StringWord = L"string";
const wchar_t* const c_ObjectListWord = L"object list";
const wchar_t* const c_GeomObjectWord = L"geomobject";
const wchar_t* const c_IntegerWord = L"integer";

// Returned by members that have nothing to report, and by findObject when no object has the given
// id.
QorVariant Undefined()
{
    return QorVariant();
}

QorVariant ScriptObject(QorScriptable* object)
{
    return QorVariant(object);
}

// The script list of argument `index` and its document objects; false when it is not a list.
bool GetObjectListArg(const MethodArgs& args, size_t index, QorList*& list,
                      std::vector<GeomObjectBase*>& objects)
{
    // `list` and `objects` can differ in length, because an entry that is not a document object
    // stays in the list but is left out of `objects`. A list of curve, text, point has three items
    // and yields two objects, so an index into one must not be used on the other.
    QorScriptable* object = nullptr;
    // The assignment sits inside the condition on purpose: dynamic_cast gives null for an object
    // of another kind, so a wrong kind and a missing argument both end in false.
    if (!args.GetArg(index, object) || !(list = dynamic_cast<QorList*>(object)))
        return false;
    for (const QorVariant& item : list->Items())
        if (GeomObjectBase* geometry = CastToGeomObjectBase(item.ToObject()))
            objects.push_back(geometry);
    return true;
}

// The document objects of argument `index`: an object list, as the database and the pickers hand them to
// scripts, or a script list of objects; false when it is neither.
bool GetObjectsArg(const MethodArgs& args, size_t index, std::vector<GeomObjectBase*>& objects)
{
    // Objects are appended, not assigned, so callers start with an empty vector. The vector holds
    // plain pointers that keep nothing alive, which is enough for use within one script call but
    // not for storing.
    QorScriptable* object = nullptr;
    if (!args.GetArg(index, object))
        return false;
    // The object list is tried first and anything else falls through to the script list check, so
    // callers get a single yes or no for both forms.
    if (const ObjectList* list = CastToObjectList(object))
    {
        // Null entries are dropped here, as the cast in GetObjectListArg drops them there, so
        // callers can dereference what they receive without a check of their own.
        for (const CRefPtr<GeomObjectBase>& item : list->GetItems())
            if (item)
                objects.push_back(item.Get());
        return true;
    }
    QorList* list = nullptr;
    return GetObjectListArg(args, index, list, objects);
}

// True means `object` is not null. An argument of another kind sets it to null and gives false, so
// callers report a wrong kind in the same way as a missing argument.
bool GetGeomObjectArg(const MethodArgs& args, size_t index, GeomObjectBase*& object)
{
    QorScriptable* scriptable = nullptr;
    return args.GetArg(index, scriptable) && (object = CastToGeomObjectBase(scriptable));
}

// The type of `fallback` picks the GetArg overload, which is why callers spell out std::wstring()
// or false. The result of GetArg is ignored: the function relies on `fallback` keeping its value
// when the argument cannot be read.
template <typename T> T ArgOr(const MethodArgs& args, size_t index, T fallback)
{
    args.GetArg(index, fallback);
    return fallback;
}

// Entries that are not document objects go last.
uint64_t SelectionOrderOf(const QorVariant& item)
{
    const GeomObjectBase* object = CastToGeomObjectBase(item.ToObject());
    // Entries that share UINT64_MAX compare as equal, so they keep their relative order only
    // because sortCurves uses a stable sort.
    return object ? object->GetSelectionOrder() : UINT64_MAX;
}

QorVariant NewObjectList(const std::vector<GeomObjectBase*>& objects)
{
    return ScriptObject(ObjectService::CreateObjectList(objects));
}

bool IsTopLevelInDocumentAndVisible(const GeomObjectBase* object)
{
    // The two tests look at different objects. Being in the document is asked of the topmost
    // parent, while being hidden is asked of the object itself, so a visible part of a document
    // object counts too. With no parent the loop ends at once and both tests use the same object.
    const GeomObjectBase* top = object;
    while (GeomObjectBase* parent = GetParentObject(top))
        top = parent;
    return top->GetObjectDatabaseState() == ObjectDatabaseState_InDatabase && !object->IsHidden();
}

// The list's entries for lofting: curves and points in loft order, then the points not placed, then any
// other entries as they were.
void OrderItemsForLofting(std::deque<QorVariant>& items)
{
    // `curveItems` runs parallel to `splines`, and `pointItems` to `points`. Each pair must be
    // filled together, because the sort answers with indexes into the geometry arrays that are
    // then used on the item arrays.
    std::vector<QorVariant> curveItems, pointItems, others;
    std::vector<IwBSplineCurve*> splines;
    std::vector<BasePoint3D<double>> points;
    for (const QorVariant& item : items)
    {
        GeomObjectBase* object = CastToGeomObjectBase(item.ToObject());
        Curve* curve = object ? CastToCurve(object) : nullptr;
        // A curve without a joined spline cannot take part in the sort. Unless it is a point
        // object it lands in `others`, and so keeps its place among the entries at the end.
        IwBSplineCurve* spline = curve ? curve->GetJoinedSpline() : nullptr;
        if (spline)
        {
            curveItems.push_back(item);
            splines.push_back(spline);
        }
        else if (object && object->GetType() == GeomObject_PointObject)
        {
            pointItems.push_back(item);
            points.push_back(static_cast<PointObject*>(object)->GetPoint());
        }
        else
            others.push_back(item);
    }
    std::vector<LoftItem> order;
    std::vector<size_t> unplaced;
    // Points that fit nowhere come back in `unplaced`, whereas a curve is carried over only
    // through `order`. A change to the sort must therefore keep listing each curve there, or the
    // curve would vanish from the result.
    SortCurvesForLofting(splines, points, order, unplaced);
    // With no order found, the items are left exactly as they were rather than being regrouped by
    // kind.
    if (order.empty())
        return;
    std::deque<QorVariant> sorted;
    // An index counts within its own kind, not within the mixed list. For items P0, C0, X, C1 and
    // an order of curve 1, point 0, curve 0, this gives C1, P0, C0, and X is appended below.
    for (const LoftItem& item : order)
        sorted.push_back(item.isPoint ? pointItems[item.index] : curveItems[item.index]);
    for (size_t index : unplaced)
        sorted.push_back(pointItems[index]);
    sorted.insert(sorted.end(), others.begin(), others.end());
    // The result replaces the input only once it is complete. Until then the loops above read from
    // `items` or from copies of its entries.
    items = std::move(sorted);
}
} // namespace

DatabaseScriptLinks& GetDatabaseScriptLinks()
{
    // Created on first use and never deleted, so the links stay usable by code that runs while
    // static objects are being destroyed at exit. Callers in this file test each link before
    // calling it, so one that is not set turns into an empty result or no action.
    static DatabaseScriptLinks* links = new DatabaseScriptLinks;
    return *links;
}

// Binds the names that scripts use to the member functions. The strings are the contract with
// existing scripts, so renaming a C++ function is harmless while changing a string breaks its
// users. Entries added with Getter have no put function; those added with Property have both.
QOR_SCRIPTABLE_MEMBERS(GeometryDatabase, QorScriptableBase)
{
    using D = GeometryDatabase;
    table.Getter(L"revision", &D::get_revision);
    table.Getter(L"tolerance", &D::get_tolerance);
    table.Getter(L"currentFileName", &D::get_currentFileName);
    table.Getter(L"currentFileNameDir", &D::get_currentFileNameDir);
    table.Getter(L"currentFileChanged", &D::get_currentFileChanged);
    table.Property(L"startupTemplate", &D::get_startupTemplate, &D::put_startupTemplate);
    table.Property(L"units", &D::get_units, &D::put_units);
    table.Property(L"defaultUnits", &D::get_defaultUnits, &D::put_defaultUnits);
    table.Property(L"distanceDisplay", &D::get_distanceDisplay, &D::put_distanceDisplay);
    table.Property(L"defaultDistanceDisplay", &D::get_defaultDistanceDisplay, &D::put_defaultDistanceDisplay);
    table.Getter(L"isFeetAndInchesDisplay", &D::get_isFeetAndInchesDisplay);
    table.Property(L"scaleOnUnitChange", &D::get_scaleOnUnitChange, &D::put_scaleOnUnitChange);
    table.Property(L"scaleOnImportDifferentUnits", &D::get_scaleOnImportDifferentUnits,
                   &D::put_scaleOnImportDifferentUnits);
    table.Getter(L"unitsShortLabel", &D::get_unitsShortLabel);
    table.Property(L"generatedObjectsInheritStyle", &D::get_generatedObjectsInheritStyle,
                   &D::put_generatedObjectsInheritStyle);
    table.Property(L"activeStyle", &D::get_activeStyle, &D::put_activeStyle);
    table.Getter(L"isPrint3DInstalled", &D::get_isPrint3DInstalled);
    table.Property(L"notes", &D::get_notes, &D::put_notes);
    table.Getter(L"initialFileToLoad", &D::get_initialFileToLoad);

    table.Method(L"getOpenFileName", &D::getOpenFileName);
    table.Method(L"getSaveFileName", &D::getSaveFileName);
    table.Method(L"deleteAll", &D::deleteAll);
    table.Method(L"fileNew", &D::fileNew);
    table.Method(L"open", &D::open);
    table.Method(L"openTemplate", &D::openTemplate);
    table.Method(L"save", &D::save);
    table.Method(L"saveAs", &D::saveAs);
    table.Method(L"incrementalSave", &D::incrementalSave);
    table.Method(L"fileImport", &D::fileImport);
    table.Method(L"fileImportSubD", &D::fileImportSubD);
    table.Method(L"fileExport", &D::fileExport);

    table.Method(L"copyToClipboard", &D::copyToClipboard);
    table.Method(L"copyToClipboardCommand", &D::copyToClipboardCommand);
    table.Method(L"copyToClipboardAI", &D::copyToClipboardAI);
    table.Method(L"copyToClipboardPDF", &D::copyToClipboardPDF);
    table.Method(L"pasteFromClipboard", &D::pasteFromClipboard);

    table.Method(L"findObject", &D::findObject);
    table.Method(L"addObject", &D::addObject);
    table.Method(L"addObjects", &D::addObjects);
    table.Method(L"removeObject", &D::removeObject);
    table.Method(L"removeObjects", &D::removeObjects);
    table.Method(L"getObjects", &D::getObjects);
    table.Method(L"getSelectedObjects", &D::getSelectedObjects);
    table.Method(L"createObjectList", &D::createObjectList);
    table.Method(L"sortCurves", &D::sortCurves);
    table.Method(L"calculateCurveOrientations", &D::calculateCurveOrientations);
    table.Method(L"showPoints", &D::showPoints);

    table.Method(L"hide", &D::hide);
    table.Method(L"lock", &D::lock);
    table.Method(L"isolate", &D::isolate);
    table.Method(L"isolateLock", &D::isolateLock);
    table.Method(L"showSubset", &D::showSubset);
    table.Method(L"unlockSubset", &D::unlockSubset);
    table.Method(L"selectAll", &D::selectAll);
    table.Method(L"deselectAll", &D::deselectAll);
    table.Method(L"invertSelection", &D::invertSelection);
    table.Method(L"selectVisible", &D::selectVisible);
    table.Method(L"selectNamed", &D::selectNamed);
    table.Method(L"selectLastCreated", &D::selectLastCreated);
    table.Method(L"getLastCreated", &D::getLastCreated);
    table.Method(L"selectLoop", &D::selectLoop);

    table.Method(L"getUnitsShortLabelFor", &D::getUnitsShortLabelFor);
    table.Method(L"getUnitConversionScaleFactor", &D::getUnitConversionScaleFactor);
    table.Method(L"getObjectStyles", &D::getObjectStyles);
    table.Method(L"addStyle", &D::addStyle);
    table.Method(L"findStyle", &D::findStyle);
    table.Method(L"styleEditorOpened", &D::styleEditorOpened);
    table.Method(L"styleEditorClosed", &D::styleEditorClosed);
    table.Method(L"addDefaultStyles", &D::addDefaultStyles);
    table.Method(L"print3D", &D::print3D);
    table.Method(L"setStatic", &D::setStatic);
    table.Method(L"updateStaticFaceColors", &D::updateStaticFaceColors);
    table.Method(L"getAnnotationPresets", &D::getAnnotationPresets);
    table.Method(L"addAnnotationPreset", &D::addAnnotationPreset);
    table.Method(L"deleteAnnotationPreset", &D::deleteAnnotationPreset);
    table.Method(L"importAnnotationPresets", &D::importAnnotationPresets);
    table.Method(L"findAnnotationPreset", &D::findAnnotationPreset);
}

// ---- Properties ----

QorVariant GeometryDatabase::get_revision()
{
    return QorVariant(static_cast<int32_t>(m_Revision));
}

QorVariant GeometryDatabase::get_tolerance()
{
    return QorVariant(GetTolerance());
}

QorVariant GeometryDatabase::get_currentFileName()
{
    // An unnamed document gives an empty string, without running the path conversion on an empty
    // name. currentFileNameDir follows the same rule.
    return QorVariant(m_CurrentFileName.empty() ? std::wstring() : ToScriptPath(m_CurrentFileName));
}

QorVariant GeometryDatabase::get_currentFileNameDir()
{
    return QorVariant(m_CurrentFileName.empty() ? std::wstring()
                                                : ToScriptPath(GetFileDirectory(m_CurrentFileName)));
}

QorVariant GeometryDatabase::get_currentFileChanged()
{
    return QorVariant(m_FileChanged);
}

QorVariant GeometryDatabase::get_startupTemplate()
{
    // Works on a copy because the conversion changes the string in place. The member keeps its
    // internal form, and put_startupTemplate applies the opposite conversion before storing.
    std::wstring path = m_StartupTemplate;
    ProcessFileNameToUI(path);
    return QorVariant(path);
}

void GeometryDatabase::put_startupTemplate(QorVariant& value)
{
    std::wstring path = value.ToString();
    ProcessFileNameFromUI(path);
    SetStartupTemplate(path);
}

QorVariant GeometryDatabase::get_units()
{
    return QorVariant(UnitsToString(static_cast<UnitSystem_Type>(m_UnitSystem)));
}

void GeometryDatabase::put_units(QorVariant& value)
{
    // Goes through UnitSystemChange with both the old and the new system, unlike
    // put_distanceDisplay, which keeps the unit system and changes how distances are shown.
    UnitSystemChange(static_cast<UnitSystem_Type>(m_UnitSystem), ParseUnits(value.ToString()));
}

QorVariant GeometryDatabase::get_defaultUnits()
{
    return QorVariant(UnitsToString(static_cast<UnitSystem_Type>(m_DefaultUnitSystem)));
}

void GeometryDatabase::put_defaultUnits(QorVariant& value)
{
    // Acts on the default, which is held apart from the current document's units. The default is
    // also the value that SaveSettings writes out.
    SetDefaultUnitSystem(ParseUnits(value.ToString()));
}

QorVariant GeometryDatabase::get_distanceDisplay()
{
    return QorVariant(DistanceDisplayToString(static_cast<DistanceDisplay_Type>(m_DistanceDisplay)));
}

void GeometryDatabase::put_distanceDisplay(QorVariant& value)
{
    // SetUnitSystem takes both settings together, so the current unit system is passed back in to
    // leave it as it is.
    SetUnitSystem(static_cast<UnitSystem_Type>(m_UnitSystem), ParseDistanceDisplay(value.ToString()));
}

QorVariant GeometryDatabase::get_defaultDistanceDisplay()
{
    return QorVariant(DistanceDisplayToString(static_cast<DistanceDisplay_Type>(m_DefaultDistanceDisplay)));
}

void GeometryDatabase::put_defaultDistanceDisplay(QorVariant& value)
{
    SetDefaultDistanceDisplay(ParseDistanceDisplay(value.ToString()));
}

QorVariant GeometryDatabase::get_isFeetAndInchesDisplay()
{
    return QorVariant(IsFeetAndInchesDisplay());
}

QorVariant GeometryDatabase::get_scaleOnUnitChange()
{
    return QorVariant(m_ScaleOnUnitChange);
}

void GeometryDatabase::put_scaleOnUnitChange(QorVariant& value)
{
    SetScaleOnUnitChange(value.ToBool());
}

QorVariant GeometryDatabase::get_scaleOnImportDifferentUnits()
{
    return QorVariant(m_ScaleOnImportDifferentUnits);
}

void GeometryDatabase::put_scaleOnImportDifferentUnits(QorVariant& value)
{
    SetScaleOnImportDifferentUnits(value.ToBool());
}

QorVariant GeometryDatabase::get_unitsShortLabel()
{
    std::wstring label;
    GetUnitSystemLabel(static_cast<UnitSystem_Type>(m_UnitSystem), label);
    return QorVariant(label);
}

QorVariant GeometryDatabase::get_generatedObjectsInheritStyle()
{
    return QorVariant(m_GeneratedObjectsInheritStyle);
}

void GeometryDatabase::put_generatedObjectsInheritStyle(QorVariant& value)
{
    SetGeneratedObjectsInheritStyle(value.ToBool());
}

QorVariant GeometryDatabase::get_activeStyle()
{
    // The style index crosses to scripts as a signed integer and put_activeStyle turns it back
    // into an unsigned one. A script that writes -1 therefore passes 4294967295 to the link.
    return QorVariant(static_cast<int32_t>(ObjectService::GetActiveStyle()));
}

void GeometryDatabase::put_activeStyle(QorVariant& value)
{
    // Reading asks ObjectService but writing goes through a link. While that link is not set, an
    // assignment from a script is ignored without an error.
    if (GetDatabaseScriptLinks().setActiveStyle)
        GetDatabaseScriptLinks().setActiveStyle(static_cast<uint32_t>(value.ToInt32()));
}

QorVariant GeometryDatabase::get_isPrint3DInstalled()
{
    return QorVariant(false);
}

QorVariant GeometryDatabase::get_notes()
{
    return QorVariant(m_Notes);
}

void GeometryDatabase::put_notes(QorVariant& value)
{
    SetNotes(value.ToString());
}

QorVariant GeometryDatabase::get_initialFileToLoad()
{
    // Without a link the script sees an empty string, the same type as a real answer, so it needs
    // no separate check for undefined.
    const auto& link = GetDatabaseScriptLinks().initialFileToLoad;
    return QorVariant(link ? link() : std::wstring());
}

// ---- Files ----

QorVariant GeometryDatabase::getOpenFileName(MethodArgs& args)
{
    // Static, so the filter index lives on between calls. getSaveFileName has its own, and the two
    // dialogs do not disturb each other's choice.
    static unsigned s_FilterIndex = 0;
    std::wstring path;
    if (!GetOpenFileNameDialog(path, s_FilterIndex, ArgOr(args, 0, std::wstring()), nullptr,
                               FileNameOptions()))
        return QorVariant(std::wstring());
    return QorVariant(ToScriptPath(path));
}

QorVariant GeometryDatabase::getSaveFileName(MethodArgs& args)
{
    static unsigned s_FilterIndex = 0;
    FileNameOptions options;
    // The proposed name is split into a native path and its options before the dialog opens.
    // `path` then serves both as the starting value and as the place where the choice is returned.
    std::wstring path = ScriptFileNameToNative(ArgOr(args, 0, std::wstring()), options);
    if (!GetSaveFileNameDialog(path, s_FilterIndex, GetSaveAsDialogTitle(), options))
        return QorVariant(std::wstring());
    return QorVariant(ToScriptPath(path));
}

QorVariant GeometryDatabase::deleteAll(MethodArgs&)
{
    DestroyAllGeometry();
    return Undefined();
}

QorVariant GeometryDatabase::fileNew(MethodArgs& args)
{
    return QorVariant(FileNew(ArgOr(args, 0, false)));
}

QorVariant GeometryDatabase::open(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    // The steps work in turn on the same string: options first, then the behavior suffix, then the
    // quotes. They are spelled out here, where the other file members call ScriptFileNameToNative,
    // because the suffix has to be taken in between. Changing the order would hand a later step
    // text that an earlier one expects to handle.
    FileNameOptions options;
    ParseFileNameOptions(name, options);
    const OpenBehavior_Type behavior = TakeOpenBehaviorSuffix(name);
    TrimQuotes(name);
    // An empty name is passed on as it is, without path conversion, and what to do with it is left
    // to Open. The second script argument is optional and counts as false when absent.
    return QorVariant(
        Open(name.empty() ? name : ToNativePath(name), behavior, ArgOr(args, 1, false), options));
}

QorVariant GeometryDatabase::openTemplate(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    FileNameOptions options;
    const std::wstring path = ScriptFileNameToNative(name, options);
    return QorVariant(OpenTemplate(path, ArgOr(args, 1, false), options));
}

QorVariant GeometryDatabase::save(MethodArgs&)
{
    return QorVariant(Save());
}

QorVariant GeometryDatabase::saveAs(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    FileNameOptions options;
    const std::wstring path = ScriptFileNameToNative(name, options);
    // The second argument is optional and reaches SaveAs as an empty string when absent;
    // fileExport passes its own on in the same way.
    return QorVariant(SaveAs(path, ArgOr(args, 1, std::wstring()), options));
}

QorVariant GeometryDatabase::incrementalSave(MethodArgs&)
{
    return QorVariant(IncrementalSave());
}

QorVariant GeometryDatabase::fileImport(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    FileNameOptions options;
    const std::wstring path = ScriptFileNameToNative(name, options);
    return QorVariant(Import(path, ArgOr(args, 1, false), options));
}

QorVariant GeometryDatabase::fileImportSubD(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    FileNameOptions options;
    const std::wstring path = ScriptFileNameToNative(name, options);
    return QorVariant(ImportSubD(path, options));
}

QorVariant GeometryDatabase::fileExport(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    FileNameOptions options;
    const std::wstring path = ScriptFileNameToNative(name, options);
    return QorVariant(Export(path, ArgOr(args, 1, std::wstring()), options));
}

// ---- Clipboard ----

QorVariant GeometryDatabase::copyToClipboard(MethodArgs& args)
{
    std::vector<GeomObjectBase*> objects;
    if (!GetObjectsArg(args, 0, objects))
        return ThrowRequiredArgMissingMsg(0, c_ObjectListWord);
    BasePoint3D<double> base;
    // The base point is optional. `base` is handed on only if the script supplied one; otherwise
    // the copy function gets null, which keeps "no base point" distinct from a point at the
    // origin.
    const bool hasBase = args.GetArg(1, base);
    ::CopyToClipboard(objects, hasBase ? &base : nullptr);
    return Undefined();
}

QorVariant GeometryDatabase::copyToClipboardCommand(MethodArgs& args)
{
    std::vector<GeomObjectBase*> objects;
    if (!GetObjectsArg(args, 0, objects))
        return ThrowRequiredArgMissingMsg(0, c_ObjectListWord);
    BasePoint3D<double> base;
    // Same optional base point as in copyToClipboard; the two members differ in the function they
    // call.
    const bool hasBase = args.GetArg(1, base);
    ::CopyToClipboardCommand(objects, hasBase ? &base : nullptr);
    return Undefined();
}

QorVariant GeometryDatabase::copyToClipboardAI(MethodArgs& args)
{
    const std::wstring options = ArgOr(args, 0, std::wstring());
    bool classic = false;
    // The options are parsed here just to choose between the two formats. If the key is absent,
    // `classic` keeps its false and the plain AI format is used. The whole string is still passed
    // on, so other options in it are not lost.
    if (!options.empty())
        SaveOptionsParser(options).GetValue(L"useaicb", classic);
    CopyToClipboardIllustrator(classic ? IllustratorFormat_AIClassic : IllustratorFormat_AI, options);
    return Undefined();
}

QorVariant GeometryDatabase::copyToClipboardPDF(MethodArgs& args)
{
    // PDF shares the function used for AI but has a single format, so the options need no look
    // here.
    CopyToClipboardIllustrator(IllustratorFormat_PDF, ArgOr(args, 0, std::wstring()));
    return Undefined();
}

QorVariant GeometryDatabase::pasteFromClipboard(MethodArgs& args)
{
    PasteFromClipboard(ArgOr(args, 0, false));
    return Undefined();
}

// ---- Objects ----

QorVariant GeometryDatabase::findObject(MethodArgs& args)
{
    std::wstring text;
    if (!args.GetArg(0, text))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    const QUuid id = QUuid::fromString(QString::fromStdWString(text));
    // QUuid::fromString gives a null id for text it cannot parse, so malformed text is reported as
    // an invalid argument. A well-formed id that matches nothing is not an error and gives
    // undefined. Scripts can thus tell a bad id from a missing object.
    if (id.isNull())
        return ThrowInvalidArgument(0);
    GeomObjectBase* object = FindObject(id);
    return object ? ScriptObject(object) : Undefined();
}

QorVariant GeometryDatabase::addObject(MethodArgs& args)
{
    GeomObjectBase* object = nullptr;
    if (!GetGeomObjectArg(args, 0, object))
        return ThrowRequiredArgMissingMsg(0, c_GeomObjectWord);
    AddObject(object);
    return Undefined();
}

QorVariant GeometryDatabase::addObjects(MethodArgs& args)
{
    std::vector<GeomObjectBase*> objects;
    if (!GetObjectsArg(args, 0, objects))
        return ThrowRequiredArgMissingMsg(0, c_ObjectListWord);
    // The loop walks its own vector, filled before the first object is added. Changes that
    // AddObject makes to the document's collection cannot upset the iteration.
    for (GeomObjectBase* object : objects)
        AddObject(object);
    return Undefined();
}

QorVariant GeometryDatabase::removeObject(MethodArgs& args)
{
    GeomObjectBase* object = nullptr;
    if (!GetGeomObjectArg(args, 0, object))
        return ThrowRequiredArgMissingMsg(0, c_GeomObjectWord);
    RemoveObject(object);
    return Undefined();
}

QorVariant GeometryDatabase::removeObjects(MethodArgs& args)
{
    std::vector<GeomObjectBase*> objects;
    if (!GetObjectsArg(args, 0, objects))
        return ThrowRequiredArgMissingMsg(0, c_ObjectListWord);
    bool visibleRemoved = false;
    for (GeomObjectBase* object : objects)
    {
        // The check has to come before RemoveObject, because it reads the parent chain and the
        // database state that removal may change. Once one visible object has been found, the
        // short circuit skips the walk for the rest.
        visibleRemoved = visibleRemoved || IsTopLevelInDocumentAndVisible(object);
        RemoveObject(object);
    }
    // Done once after the loop, however many objects were removed, and left out when none of them
    // was visible. Removing only hidden objects leaves the hit-test map alone.
    if (visibleRemoved)
        ObjectService::InvalidateHitTestMap();
    return Undefined();
}

QorVariant GeometryDatabase::getObjects(MethodArgs&)
{
    // The collection is copied into a vector first, so the list is built from the objects as they
    // stand at this call.
    return NewObjectList(std::vector<GeomObjectBase*>(m_Objects.begin(), m_Objects.end()));
}

QorVariant GeometryDatabase::getSelectedObjects(MethodArgs&)
{
    std::vector<GeomObjectBase*> selected;
    GetSelectedObjects(selected);
    return NewObjectList(selected);
}

QorVariant GeometryDatabase::createObjectList(MethodArgs&)
{
    return NewObjectList({});
}

QorVariant GeometryDatabase::sortCurves(MethodArgs& args)
{
    // The object lists the pickers and the database hand out are ordered through a copy of their entries,
    // written back once sorted; script lists in place.
    QorScriptable* argument = nullptr;
    // A null `objectList` selects the script list branch below. That branch reads the argument
    // again and reports the error if it is missing or neither kind of list.
    ObjectList* objectList = args.GetArg(0, argument) ? CastToObjectList(argument) : nullptr;
    QorList* list = nullptr;
    std::vector<GeomObjectBase*> objects;
    std::deque<QorVariant> copied;
    if (objectList)
    {
        for (const CRefPtr<GeomObjectBase>& item : objectList->GetItems())
            if (item)
            {
                objects.push_back(item.Get());
                // `copied` and `objects` are filled side by side: the variants are what gets
                // sorted, while the plain pointers serve the counts and the click test.
                copied.push_back(ScriptObject(item.Get()));
            }
    }
    else if (!GetObjectListArg(args, 0, list, objects))
        return ThrowRequiredArgMissingMsg(0, c_ObjectListWord);
    const auto curves =
        std::count_if(objects.begin(), objects.end(), [](auto* o) { return CastToCurve(o) != nullptr; });
    const auto points = std::count_if(objects.begin(), objects.end(),
                                      [](auto* o) { return o->GetType() == GeomObject_PointObject; });
    // Accepts two or more curves, or one curve with at least one point. One curve and one point
    // pass; a single curve alone, or five points and no curve, are refused as an invalid argument.
    // Nothing has been reordered by then, so a refused list is unchanged.
    if (curves < 2 && !(curves == 1 && points > 0))
        return ThrowInvalidArgument(0);
    // A reference, so that both kinds of list go through the same sorting code. For a script list
    // this is the list itself and the sort takes effect at once.
    std::deque<QorVariant>& items = objectList ? copied : list->Items();
    // If all the objects were clicked, the order of the clicks decides and the geometry is not
    // looked at. If the clicks were 3, 1, 2, the entries come out as 1, 2, 3. Otherwise the order
    // is worked out from the shapes.
    if (AllSelectedByClick(objects))
        std::stable_sort(items.begin(), items.end(), [](const QorVariant& a, const QorVariant& b)
                         { return SelectionOrderOf(a) < SelectionOrderOf(b); });
    else
        OrderItemsForLofting(items);
    if (objectList)
    {
        // The same list object is refilled, so scripts that hold it see the new order. Null
        // entries were not copied above and are therefore gone afterwards.
        objectList->GetItems().clear();
        for (const QorVariant& item : copied)
            objectList->Add(CastToGeomObjectBase(item.ToObject()));
    }
    return Undefined();
}

QorVariant GeometryDatabase::calculateCurveOrientations(MethodArgs& args)
{
    std::vector<GeomObjectBase*> objects;
    if (!GetObjectsArg(args, 0, objects))
        return ThrowRequiredArgMissingMsg(0, c_ObjectListWord);
    std::vector<const Curve*> curves;
    // Objects that are not curves are passed over in silence. A list with no curve at all is
    // refused below, which is a different error from passing no list.
    for (GeomObjectBase* object : objects)
        if (const Curve* curve = CastToCurve(object))
            curves.push_back(curve);
    if (curves.empty())
        return ThrowInvalidArgument(0);
    std::vector<CurveOrientationData> records;
    GetCurveOrientation(curves, records);
    return ScriptObject(CreateOrientationList(records));
}

// ---- Visibility and selection ----

QorVariant GeometryDatabase::showPoints(MethodArgs&)
{
    return QorVariant(ShowPoints());
}

QorVariant GeometryDatabase::hide(MethodArgs&)
{
    // The flag picks between the two variants of one command: false hides, true locks. isolate and
    // isolateLock, and showSubset and unlockSubset, are paired in the same way.
    DoHideShow(false);
    return Undefined();
}

QorVariant GeometryDatabase::lock(MethodArgs&)
{
    DoHideShow(true);
    return Undefined();
}

QorVariant GeometryDatabase::isolate(MethodArgs&)
{
    DoIsolate(false);
    return Undefined();
}

QorVariant GeometryDatabase::isolateLock(MethodArgs&)
{
    DoIsolate(true);
    return Undefined();
}

QorVariant GeometryDatabase::showSubset(MethodArgs&)
{
    DoShowSubset(false);
    return Undefined();
}

QorVariant GeometryDatabase::unlockSubset(MethodArgs&)
{
    DoShowSubset(true);
    return Undefined();
}

QorVariant GeometryDatabase::selectAll(MethodArgs&)
{
    SelectAll();
    return Undefined();
}

QorVariant GeometryDatabase::deselectAll(MethodArgs&)
{
    DeselectAll();
    return Undefined();
}

QorVariant GeometryDatabase::invertSelection(MethodArgs&)
{
    InvertSelection();
    return Undefined();
}

QorVariant GeometryDatabase::selectVisible(MethodArgs&)
{
    SelectVisible();
    return Undefined();
}

QorVariant GeometryDatabase::selectNamed(MethodArgs& args)
{
    // An empty name would otherwise read as "the unnamed objects".
    std::wstring name;
    if (!args.GetArg(0, name) || name.empty())
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    SelectNamed(name);
    return Undefined();
}

QorVariant GeometryDatabase::selectLastCreated(MethodArgs& args)
{
    // Clearing has to come first, since doing it afterwards would also drop the objects just
    // selected. Without the argument the existing selection is not cleared here.
    if (ArgOr(args, 0, false))
        DeselectAll();
    SelectLastCreated();
    return Undefined();
}

QorVariant GeometryDatabase::getLastCreated(MethodArgs&)
{
    return NewObjectList(GetLastCreated());
}

QorVariant GeometryDatabase::selectLoop(MethodArgs&)
{
    SelectLoop();
    return Undefined();
}

// ---- Units, styles and presets ----

QorVariant GeometryDatabase::getUnitsShortLabelFor(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    std::wstring label;
    // Uses the named unit system, not the document's, so a script can label a value in other units
    // without changing the current ones.
    GetUnitSystemLabel(ParseUnits(name), label);
    return QorVariant(label);
}

QorVariant GeometryDatabase::getUnitConversionScaleFactor(MethodArgs& args)
{
    std::wstring from, to;
    if (!args.GetArg(0, from))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    // Both names are required, and the error carries the position of the one that is missing. The
    // order matters: the first is the system converted from, the second the one converted to.
    if (!args.GetArg(1, to))
        return ThrowRequiredArgMissingMsg(1, c_StringWord);
    return QorVariant(GetUnitSystemChangeScaleFactor(ParseUnits(from), ParseUnits(to)));
}

QorVariant GeometryDatabase::getObjectStyles(MethodArgs&)
{
    const auto& link = GetDatabaseScriptLinks().getObjectStyles;
    // With no link, a null object goes through ScriptObject. addStyle, findStyle and the
    // annotation preset lookups answer in the same way.
    return ScriptObject(link ? link() : nullptr);
}

QorVariant GeometryDatabase::addStyle(MethodArgs&)
{
    const auto& link = GetDatabaseScriptLinks().addStyle;
    return ScriptObject(link ? link() : nullptr);
}

QorVariant GeometryDatabase::findStyle(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    // A missing name and an empty one give different errors: the first as a required argument, the
    // second as an invalid one. findAnnotationPreset makes the same distinction.
    if (name.empty())
        return ThrowInvalidArgument(0);
    const auto& link = GetDatabaseScriptLinks().findStyle;
    return ScriptObject(link ? link(name, ArgOr(args, 1, false)) : nullptr);
}

QorVariant GeometryDatabase::styleEditorOpened(MethodArgs&)
{
    if (GetDatabaseScriptLinks().styleEditorOpened)
        GetDatabaseScriptLinks().styleEditorOpened();
    return Undefined();
}

QorVariant GeometryDatabase::styleEditorClosed(MethodArgs&)
{
    if (GetDatabaseScriptLinks().styleEditorClosed)
        GetDatabaseScriptLinks().styleEditorClosed();
    return Undefined();
}

QorVariant GeometryDatabase::addDefaultStyles(MethodArgs&)
{
    if (GetDatabaseScriptLinks().addDefaultStyles)
        GetDatabaseScriptLinks().addDefaultStyles();
    return Undefined();
}

QorVariant GeometryDatabase::print3D(MethodArgs&)
{
    return Undefined();
}

QorVariant GeometryDatabase::setStatic(MethodArgs&)
{
    SetStaticObjectRevision();
    // The viewports are invalidated after the static revision has been set, so the drawing that
    // follows works with the new revision.
    ObjectService::DeferInvalidateViewports();
    return Undefined();
}

QorVariant GeometryDatabase::updateStaticFaceColors(MethodArgs&)
{
    if (GetDatabaseScriptLinks().invalidateStaticFaceColors)
        GetDatabaseScriptLinks().invalidateStaticFaceColors();
    // Runs whether or not the link above is set, so the viewports are refreshed in either case.
    ObjectService::DeferInvalidateViewports();
    return Undefined();
}

QorVariant GeometryDatabase::getAnnotationPresets(MethodArgs&)
{
    const auto& link = GetDatabaseScriptLinks().getAnnotationPresets;
    return ScriptObject(link ? link() : nullptr);
}

QorVariant GeometryDatabase::addAnnotationPreset(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    unsigned int index = 0;
    // Both arguments are checked before the link is looked at, so a script gets the same errors
    // whether or not presets are available.
    if (!args.GetArg(1, index))
        return ThrowRequiredArgMissingMsg(1, c_IntegerWord);
    if (GetDatabaseScriptLinks().addAnnotationPreset)
        GetDatabaseScriptLinks().addAnnotationPreset(name, index);
    return Undefined();
}

QorVariant GeometryDatabase::deleteAnnotationPreset(MethodArgs& args)
{
    unsigned int index = 0;
    if (!args.GetArg(0, index))
        return ThrowRequiredArgMissingMsg(0, c_IntegerWord);
    if (GetDatabaseScriptLinks().deleteAnnotationPreset)
        GetDatabaseScriptLinks().deleteAnnotationPreset(index);
    return Undefined();
}

QorVariant GeometryDatabase::importAnnotationPresets(MethodArgs& args)
{
    std::wstring path = ToNativePath(ArgOr(args, 0, std::wstring()));
    // Without a path the user is asked for one. Cancelling gives false, just as a failed import or
    // a link that is not set does, so false does not tell a script which of these happened.
    if (path.empty())
    {
        static unsigned s_FilterIndex = 0;
        if (!ShowOpenFileDialog(path, &c_3DMFileFilter, 1, s_FilterIndex, std::wstring()))
            return QorVariant(false);
    }
    const auto& link = GetDatabaseScriptLinks().importAnnotationPresets;
    return QorVariant(link ? link(path) : false);
}

QorVariant GeometryDatabase::findAnnotationPreset(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissingMsg(0, c_StringWord);
    if (name.empty())
        return ThrowInvalidArgument(0);
    const auto& link = GetDatabaseScriptLinks().findAnnotationPreset;
    return ScriptObject(link ? link(name, ArgOr(args, 1, false)) : nullptr);
}
