#include "fileio/HWFileLoader.h"

#include "database/GeometryDatabase.h"
#include "database/Styles.h"
#include "fileio/HWUnits.h"
#include "kernel/BrepSewing.h"
#include "kernel/KernelContext.h"
#include "objectmodel/FileExchangeOptions.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "runtime/CrtFile.h"
#include "runtime/DialogServices.h"
#include "runtime/FileLoader.h"
#include "runtime/Units.h"
#include "views/ViewportOperations.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/translator/HwAttributes.h"
#include "platform/translator/HwTranslator.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

namespace
{
std::wstring Wide(const std::string& utf8)
{
    return QString::fromUtf8(utf8.c_str()).toStdWString();
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    const std::string lower(b);
    return a.size() == lower.size() &&
           std::equal(a.begin(), a.end(), lower.begin(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == y; });
}

// "Body" followed by one or more digits, or "PartBody", ignoring case.
bool IsBodyName(const std::string& tail)
{
    if (EqualsIgnoringCase(tail, "partbody"))
        return true;
    if (tail.size() < 5 || !EqualsIgnoringCase(tail.substr(0, 4), "body"))
        return false;
    return std::all_of(tail.begin() + 4, tail.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// What a file's object brings besides its geometry.
struct Properties
{
    std::optional<long> level;
    std::optional<unsigned> color;
    std::string name;
    bool hidden = false;
};

Properties TakeProperties(IwAObject* object, bool keepHierarchy)
{
    Properties p;
    long level = 0;
    if (GetLevel(object, level))
        p.level = level;
    unsigned color = 0;
    if (GetColor(object, color))
        p.color = color;
    std::string name;
    if (GetHWName(object, name))
        p.name = TuneName(name, keepHierarchy);
    p.hidden = IsBlanked(object);
    // The document keeps these in its styles, names and flags.
    RemoveBlanked(object);
    RemoveLevel(object);
    return p;
}

struct LoadedObject
{
    CRefPtr<GeomObjectBase> object;
    Properties properties;
    // The file's object it came from: objects keep the file's order, however the pool ran.
    std::size_t index = 0;
};

// A sheet of an IGES file kept back to be sewn to the others of its level.
struct Sheet
{
    IwBrep* brep = nullptr;
    Properties properties;
    std::size_t index = 0;
};

// What one pool thread made: its document objects, its sheets, and every kernel object its context made.
struct HWThreadOutput
{
    std::vector<LoadedObject> objects;
    std::vector<Sheet> sheets;
    std::vector<IwObject*> kernelObjects;
};

class HWFileLoader;

// One object of the file, made from its record and converted on a pool thread.
class HWThreadPoolWorkItem : public FileLoader::ThreadPoolWorkItem
{
public:
    HWThreadPoolWorkItem(HWFileLoader& loader, std::size_t index, HwStoredObject stored)
        : m_Loader(loader), m_Index(index), m_Stored(std::move(stored))
    {
    }
    void Exec(ThreadPool::ThreadPoolThread* thread) override;

private:
    HWFileLoader& m_Loader;
    std::size_t m_Index;
    HwStoredObject m_Stored;
};

class HWFileLoader : public FileLoader, public HwProgressTrackerInterface
{
public:
    HWFileLoader(const std::wstring& path, GeometryFile_Type type, LoadMethod_Type method)
        : FileLoader(path), m_Type(type), m_Method(method)
    {
        const GeometryDatabase* database = GetGeometryDatabase();
        if (database)
        {
            m_DocumentUnits = static_cast<UnitSystem_Type>(database->GetUnitSystem());
            m_ScaleOnImport = database->GetScaleOnImportDifferentUnits();
        }
        // Copied when the loader is made: a change during a load waits for the next one.
        const FileExchangeOptions options = GetFileExchangeOptions();
        m_Options.yUpToZUp = options.nurbsRotateYUpToZUp;
        m_Options.tolerance = GetTolerance();
        m_KeepHierarchy = options.nurbsUseHierarchicalNames;
        m_Join = type == GeometryFile_IGES && options.igesJoinOnImport;
        m_FaceStyles = options.nurbsImportSupportSubObjectStyles;
    }

    long Heartbeat() override { return IsCancelled() ? HW_STOP : HW_SUCCESS; }

    // Main thread, after the load.
    bool Finish(ObjectRefList* objects);

    // Pool thread: the record's objects made in the thread's context and converted into its output.
    void Convert(const HwStoredObject& stored, std::size_t index, HWThreadOutput& output);
    HWThreadOutput& Output(ThreadPool::ThreadPoolThread* thread) { return m_Outputs[thread->GetIndex()]; }

protected:
    void WorkerThreadProc() override;
    void InitializeThreadPool(ThreadPool* pool) override { m_Outputs.resize(pool->GetNumThreads()); }
    void InitializeThreadPoolThread(ThreadPool::ThreadPoolThread*) override { BeginWorkerThreadIwContext(); }
    void CleanupThreadPoolThread(ThreadPool::ThreadPoolThread* thread) override
    {
        EndWorkerThreadIwContext(Output(thread).kernelObjects);
    }

private:
    void AddBRep(IwBrep* brep, const Properties& properties, std::size_t index, std::vector<LoadedObject>& out);
    void Gather(HWThreadOutput& output, std::vector<Sheet>& sheets);
    void JoinSheets(std::vector<Sheet>& sheets);

    const GeometryFile_Type m_Type;
    const LoadMethod_Type m_Method;
    UnitSystem_Type m_DocumentUnits = UnitSystem_None;
    bool m_ScaleOnImport = true;
    HwImportOptions m_Options;
    bool m_KeepHierarchy = false;
    bool m_Join = true;
    bool m_FaceStyles = true;

    // One per pool thread, each written by its thread only.
    std::vector<HWThreadOutput> m_Outputs;
    // A record that did not read makes the whole file unread, as a damaged hand-over would.
    std::atomic<bool> m_RecordFailed{false};

    // Written on the loader thread, read by the main thread after it.
    bool m_Read = false;
    UnitSystem_Type m_FileUnits = UnitSystem_None;
    std::vector<LoadedObject> m_Objects;
    std::vector<IwObject*> m_KernelObjects;
};

void HWThreadPoolWorkItem::Exec(ThreadPool::ThreadPoolThread* thread)
{
    if (!m_Loader.IsCancelled())
        m_Loader.Convert(m_Stored, m_Index, m_Loader.Output(thread));
    m_Stored = HwStoredObject();
}

void HWFileLoader::AddBRep(IwBrep* brep, const Properties& properties, std::size_t index,
                           std::vector<LoadedObject>& out)
{
    BRep::CreateOptions options;
    options.noMeshes = properties.hidden;
    CRefPtr<BRep> object(BRep::Create(brep, options));
    if (object)
        out.push_back({CRefPtr<GeomObjectBase>(object.Get()), properties, index});
}

void HWFileLoader::Convert(const HwStoredObject& stored, std::size_t index, HWThreadOutput& output)
{
    HwReadObject o;
    if (!HwDecodeStoredObject(stored, *GetIwContext(), o))
    {
        m_RecordFailed = true;
        return;
    }
    switch (o.kind)
    {
    case HwReadObject::Point:
    {
        const Properties p = TakeProperties(o.point, m_KeepHierarchy);
        const IwPoint3d& at = o.point->m_point;
        CRefPtr<PointObject> point(CreatePointObject({at.x, at.y, at.z}));
        delete o.point;
        if (point)
            output.objects.push_back({CRefPtr<GeomObjectBase>(point.Get()), p, index});
        break;
    }
    case HwReadObject::Curves:
    {
        Properties p = TakeProperties(o.curves.front(), m_KeepHierarchy);
        for (IwBSplineCurve* c : o.curves)
            TakeProperties(c, m_KeepHierarchy);
        CRefPtr<Curve> curve(Curve::Create(o.curves, Curve::CreateOptions()));
        if (curve && curve->GetSegmentCount() > 0)
            output.objects.push_back({CRefPtr<GeomObjectBase>(curve.Get()), p, index});
        break;
    }
    case HwReadObject::Brep:
    {
        Properties p = TakeProperties(o.brep, m_KeepHierarchy);
        IwTArray<IwFace*> faces;
        o.brep->GetFaces(faces);
        if (m_Join && HasLaminaEdges(o.brep) && faces.GetSize() == 1)
            output.sheets.push_back({o.brep, p, index});
        else
            AddBRep(o.brep, p, index, output.objects);
        break;
    }
    }
}

void HWFileLoader::Gather(HWThreadOutput& output, std::vector<Sheet>& sheets)
{
    TransferIwContextToCurrentThread(output.kernelObjects);
    std::move(output.objects.begin(), output.objects.end(), std::back_inserter(m_Objects));
    std::move(output.sheets.begin(), output.sheets.end(), std::back_inserter(sheets));
    output = HWThreadOutput();
}

// Sheets of an IGES file come as separate surfaces: those on one level are sewn together, in the file's
// order.
void HWFileLoader::JoinSheets(std::vector<Sheet>& sheets)
{
    if (sheets.empty())
        return;
    ShowJoining();
    std::sort(sheets.begin(), sheets.end(), [](const Sheet& a, const Sheet& b) { return a.index < b.index; });
    std::map<long, std::vector<Sheet*>> levels;
    for (Sheet& sheet : sheets)
        levels[sheet.properties.level.value_or(LONG_MAX)].push_back(&sheet);
    for (auto& [level, members] : levels)
    {
        if (IsCancelled())
        {
            for (const Sheet* sheet : members)
                delete sheet->brep;
            continue;
        }
        std::vector<IwBrep*> breps;
        bool allHidden = true;
        for (const Sheet* sheet : members)
        {
            breps.push_back(sheet->brep);
            allHidden = allHidden && sheet->properties.hidden;
        }
        Properties joined = members.front()->properties;
        joined.hidden = allHidden;
        const std::size_t index = members.front()->index;
        IwBrep* merged = breps.size() == 1 ? breps.front() : NonIntersectingMerge(breps);
        if (!merged)
        {
            for (const Sheet* sheet : members)
                AddBRep(sheet->brep, sheet->properties, sheet->index, m_Objects);
            continue;
        }
        SewBrep(merged, true);
        std::vector<IwBrep*> parts;
        NormalizeBrep(merged, parts);
        for (IwBrep* part : parts)
            AddBRep(part, joined, index, m_Objects);
    }
}

void HWFileLoader::WorkerThreadProc()
{
    BeginWorkerThreadIwContext();
    const std::string path = QFile::encodeName(QString::fromStdWString(GetFilePath())).toStdString();
    const bool iges = m_Type == GeometryFile_IGES;
    const HwFileFormat format = iges ? HwFileFormat::Iges
                                : m_Type == GeometryFile_SAT ? HwFileFormat::Sat
                                                             : HwFileFormat::Step;
    // Imports take the document's units when asked to; opens keep the file's.
    const HwUnitsChoice units = [&](HwUnits)
    {
        return m_Method == LoadMethod_Import && m_ScaleOnImport ? ToHwUnits(m_DocumentUnits) : HwUnits_NotSpecified;
    };
    HwStoredReadResult read;
    // In a child process: the parsers must not take the document down with a damaged file.
    const long result = HwTSLibReadIsolatedStored(format, path, m_Options, this, units, read);
    if (result == HW_SUCCESS && !IsCancelled())
    {
        // An IGES file that names no unit is in inches.
        const HwUnits file = iges && read.fileUnits == HwUnits_NotSpecified ? HwUnits_Inches : read.fileUnits;
        m_FileUnits = FromHwUnits(file);
        // Each object is made and converted on the file loader's pool, in its thread's own context.
        for (std::size_t i = 0; i < read.objects.size(); ++i)
            WorkItems().push_back(std::make_unique<HWThreadPoolWorkItem>(*this, i, std::move(read.objects[i])));
        read.objects.clear();
        RunThreadPool();
        std::vector<Sheet> sheets;
        for (HWThreadOutput& output : m_Outputs)
            Gather(output, sheets);
        m_Read = !m_RecordFailed;
        if (m_Read && !IsCancelled())
        {
            JoinSheets(sheets);
            std::stable_sort(m_Objects.begin(), m_Objects.end(),
                             [](const LoadedObject& a, const LoadedObject& b) { return a.index < b.index; });
        }
        else
        {
            for (const Sheet& sheet : sheets)
                delete sheet.brep;
        }
    }
    if (IsCancelled() || !m_Read)
        m_Objects.clear();
    EndWorkerThreadIwContext(m_KernelObjects);
}

struct LevelEntry
{
    std::optional<unsigned> color;
    uint32_t style = 0;
};

// The level numbers of a load, with the first colour found on each.
class Levels
{
public:
    void Note(long level, const std::optional<unsigned>& color)
    {
        LevelEntry& entry = m_Levels[level];
        if (!entry.color && color)
        {
            entry.color = color;
            m_ColorLevels[*color] = level;
        }
    }
    // The level that has the colour, else a new one counted up from the next free number.
    long ForColor(unsigned color)
    {
        const auto found = m_ColorLevels.find(color);
        if (found != m_ColorLevels.end())
            return found->second;
        while (m_Levels.count(m_NextFree))
            ++m_NextFree;
        m_Levels[m_NextFree].color = color;
        m_ColorLevels[color] = m_NextFree;
        return m_NextFree++;
    }
    std::map<long, LevelEntry>& Entries() { return m_Levels; }

private:
    std::map<long, LevelEntry> m_Levels;
    std::map<unsigned, long> m_ColorLevels;
    long m_NextFree = 1;
};

// The levels of a B-rep's faces from the colours the file gave them (without levels, none): a face
// coloured unlike its B-rep gets the level of its colour, every other face none. The kit's attributes
// leave the kernel faces either way, so that a later export writes the faces' styles rather than what the
// file said.
std::vector<std::optional<long>> FaceLevels(BRep& brep, const std::optional<unsigned>& brepColor, Levels* levels)
{
    std::vector<std::optional<long>> faceLevels;
    for (const CRefPtr<Face>& face : brep.GetFaces())
    {
        IwFace* kernelFace = face->GetIwFace();
        IwSurface* surface = kernelFace ? kernelFace->GetSurface() : nullptr;
        unsigned color = 0;
        const bool colored = kernelFace && (GetColor(kernelFace, color) || (surface && GetColor(surface, color)));
        faceLevels.push_back(levels && colored && color != brepColor ? std::optional<long>(levels->ForColor(color))
                                                                     : std::nullopt);
        for (IwAObject* element : {static_cast<IwAObject*>(kernelFace), static_cast<IwAObject*>(surface)})
            if (element)
            {
                RemoveLevel(element);
                RemoveHWAttribute(element, HW_COLOR_ATTRIBUTE);
            }
    }
    return faceLevels;
}

bool HWFileLoader::Finish(ObjectRefList* objects)
{
    TransferIwContextToCurrentThread(m_KernelObjects);
    if (IsCancelled())
        return false;
    if (!m_Read)
    {
        ShowFileReadErrorDialog(GetFilePath());
        return false;
    }
    GeometryDatabase* database = GetGeometryDatabase();
    if (m_Method == LoadMethod_Open)
    {
        const bool imperial = m_FileUnits == UnitSystem_Inches || m_FileUnits == UnitSystem_Feet;
        database->SetUnitSystem(m_FileUnits, imperial && database->IsFeetAndInchesDisplay()
                                                 ? DistanceDisplay_FeetAndInches
                                                 : DistanceDisplay_Decimal);
    }
    // Levels with the first colour found on them; objects with a colour but no level get the level of that
    // colour, or a new one; so do faces coloured unlike their B-rep.
    Levels levels;
    for (const LoadedObject& o : m_Objects)
        if (o.properties.level)
            levels.Note(*o.properties.level, o.properties.color);
    for (LoadedObject& o : m_Objects)
        if (!o.properties.level && o.properties.color)
            o.properties.level = levels.ForColor(*o.properties.color);
    std::vector<std::vector<std::optional<long>>> faceLevels(m_Objects.size());
    for (size_t i = 0; i < m_Objects.size(); ++i)
        if (auto* brep = dynamic_cast<BRep*>(m_Objects[i].object.Get()))
            faceLevels[i] = FaceLevels(*brep, m_Objects[i].properties.color, m_FaceStyles ? &levels : nullptr);
    std::vector<CRefPtr<ObjectStyle>> styles;
    for (auto& [level, entry] : levels.Entries())
    {
        entry.style = static_cast<uint32_t>(styles.size());
        CRefPtr<ObjectStyle> style;
        CreateObjectStyle(entry.color.value_or(0), L"Level " + std::to_wstring(level), style);
        styles.push_back(style);
    }
    ObjectRefList added;
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        LoadedObject& o = m_Objects[i];
        if (o.properties.level)
            o.object->SetStyleIndex(levels.Entries()[*o.properties.level].style, true);
        if (auto* brep = dynamic_cast<BRep*>(o.object.Get()); brep && faceLevels[i].size() == brep->GetFaces().size())
            for (size_t f = 0; f < faceLevels[i].size(); ++f)
                if (faceLevels[i][f])
                    brep->GetFaces()[f]->SetStyleIndex(levels.Entries()[*faceLevels[i][f]].style, false);
        if (o.properties.hidden)
            o.object->SetFlagBits(ObjectFlags::Hidden, true);
        if (!o.properties.name.empty() && o.object->GetType() != GeomObject_PointObject)
            o.object->SetName(Wide(o.properties.name));
        added.push_back(o.object);
    }
    if (!styles.empty())
    {
        if (m_Method == LoadMethod_Open)
            GetObjectStyleManager().GetStyles().swap(styles);
        else
            MergeStyles(styles, added);
    }
    for (const CRefPtr<GeomObjectBase>& object : added)
    {
        database->AddObject(object.Get());
        if (m_Method == LoadMethod_Import && !object->IsHidden())
            object->SetSelected(true);
    }
    if (m_Method == LoadMethod_Open)
    {
        // The file holds no views: every view is fitted to what it brought.
        FitToGeometryOnLoad(false, false, false, false);
        database->IncrementRevision();
    }
    if (objects)
        objects->swap(added);
    return true;
}
} // namespace

std::string TuneName(const std::string& name, bool keepHierarchy)
{
    if (keepHierarchy)
        return name;
    const auto tailAfterLast = [](const std::string& text) -> std::optional<std::string>
    {
        const size_t at = text.rfind(": ");
        if (at == std::string::npos || at + 2 >= text.size())
            return std::nullopt;
        return text.substr(at + 2);
    };
    const std::optional<std::string> tail = tailAfterLast(name);
    if (!tail)
        return name;
    if (!IsBodyName(*tail))
        return *tail;
    const std::string head = name.substr(0, name.rfind(": "));
    const std::string part = tailAfterLast(head).value_or(head);
    return part.empty() ? *tail : part;
}

bool LoadHWFile(const std::wstring& path, GeometryFile_Type type, LoadMethod_Type method, ObjectRefList* objects)
{
    if (type != GeometryFile_IGES && type != GeometryFile_STEP && type != GeometryFile_SAT)
    {
        ShowMessageBox(L"File type not supported dialog title",
                       GetDialogText(L"File type not supported dialog text") + L"\n" + path, c_MessageBoxOK);
        return false;
    }
    HWFileLoader loader(path, type, method);
    loader.LoadWithWorkerThread();
    return loader.Finish(objects);
}
