#include "fileio/ONFileLoader.h"

#include "database/GeometryDatabase.h"
#include "fileio/ONBackgroundImages.h"
#include "fileio/ONBrepObjects.h"
#include "fileio/ONConversionCost.h"
#include "fileio/ONLoadData.h"
#include "fileio/ONObjectConversion.h"
#include "fileio/ONRoundTripData.h"
#include "fileio/ONSession.h"
#include "fileio/ONStyles.h"
#include "fileio/ONUserData.h"
#include "fileio/ONViews.h"
#include "kernel/KernelContext.h"
#include "runtime/CrtFile.h"
#include "runtime/DialogServices.h"
#include "runtime/FileLoader.h"
#include "runtime/Log.h"
#include "runtime/Units.h"

#include "platform/kernel/IwParallel.h"
#include "platform/opennurbs/ONX_Model.h"
#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_Layer.h"
#include "platform/opennurbs/ON_Tcodes.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace
{
constexpr wchar_t c_OwnComment[] = L"Archive created by Qor version";
constexpr wchar_t c_CADExchangerComment[] = L"CAD Exchanger";
// An object type no object has: the scan of the object table skips every object, noting where it is.
constexpr unsigned c_SkipEveryObject = 0x800000;

std::string& LastReport()
{
    static std::string report;
    return report;
}

std::string Narrow(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// Types that become document objects.
bool IsGeometryType(ON::object_type type)
{
    return type == ON::point_object || type == ON::curve_object || type == ON::surface_object ||
           type == ON::brep_object || type == ON::extrusion_object;
}

class ONFileLoader;

// One object of the table: read again from its recorded position on a pool thread (or already read, for
// version 1 archives), then converted.
class ONWorkItem : public FileLoader::ThreadPoolWorkItem
{
public:
    ONWorkItem(ONFileLoader& loader, std::uint64_t index, std::int64_t position, std::uint64_t bytes)
        : m_Loader(loader), m_Index(index), m_Position(position), m_Bytes(bytes)
    {
    }
    ONWorkItem(ONFileLoader& loader, std::uint64_t index, std::unique_ptr<ON_Object> object,
               const ON_3dmObjectAttributes& attributes)
        : m_Loader(loader), m_Index(index), m_Object(std::move(object)), m_Attributes(attributes)
    {
    }
    void Read(ThreadPool::ThreadPoolThread* thread) override;
    std::uint64_t Cost() const override { return m_Cost; }
    void Exec(ThreadPool::ThreadPoolThread* thread) override;

private:
    ONFileLoader& m_Loader;
    std::uint64_t m_Index = 0;
    std::int64_t m_Position = -1;
    std::uint64_t m_Bytes = 0;
    std::uint64_t m_Cost = 0;
    std::unique_ptr<ON_Object> m_Object;
    ON_3dmObjectAttributes m_Attributes;
};

class ONFileLoader : public FileLoader
{
public:
    ONFileLoader(const std::wstring& path, const unsigned char* data, size_t size, LoadMethod_Type method,
                 bool keepRoundTrip, bool planeRequested)
        : FileLoader(path), m_Data(data), m_Size(size), m_Method(method), m_KeepRoundTrip(keepRoundTrip),
          m_PlaneRequested(planeRequested)
    {
        m_File.cavities = &m_Cavities;
        m_File.cavityMutex = &m_CavityMutex;
    }

    // Main thread, after the load: adds the objects and applies what the file says.
    bool Finish(ObjectRefList* objects, std::vector<CRefPtr<ObjectStyle>>* styles, BaseParamPlane<double>* plane);

    const unsigned char* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }
    const ONLoadContext& File() const { return m_File; }
    int ArchiveVersion() const { return m_Version; }
    unsigned ArchiveOpenNURBSVersion() const { return m_OpenNURBSVersion; }
    const std::vector<std::unique_ptr<ON_Layer>>& Layers() const { return m_Layers; }
    bool IsImport() const { return m_Method == LoadMethod_Import; }
    bool KeepRoundTrip() const { return m_KeepRoundTrip; }
    ONThreadOutput& Output(ThreadPool::ThreadPoolThread* thread) { return m_Outputs[thread->GetIndex()]; }

protected:
    void WorkerThreadProc() override;
    void InitializeThreadPool(ThreadPool* pool) override { m_Outputs.resize(pool->GetNumThreads()); }
    void InitializeThreadPoolThread(ThreadPool::ThreadPoolThread*) override
    {
        BeginWorkerThreadIwContext();
        // A large B-rep converted while the other pool threads have run out of objects spreads its own
        // work over as many threads as the pool has.
        IwSetThreadParallelism(static_cast<int>(m_Outputs.size()));
        // While the other pool threads are at objects of their own, a helper woken for each short loop of one
        // (a B-rep's face checks, a small B-rep's meshes) only competes with them: at 4 threads the lightbulb's
        // load took 60 % more processor time so, and longer. Helpers join the loops that run long, and once a
        // pool thread has found no object left, every loop of the objects still converting.
        IwSetThreadLoopsJoinedLate(&m_ObjectsLeft);
    }
    void CleanupThreadPoolThread(ThreadPool::ThreadPoolThread* thread) override
    {
        m_ObjectsLeft = false;
        IwSetThreadLoopsJoinedLate(nullptr);
        IwSetThreadParallelism(1);
        EndWorkerThreadIwContext(Output(thread).kernelObjects);
    }

private:
    bool ReadArchive();
    void ReadSettings(const ON_3dmSettings& settings, const ON_3dmProperties& properties);
    void ReadTables(ON_BinaryArchive& archive);
    void ScanObjectTable(ON_BinaryArchive& archive);
    void ReadUserTables(ON_BinaryArchive& archive);
    bool ReadVersion1();
    void Gather(ONThreadOutput& output);

    const unsigned char* m_Data;
    size_t m_Size;
    const LoadMethod_Type m_Method;
    const bool m_KeepRoundTrip;
    const bool m_PlaneRequested;

    // Read on the loader thread, used by the main thread after it.
    bool m_Failed = false;
    bool m_VersionError = false;
    int m_Version = 0;
    unsigned m_OpenNURBSVersion = 0;
    bool m_WrittenBySystem = false;
    bool m_StylesFlag = false;
    ONLoadContext m_File;
    UnitSystem_Type m_Units = UnitSystem_None;
    DistanceDisplay_Type m_Display = DistanceDisplay_Decimal;
    std::wstring m_Notes;
    ONViewResult m_Views;
    std::vector<std::unique_ptr<ON_Layer>> m_Layers;
    int m_CurrentLayer = 0;
    ONBackgroundImageTable m_BackgroundImages;
    ONRoundTripDataManager m_RoundTrip;

    std::vector<ONThreadOutput> m_Outputs;
    // Whether every pool thread is still at objects of its own.
    std::atomic<bool> m_ObjectsLeft{true};
    CavityData_t m_Cavities;
    std::mutex m_CavityMutex;
    std::vector<OrderedObject> m_Objects;
    std::vector<IwObject*> m_KernelObjects;
    ONLoadReport m_Report;
};

void ONWorkItem::Read(ThreadPool::ThreadPoolThread*)
{
    if (!m_Object && m_Position >= 0)
    {
        // A reader of its own over the shared bytes, positioned at the object's record.
        ON_ReadOnlyMemoryFile reader(m_Loader.Data(), m_Loader.Size());
        reader.SetArchive3dmVersion(m_Loader.ArchiveVersion());
        reader.SetArchiveOpenNURBSVersion(m_Loader.ArchiveOpenNURBSVersion());
        // The object stays as read: what is converted is a copy or a B-rep form of it, and it is kept for the
        // next save only when that fails. Most convert, so none takes a hash of its fields on reading for a
        // write that seldom comes.
        reader.SetObjectsLeftAsRead(true);
        ON_Object* read = nullptr;
        if (reader.SeekFromStart(static_cast<std::uint64_t>(m_Position)) &&
            reader.Read3dmObject(&read, &m_Attributes) > 0)
            m_Object.reset(read);
        else
            delete read;
        if (m_Object && ON_UuidIsNil(m_Attributes.m_uuid))
            ON_CreateUuid(m_Attributes.m_uuid);
    }
    if (m_Object)
        m_Cost = ONConversionCost(*m_Object, m_Bytes);
}

void ONWorkItem::Exec(ThreadPool::ThreadPoolThread* thread)
{
    if (!m_Object)
        return;
    ONThreadOutput& output = m_Loader.Output(thread);
    // An object of a class the library keeps unread is named by the class it was stored under.
    const ON_UnknownObject* unread = ON_UnknownObject::Cast(m_Object.get());
    const ON_ClassId* storedClass = ON_ClassId::ClassId(m_Object->ModelObjectClassUuid());
    const std::string className = storedClass ? storedClass->ClassName() : ON_UuidToString(m_Object->ModelObjectClassUuid());
    const auto keep = [&] {
        ++output.report.kept[className];
        if (m_Loader.KeepRoundTrip())
            output.unconverted.emplace_back(std::move(m_Object), m_Attributes);
    };
    // Objects of block definitions belong to the definition, not to the document.
    if (m_Attributes.Mode() == ON::object_mode::idef_object)
        return keep();
    if (unread)
    {
        // Geometry of a known class stored in a form the library does not read (B-reps of version 1
        // archives): the user is told.
        if (storedClass && IsGeometryType(m_Object->ObjectType()))
        {
            output.report.leftOut.push_back(className + ": stored in a form the 3DM library does not read");
            ++output.report.unconverted;
        }
        return keep();
    }
    const ONObjectProperties properties =
        ONObjectPropertiesFor(m_Attributes, m_Loader.Layers(), m_Loader.IsImport(), m_Object.get());
    LoadONObjectData data{output, m_Attributes, m_Loader.File(), m_Index};
    const size_t leftOutBefore = output.report.leftOut.size();
    if (LoadOnObject(m_Object, properties, data))
    {
        if (m_Loader.KeepRoundTrip())
            output.convertedAttributes.push_back(m_Attributes);
        return;
    }
    // Geometry the system takes but could not convert: kept, and the user is told.
    if (!m_Object)
        return;
    if (output.report.leftOut.size() > leftOutBefore)
        ++output.report.unconverted;
    keep();
}

void ONFileLoader::ReadSettings(const ON_3dmSettings& settings, const ON_3dmProperties& properties)
{
    if (!properties.m_Notes.m_notes.empty())
        m_Notes = properties.m_Notes.m_notes;
    const ON_3dmUnitsAndTolerances& units = settings.m_ModelUnitsAndTolerances;
    if (units.m_absolute_tolerance > 0)
        m_File.tolerance = units.m_absolute_tolerance;
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!IsImport())
    {
        m_Units = ConvertFromONUnits(static_cast<int>(units.m_unit_system));
        m_Display = units.m_distance_display_mode == 2 ? DistanceDisplay_FeetAndInches : DistanceDisplay_Decimal;
    }
    else if (database && database->GetScaleOnImportDifferentUnits() && database->GetUnitSystem() != UnitSystem_None)
    {
        const auto documentUnits = static_cast<ON::LengthUnitSystem>(
            ConvertToONUnits(static_cast<UnitSystem_Type>(database->GetUnitSystem())));
        const double scale = ON::UnitScale(units.m_unit_system, documentUnits);
        if (std::isfinite(scale) && scale > 0)
            m_File.scale = scale;
    }
    if (!IsImport() || m_PlaneRequested)
        m_Views = DeriveONViews(settings.m_views, !IsImport());
    m_CurrentLayer = settings.m_current_layer_index;
}

void ONFileLoader::ReadTables(ON_BinaryArchive& archive)
{
    using T = ONRoundTripDataManager::KeptTable;
    for (T table : {T::Bitmaps, T::TextureMappings, T::Materials, T::Linetypes})
        m_RoundTrip.ReadTable(archive, table);
    ReadONLayerTable(archive, m_Layers);
    m_RoundTrip.ReadTable(archive, T::Groups);
    // Fonts and dimension styles are kept as read until the system has text and dimension styles of its own.
    if (archive.BeginRead3dmFontTable())
    {
        for (ON_Font* font = nullptr; archive.Read3dmFont(&font) > 0; font = nullptr)
            if (font)
                m_RoundTrip.StoreFont(std::unique_ptr<ON_Font>(font));
        archive.EndRead3dmFontTable();
    }
    if (archive.BeginRead3dmDimStyleTable())
    {
        for (ON_DimStyle* style = nullptr; archive.Read3dmDimStyle(&style) > 0; style = nullptr)
            if (style)
                m_RoundTrip.StoreDimStyle(std::unique_ptr<ON_DimStyle>(style));
        archive.EndRead3dmDimStyleTable();
    }
    for (T table : {T::Lights, T::HatchPatterns, T::InstanceDefinitions})
        m_RoundTrip.ReadTable(archive, table);
}

void ONFileLoader::ScanObjectTable(ON_BinaryArchive& archive)
{
    if (!archive.BeginRead3dmObjectTable())
        return;
    // Where each record starts, and where the last one ends.
    std::vector<std::uint64_t> starts;
    std::uint64_t end = 0;
    while (!IsCancelled())
    {
        const std::uint64_t position = archive.CurrentPosition();
        const int rc = archive.Read3dmObject(nullptr, nullptr, c_SkipEveryObject);
        end = archive.CurrentPosition();
        if (rc == 0)
            break;
        if (rc < 0)
        {
            if (archive.BytesLeftInChunk() == 0 || end == position)
                break;
            continue;
        }
        starts.push_back(position);
    }
    archive.EndRead3dmObjectTable();
    // The pool reads the largest records first: no conversion starts before the last read ends, and a large
    // record read last would hold every thread. Each item keeps its place in the table, which the document
    // follows, whatever order the pool takes them in.
    const auto bytes = [&](std::size_t i) { return (i + 1 < starts.size() ? starts[i + 1] : end) - starts[i]; };
    std::vector<std::size_t> order(starts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bytes(a) > bytes(b); });
    for (std::size_t i : order)
        WorkItems().push_back(std::make_unique<ONWorkItem>(*this, i, static_cast<std::int64_t>(starts[i]), bytes(i)));
}

void ONFileLoader::ReadUserTables(ON_BinaryArchive& archive)
{
    for (;;)
    {
        unsigned type = 0;
        std::int64_t value = 0;
        if (!archive.PeekAt3dmChunkType(&type, &value) || type == ON_Tcode::ENDOFFILE ||
            type == ON_Tcode::ENDOFFILE_GOO)
            break;
        if (type != ON_Tcode::USER_TABLE)
        {
            if (!archive.BeginRead3dmChunk(&type, &value) || !archive.EndRead3dmChunk())
                break;
            continue;
        }
        ON_UUID id;
        bool goo = false;
        int version3dm = 0;
        unsigned versionOpenNURBS = 0;
        if (!archive.BeginRead3dmUserTable(id, &goo, &version3dm, &versionOpenNURBS))
            break;
        if (id == GUID_BackgroundImageTable)
        {
            // The images belong to the document a file becomes; an import or a paste leaves them out.
            if (!IsImport() && !ReadBackgroundImageUserTable(archive, GetFilePath(), m_BackgroundImages))
                QOR_LOG("3DM load: the background-image table is damaged; "
                        << m_BackgroundImages.images.size() << " image(s) read before the damage are kept");
        }
        else
        {
            // Annotation presets ride here too until the system has them.
            m_RoundTrip.ReadUserTable(archive, id, archive.Archive3dmVersion(), versionOpenNURBS);
        }
        if (!archive.EndRead3dmUserTable())
            break;
    }
}

bool ONFileLoader::ReadVersion1()
{
    // Version 1 archives have no tables to take apart: the library reads the whole file, in order.
    ON_ReadOnlyMemoryFile archive(m_Data, m_Size);
    ONX_Model model;
    if (!model.Read(archive))
        return false;
    ReadSettings(model.m_settings, model.m_properties);
    m_Layers = std::move(model.m_layer_table);
    m_RoundTrip.StoreTable(ONRoundTripDataManager::KeptTable::Lights, std::move(model.m_light_table));
    for (ONX_Model_Object& object : model.m_object_table)
        WorkItems().push_back(std::make_unique<ONWorkItem>(*this, WorkItems().size(), std::move(object.m_object),
                                                           object.m_attributes));
    return true;
}

bool ONFileLoader::ReadArchive()
{
    ON_ReadOnlyMemoryFile archive(m_Data, m_Size);
    ON_wString comment;
    if (!archive.Read3dmStartSection(&m_Version, comment))
        return false;
    if (m_Version >= 60)
    {
        m_VersionError = true;
        return false;
    }
    m_WrittenBySystem = comment.rfind(c_OwnComment, 0) == 0;
    m_File.writtenByCADExchanger = comment.find(c_CADExchangerComment) != std::wstring::npos;
    m_File.foreignFile = !m_WrittenBySystem;
    m_File.version3dm = m_Version;
    m_RoundTrip.SetFileVersion(m_Version);
    if (m_Version < 2)
        return ReadVersion1();

    ON_3dmProperties properties;
    ON_3dmSettings settings;
    if (!archive.Read3dmProperties(properties))
        return false;
    m_OpenNURBSVersion = archive.ArchiveOpenNURBSVersion();
    if (!archive.Read3dmSettings(settings))
        return false;
    ReadSettings(settings, properties);
    ReadTables(archive);
    ScanObjectTable(archive);
    m_RoundTrip.ReadTable(archive, ONRoundTripDataManager::KeptTable::HistoryRecords);
    ReadUserTables(archive);
    return true;
}

void ONFileLoader::Gather(ONThreadOutput& output)
{
    TransferIwContextToCurrentThread(output.kernelObjects);
    std::move(output.objects.begin(), output.objects.end(), std::back_inserter(m_Objects));
    for (auto& [object, attributes] : output.unconverted)
        m_RoundTrip.StoreObject(object.release(), std::move(attributes));
    for (ON_3dmObjectAttributes& attributes : output.convertedAttributes)
        m_RoundTrip.SaveAttributes(std::move(attributes));
    m_Report.Merge(output.report);
    output = ONThreadOutput();
}

void ONFileLoader::WorkerThreadProc()
{
    StartThreadPool();
    BeginWorkerThreadIwContext();
    if (ReadArchive() && !IsCancelled())
    {
        m_StylesFlag = !m_Layers.empty() && GetFlag(m_Layers.front().get(), ONUserDataFlags::Selected);
        RunThreadPool();
        for (ONThreadOutput& output : m_Outputs)
            Gather(output);
        ONThreadOutput assembled;
        BeginWorkerThreadIwContext();
        if (!IsCancelled())
            AssembleCavities(m_Cavities, m_File, assembled);
        EndWorkerThreadIwContext(assembled.kernelObjects);
        Gather(assembled);
        // Pieces of one object keep their order; objects follow the table, however the pool ran.
        std::stable_sort(m_Objects.begin(), m_Objects.end(),
                         [](const OrderedObject& a, const OrderedObject& b) { return a.index < b.index; });
    }
    else
    {
        m_Failed = !m_VersionError;
    }
    EndWorkerThreadIwContext(m_KernelObjects);
}

bool ONFileLoader::Finish(ObjectRefList* objects, std::vector<CRefPtr<ObjectStyle>>* styles,
                          BaseParamPlane<double>* plane)
{
    // The kernel objects made on the loader and pool threads live here from now on; on failure they die
    // with the document objects that hold them.
    TransferIwContextToCurrentThread(m_KernelObjects);
    if (IsCancelled())
        return false;
    if (m_Failed)
    {
        ShowFileReadErrorDialog(GetFilePath());
        return false;
    }
    if (m_VersionError)
    {
        std::wstring text = GetDialogText(L"3DM version error dialog text");
        const std::wstring version = std::to_wstring(m_Version / 10);
        const size_t at = text.find(L"%1");
        if (at != std::wstring::npos)
            text.replace(at, 2, version);
        else
            text += L" " + version;
        ShowMessageBox(L"3DM version error dialog title", text, c_MessageBoxOK | c_MessageBoxWarning);
        return false;
    }

    std::vector<CRefPtr<ObjectStyle>> loadedStyles;
    for (const std::unique_ptr<ON_Layer>& layer : m_Layers)
    {
        CRefPtr<ObjectStyle> style;
        ConvertONLayerToObjectStyle(layer.get(), style);
        loadedStyles.push_back(style);
    }

    GeometryDatabase* database = GetGeometryDatabase();
    ObjectRefList added;
    for (OrderedObject& o : m_Objects)
        added.push_back(o.object);
    if (IsImport())
        MergeStyles(loadedStyles, added);
    for (const CRefPtr<GeomObjectBase>& object : added)
        database->AddObject(object.Get());
    for (OrderedObject& o : m_Objects)
        if (o.select)
            o.object->SetSelected(true);

    if (!IsImport())
    {
        database->SetUnitSystem(m_Units, m_Display);
        database->SetNotes(m_Notes);
        ApplyONViews(m_Views);
        ApplyBackgroundImageTable(m_BackgroundImages);
        ObjectStyleManager& manager = GetObjectStyleManager();
        manager.GetStyles().swap(loadedStyles);
        manager.SetActiveStyle(m_CurrentLayer >= 0 ? static_cast<uint32_t>(m_CurrentLayer) : 0);
        const std::vector<CRefPtr<ObjectStyle>>& now = manager.GetStyles();
        if (m_WrittenBySystem && !m_StylesFlag && now.size() == 1 && now.front()->GetName() == L"Default" &&
            now.front()->GetColor() == 0)
            SetDefaultStyles(false);
        if (m_KeepRoundTrip)
        {
            // The layer table as read, user data included, for the next save.
            for (std::unique_ptr<ON_Layer>& layer : m_Layers)
                m_RoundTrip.StoreLayer(std::move(layer));
            ReplaceONRoundTripData(std::move(m_RoundTrip));
        }
        database->IncrementRevision();
    }
    if (plane)
        *plane = m_Views.cplane;
    if (objects)
        objects->swap(added);
    if (styles)
        styles->swap(loadedStyles);

    LastReport() = m_Report.Text();
    QOR_LOG("3DM load of " << Narrow(GetFilePath()) << ": " << LastReport());
    if (m_Report.unconverted > 0)
        ShowMessageBox(L"3DM objects not converted dialog title",
                       GetDialogText(L"3DM objects not converted dialog text") + L" " +
                           std::to_wstring(m_Report.unconverted),
                       c_MessageBoxOK | c_MessageBoxWarning);
    return true;
}

bool LoadCommon(const std::wstring& path, const unsigned char* data, size_t size, LoadMethod_Type method,
                bool keepRoundTrip, ObjectRefList* objects, std::vector<CRefPtr<ObjectStyle>>* styles,
                BaseParamPlane<double>* plane)
{
    ONSession session;
    ONFileLoader loader(path, data, size, method, keepRoundTrip, plane != nullptr);
    loader.LoadWithWorkerThread();
    return loader.Finish(objects, styles, plane);
}
} // namespace

bool LoadRhinoFile(const std::wstring& path, LoadMethod_Type method, ObjectRefList* objects,
                   std::vector<CRefPtr<ObjectStyle>>* styles, BaseParamPlane<double>* plane)
{
    QFile file(QString::fromStdWString(path));
    // A private copy, never a mapping: a file cut short while it loads would end the program.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
    {
        ShowFileReadErrorDialog(path);
        return false;
    }
    return LoadCommon(path, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                      method, method == LoadMethod_Open, objects, styles, plane);
}

bool LoadRhinoFile(const unsigned char* data, size_t size, LoadMethod_Type method, ObjectRefList* objects,
                   std::vector<CRefPtr<ObjectStyle>>* styles, BaseParamPlane<double>* plane)
{
    return LoadCommon(std::wstring(), data, size, method, false, objects, styles, plane);
}

ON_Object* UnserializeONObject(const std::vector<unsigned char>& bytes)
{
    ON_ReadOnlyMemoryFile reader(bytes.data(), bytes.size());
    reader.SetArchive3dmVersion(5);
    reader.SetArchiveOpenNURBSVersion(ON::Version());
    ON_Object* object = nullptr;
    if (reader.ReadObject(&object) != 1)
    {
        delete object;
        return nullptr;
    }
    return object;
}

const std::string& GetLastONLoadReport()
{
    return LastReport();
}
