/*
 * Writes the document as a 3DM archive: the start section, properties and settings first, then the
 * tables up to the objects, the objects themselves, and last the history records, user tables and
 * end mark. A full save adds what the store kept of the opened file, while a save of the selection
 * writes the selected objects with the styles gathered for them. Saving by path opens the stream,
 * has the archive written to it and closes it. Success is a bool passed through each step, so
 * after a failure the remaining archive calls are skipped.
 */
#include "fileio/ONFileWriter.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/PointObject.h"
#include "fileio/ONBackgroundImages.h"
#include "fileio/ONObjectWriter.h"
#include "fileio/ONRoundTripData.h"
#include "fileio/ONSession.h"
#include "fileio/ONUserData.h"
#include "fileio/ONViewsWriter.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"
#include "runtime/Units.h"

#include "platform/kernel/IwBrep.h"
#include "platform/opennurbs/ON_3dmSettings.h"
#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_Layer.h"

#include <QFile>
#include <QString>

#include <unistd.h>

namespace
{
// The comment opens with the words by which the reader knows the system's own files.
std::string StartSectionComment()
{
    // __DATE__ is "Mmm dd yyyy" (the day padded with a blank).
    const std::string built = __DATE__;
    // The day goes through stoi, which skips the padding blank, so " 5" becomes "5" and "12" stays
    // as it is.
    const std::string date =
        built.substr(0, 3) + "-" + std::to_string(std::stoi(built.substr(4, 2))) + "-" + built.substr(7, 4);
    return std::string("Archive created by Qor version ") + QOR_VERSION + " " + date;
}

// The same characters and length, and the same 24-bit colour.
bool LayerMatchesStyle(const ON_Layer& layer, const ObjectStyle& style)
{
    const ON_Color c = layer.Color();
    // Packed as red, green, blue from the high byte down, the order LayerColor unpacks; bits of
    // the style's colour above the low 24 are masked off and do not count as a difference.
    const uint32_t rgb = static_cast<uint32_t>(c.Red() << 16 | c.Green() << 8 | c.Blue());
    return layer.Name() == style.GetName() && rgb == (style.GetColor() & 0xFFFFFF);
}

ON_Color LayerColor(uint32_t rgb)
{
    // For example, 0xFF8000 gives red 255, green 128 and blue 0.
    return ON_Color(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                    static_cast<int>(rgb & 0xFF));
}

// The layer table from the object styles. On a full save with the document's styles, the layers kept of
// the opened file are written back whole when they still match the styles one for one.
bool WriteLayers(ON_BinaryArchive& archive, bool fullSave, const std::vector<CRefPtr<ObjectStyle>>* given)
{
    const std::vector<CRefPtr<ObjectStyle>>& styles = given ? *given : GetObjectStyleManager().GetStyles();
    const std::vector<std::unique_ptr<ON_Layer>>& kept = GetONRoundTripDataManager().GetModel().m_layer_table;
    std::vector<std::unique_ptr<ON_Layer>> layers;
    // One differing name or colour, a null on either side, or another count turns all the kept
    // layers down; they are never mixed with fresh ones.
    bool useKept = fullSave && !given && kept.size() == styles.size();
    for (size_t i = 0; useKept && i < styles.size(); ++i)
        useKept = kept[i] && styles[i] && LayerMatchesStyle(*kept[i], *styles[i]);
    if (useKept)
    {
        // Copies are written because the first layer is flagged below, and the store's own layers
        // must stay unchanged for the next save.
        for (const std::unique_ptr<ON_Layer>& layer : kept)
            layers.emplace_back(layer->Duplicate());
    }
    else
    {
        // Styles carry no id of their own, so a changed list is written as fresh layers.
        for (size_t i = 0; i < styles.size(); ++i)
        {
            auto layer = std::make_unique<ON_Layer>();
            // A layer's index is its style's position in the list, which the current layer index
            // in the settings relies on. A null style therefore still takes a layer, unnamed, so
            // that the later ones do not shift.
            layer->SetLayerIndex(static_cast<int>(i));
            if (styles[i])
            {
                layer->SetLayerName(styles[i]->GetName().c_str());
                layer->SetColor(LayerColor(styles[i]->GetColor()));
            }
            layers.push_back(std::move(layer));
        }
    }
    // With no styles at all, one layer is made, so the front() below has an element and layer
    // index 0 exists.
    if (layers.empty())
    {
        auto layer = std::make_unique<ON_Layer>();
        layer->SetLayerIndex(0);
        layer->SetLayerName(L"Default");
        layers.push_back(std::move(layer));
    }
    // The first layer says that the layers were written from the system's styles.
    SetFlag(layers.front().get(), ONUserDataFlags::Selected, true);
    bool ok = archive.BeginWrite3dmLayerTable();
    for (const std::unique_ptr<ON_Layer>& layer : layers)
        ok = ok && archive.Write3dmLayer(*layer);
    return ok && archive.EndWrite3dmLayerTable();
}

// Fonts and dimension styles are those of the opened file until the system has text and dimension styles.
bool WriteFontsAndDimStyles(ON_BinaryArchive& archive, bool fullSave)
{
    const ONX_Model& model = GetONRoundTripDataManager().GetModel();
    // The table is begun and ended on every save that gets here; without a full save it is simply
    // empty.
    bool ok = archive.BeginWrite3dmFontTable();
    if (fullSave)
        for (const std::unique_ptr<ON_Font>& font : model.m_font_table)
            ok = ok && archive.Write3dmFont(*font);
    ok = ok && archive.EndWrite3dmFontTable() && archive.BeginWrite3dmDimStyleTable();
    if (fullSave)
        for (const std::unique_ptr<ON_DimStyle>& style : model.m_dimstyle_table)
            ok = ok && archive.Write3dmDimStyle(*style);
    return ok && archive.EndWrite3dmDimStyleTable();
}

// A kept table from the store on a full save, else the table empty; within the archive version's limits.
bool WriteKeptTable(ON_BinaryArchive& archive, ONRoundTripDataManager::KeptTable table, bool fullSave)
{
    static const ONRoundTripDataManager empty;
    return (fullSave ? GetONRoundTripDataManager() : empty).WriteTable(archive, table);
}

ON_3dmSettings DocumentSettings(bool stylesGiven)
{
    ON_3dmSettings settings;
    const GeometryDatabase* database = GetGeometryDatabase();
    ON_3dmUnitsAndTolerances& units = settings.m_ModelUnitsAndTolerances;
    // The document's tolerance is the floor and B-reps can only raise it: 0.001 with B-reps of
    // 0.0005 and 0.01 gives 0.01. All the document's B-reps count, selected or not.
    units.m_absolute_tolerance = GetTolerance();
    if (database)
    {
        // B-reps opened from a file of a larger tolerance hold together only at that tolerance, which
        // their edges without one of their own take from the file's.
        for (const GeomObjectBase* o : database->GetBReps())
            if (const IwBrep* kernel = static_cast<const BRep*>(o)->GetIwBrep())
                units.m_absolute_tolerance = std::max(units.m_absolute_tolerance, kernel->GetTolerance());
        units.m_unit_system = static_cast<ON::LengthUnitSystem>(
            ConvertToONUnits(static_cast<UnitSystem_Type>(database->GetUnitSystem())));
        if (database->IsFeetAndInchesDisplay())
        {
            units.m_distance_display_mode = 2;
            int precision = 3;
            Settings.GetValue(L"UI", L"FractionalDisplayPrecision", precision);
            units.m_distance_display_precision = precision;
        }
    }
    // The active style is an index into the document's style list. It would not fit the layers
    // made from a given list, so the first layer is current there.
    settings.m_current_layer_index =
        stylesGiven ? 0 : static_cast<int>(GetObjectStyleManager().GetActiveStyle());
    AppendONViews(settings.m_views);
    return settings;
}

bool WriteObjectTable(ON_BinaryArchive& archive, SaveMethod_Type method, const ONStyleMap* styleMap)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    const bool fullSave = method == SaveMethod_All;
    // A full save takes every object; any other method takes just the selected ones.
    const auto chosen = [&](const GeomObjectBase* o) { return fullSave || o->IsSelected(); };
    ONObjectTableWrite table(archive);
    if (database)
    {
        for (const GeomObjectBase* o : database->GetBReps())
            if (chosen(o))
                table.Note(WriteBRep(archive, static_cast<const BRep*>(o), fullSave, true, false, styleMap));
        for (const GeomObjectBase* o : database->GetCurves())
            if (chosen(o))
                table.Note(WriteCurve(archive, static_cast<const Curve*>(o), fullSave, o->IsHidden(), o->IsLocked(),
                                      false, styleMap));
        for (const GeomObjectBase* o : database->GetPointObjects())
            if (chosen(o))
                table.Note(WritePointObject(archive, static_cast<const PointObject*>(o), fullSave, o->IsHidden(),
                                            o->IsLocked(), false, styleMap));
    }
    // Kept objects go into the same table, so they must be written before it is ended.
    if (fullSave)
        table.Note(GetONRoundTripDataManager().WriteObjects(archive));
    return table.End();
}
} // namespace

// Brings any number to 2, 3, 4, 5 or 50: 1 becomes 2, 7 becomes 5 and 60 becomes 50.
unsigned ClampTo3DMWriterVersion(unsigned version)
{
    if (version < 2)
        return 2;
    if (version > 5 && version < 50)
        return 5;
    return version > 50 ? 50 : version;
}

// A missing key is added blank and the default used; text that does not give a number also yields
// the default. The result is clamped in each case.
unsigned Read3DMVersionSetting()
{
    unsigned version = c_Default3DMVersion;
    std::wstring text;
    if (!Settings.GetString(L"3DM", L"Version", text))
        Settings.AddBlankKeyIfNotPresent(L"3DM", L"Version");
    else if (!Settings.GetValue(L"3DM", L"Version", version))
        version = c_Default3DMVersion;
    return ClampTo3DMWriterVersion(version);
}

unsigned GetDefault3DMVersion()
{
    // Read once, on the first call; a setting changed later has no effect until the program is
    // started again.
    static const unsigned version = Read3DMVersionSetting();
    return version;
}

bool WriteEverythingBeforeObjects(ON_BinaryArchive& archive, unsigned version, bool fullSave,
                                  const std::vector<CRefPtr<ObjectStyle>>* styles)
{
    using T = ONRoundTripDataManager::KeptTable;
    // A full save does not go below the opened file's version: 4 asked for and 5 in the file gives
    // 5. The inner max matters because a negative version cast to unsigned would be huge and end
    // up clamped to 50.
    if (fullSave)
        version = std::max(version, static_cast<unsigned>(std::max(0, GetONRoundTripDataManager().GetFileVersion())));
    version = ClampTo3DMWriterVersion(version);
    ON_3dmProperties properties;
    if (const GeometryDatabase* database = GetGeometryDatabase())
        properties.m_Notes.m_notes = database->GetNotes();
    bool ok = archive.Write3dmStartSection(static_cast<int>(version), StartSectionComment().c_str()) &&
              archive.Write3dmProperties(properties) && archive.Write3dmSettings(DocumentSettings(styles != nullptr));
    // The order of the tables, here and below, is the archive's own and must be kept: layers and
    // groups follow the linetypes, and lights, hatch patterns and instance definitions come last
    // before the objects.
    for (T table : {T::Bitmaps, T::TextureMappings, T::Materials, T::Linetypes})
        ok = ok && WriteKeptTable(archive, table, fullSave);
    ok = ok && WriteLayers(archive, fullSave, styles) && WriteKeptTable(archive, T::Groups, fullSave);
    // A version 2 archive is given neither a font nor a dimension style table.
    if (version > 2)
        ok = ok && WriteFontsAndDimStyles(archive, fullSave);
    for (T table : {T::Lights, T::HatchPatterns, T::InstanceDefinitions})
        ok = ok && WriteKeptTable(archive, table, fullSave);
    return ok;
}

bool WriteEverythingAfterObjects(ON_BinaryArchive& archive, bool fullSave)
{
    // The background images are written on every save, the kept user tables on a full one alone.
    bool ok = WriteKeptTable(archive, ONRoundTripDataManager::KeptTable::HistoryRecords, fullSave) &&
              WriteBackgroundImageUserTable(archive);
    // Annotation presets travel in the kept user tables until the system has them.
    if (fullSave)
        ok = ok && GetONRoundTripDataManager().WriteUserTables(archive);
    return ok;
}

// The stream stays open and belongs to the caller, who has to close it whatever is returned.
bool WriteRhinoFile(FILE* file, SaveMethod_Type method, unsigned version)
{
    ONSession session;
    std::vector<CRefPtr<ObjectStyle>> styles;
    ONStyleMap map;
    if (method == SaveMethod_Selected)
        GatherUsedStylesOfSelectedObjects(styles, map);
    // When no styles were gathered, the document's whole style list is written and the objects get
    // no style map. List and map are passed on together or not at all, since the map belongs to
    // the gathered list.
    const bool subset = !styles.empty();
    bool ok;
    {
        // The inner scope destroys the archive while the stream is still open. Flush ends the
        // chain so that a failure to write out the memory buffer counts as a failed save.
        ON_BinaryFile archive(ON::archive_mode::write3dm, file);
        archive.EnableMemoryBuffer(16384);
        ok = WriteEverythingBeforeObjects(archive, version, method == SaveMethod_All, subset ? &styles : nullptr) &&
             WriteObjectTable(archive, method, subset ? &map : nullptr) &&
             WriteEverythingAfterObjects(archive, method == SaveMethod_All) && archive.Write3dmEndMark() &&
             archive.Flush();
    }
    return ok;
}

ONObjectTableWrite::ONObjectTableWrite(ON_BinaryArchive& archive) : m_archive(archive)
{
    m_begun = archive.BeginWrite3dmObjectTable();
}

// Objects the archive refused are logged but do not make the save fail; the result depends on the
// table having begun and ended properly. A table that did not begin is not ended.
bool ONObjectTableWrite::End()
{
    if (m_leftOut > 0)
        QOR_LOG("3DM save: " << m_leftOut << " object record(s) the archive refused were left out");
    return m_begun && m_archive.EndWrite3dmObjectTable();
}

bool CloseWrittenStream(FILE* file)
{
    // fflush hands the stream's buffer to the system before fsync puts it on the disk; the other
    // way round, the last bytes could be missed.
    bool ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose stands first so that it runs even after a failed flush. The stream must not be used
    // after this call.
    return std::fclose(file) == 0 && ok;
}

bool SaveRhinoFile(const std::wstring& path, SaveMethod_Type method)
{
    // The encoded name is a temporary that lives until the end of this statement, long enough for
    // fopen.
    FILE* file = std::fopen(QFile::encodeName(QString::fromStdWString(path)).constData(), "wb");
    if (!file)
        return false;
    const bool written = WriteRhinoFile(file, method, GetDefault3DMVersion());
    // The close comes before the test of the write's result, so the stream is closed after a
    // failed write too.
    return CloseWrittenStream(file) && written;
}
