#include "fileio/SubDFileLoader.h"

#include "database/GeometryDatabase.h"
#include "database/Styles.h"
#include "fileio/HalvernLibrary.h"
#include "kernel/BrepSewing.h"
#include "kernel/KernelContext.h"
#include "objectmodel/FileExchangeOptions.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Face.h"
#include "runtime/AppFolders.h"
#include "runtime/DialogServices.h"
#include "runtime/FileLoader.h"
#include "runtime/FileUtils.h"
#include "runtime/StringUtils.h"

#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/NLib.h"

#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct SubDImportSettings
{
    // Copied when the loader is made: a change during a load waits for the next one.
    explicit SubDImportSettings(const FileExchangeOptions& o)
        : useMaterials(o.subDUseMaterials),
          bigPatchType(o.subDPatchStyle == SubDPatchStyle_MorePatchesFewerControlPoints ? 0 : 1),
          valence1Behavior(o.subDOpenBoundariesStyle == SubDOpenBoundariesStyle_Smooth ? 1 : 0),
          scale(o.subDScaleFactor)
    {
    }

    bool useMaterials;
    int32_t bigPatchType;
    int32_t valence1Behavior;
    double scale;
};

std::wstring FromUTF8(const char* text)
{
    return text ? QString::fromUtf8(text).toStdWString() : std::wstring();
}

class SubDFileLoader : public FileLoader
{
public:
    SubDFileLoader(const std::wstring& path, const HalvernLibrary& library)
        : FileLoader(path), m_Library(library)
    {
        s_Active = this;
    }
    ~SubDFileLoader() override { s_Active = nullptr; }

    // Main thread, after the load: the objects into the document; false when there were none.
    bool Finish(ObjectRefList* objects);

    static int32_t CancelFunc(int32_t done, int32_t total);

protected:
    void WorkerThreadProc() override;

private:
    void ReadMaterials(material* materials);
    void ConvertMesh(tri_mesh* mesh, int32_t* faceMaterials);
    void Fail(const std::wstring& mesh, const std::wstring& reason)
    {
        m_Failures.push_back(mesh.empty() ? reason : L"\"" + mesh + L"\": " + reason);
    }

    static inline std::atomic<SubDFileLoader*> s_Active{nullptr};

    const HalvernLibrary& m_Library;
    const SubDImportSettings m_Settings{GetFileExchangeOptions()};
    // Faces of the mesh in work reported as progress so far.
    int32_t m_Reached = 0;
    std::vector<IwObject*> m_KernelObjects;
    ObjectRefList m_Objects;
    std::vector<CRefPtr<ObjectStyle>> m_Styles;
    std::vector<std::wstring> m_Failures;
};

int32_t SubDFileLoader::CancelFunc(int32_t done, int32_t)
{
    SubDFileLoader* loader = s_Active;
    if (!loader)
        return 0;
    if (loader->IsCancelled())
        return 1;
    if (done > loader->m_Reached)
    {
        loader->Progress(uint64_t(done - loader->m_Reached));
        loader->m_Reached = done;
    }
    return 0;
}

void SubDFileLoader::ReadMaterials(material* materials)
{
    for (uint64_t i = 0; i < m_Library.shvecSize(materials); ++i)
    {
        const material& m = materials[i];
        uint32_t color = 0;
        if (m.color)
        {
            const auto channel = [&](int k)
            { return uint32_t(std::lround(std::clamp(double(m.color->diffuse[k]), 0.0, 1.0) * 255)); };
            color = channel(0) << 16 | channel(1) << 8 | channel(2);
        }
        CRefPtr<ObjectStyle> style;
        CreateObjectStyle(color, FromUTF8(m.name), style);
        m_Styles.push_back(style);
        m_Library.materialFree(m);
    }
    m_Library.shvecFree(materials);
}

// The middle of a surface over its natural domain.
bool MiddlePoint(const IwSurface& surface, IwPoint3d& point)
{
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    return surface.EvaluatePoint(IwPoint2d{0.5 * (domain.u.min + domain.u.max), 0.5 * (domain.v.min + domain.v.max)},
                                 point) == IW_SUCCESS;
}

// Sewing rebuilds the faces without what their surfaces carried, so each face finds the patch it was made
// from by the middle of its surface: every patch becomes one untrimmed face.
class PatchMaterials
{
public:
    void Add(const IwSurface& patch, int32_t material)
    {
        IwPoint3d middle;
        if (material >= 0 && MiddlePoint(patch, middle))
            m_Patches.push_back({middle, material});
    }

    void StyleFaces(BRep& brep) const
    {
        if (m_Patches.empty())
            return;
        for (const CRefPtr<Face>& face : brep.GetFaces())
        {
            IwFace* kernelFace = face->GetIwFace();
            IwPoint3d middle;
            if (!kernelFace || !kernelFace->GetSurface() || !MiddlePoint(*kernelFace->GetSurface(), middle))
                continue;
            const Patch* nearest = nullptr;
            double best = std::numeric_limits<double>::infinity();
            for (const Patch& patch : m_Patches)
            {
                const double distance = patch.middle.DistanceBetween(middle);
                if (distance < best)
                {
                    best = distance;
                    nearest = &patch;
                }
            }
            if (nearest)
                face->SetStyleIndex(uint32_t(nearest->material), false);
        }
    }

private:
    struct Patch
    {
        IwPoint3d middle;
        int32_t material;
    };
    std::vector<Patch> m_Patches;
};

void SubDFileLoader::ConvertMesh(tri_mesh* mesh, int32_t* faceMaterials)
{
    const std::wstring name = mesh->has_name ? FromUTF8(mesh->name) : std::wstring();
    m_Reached = 0;
    const int32_t state = m_Library.meshDoEdges(mesh);
    if (state < 0)
        return Fail(name, L"its edges could not be built (a bad face, or a vertex with too many neighbours)");
    if (state > 0)
    {
        const nonmanifold_result repair = faceMaterials
                                              ? m_Library.removeNonManifoldWithValues(mesh, faceMaterials, state)
                                              : m_Library.removeNonManifold(mesh, state);
        if (repair.nonmanifold_edges < 0 || repair.split_vertices < 0 || repair.removed_items < 0 ||
            repair.mesh_state < 0)
            return Fail(name, L"its non-manifold topology could not be repaired");
    }
    if (IsCancelled())
        return;
    int32_t* patchMaterials = nullptr;
    iges_bspline_sfc** records = m_Library.convertToBigPatches(
        mesh, 1, m_Settings.bigPatchType, m_Settings.valence1Behavior, &SubDFileLoader::CancelFunc, faceMaterials,
        faceMaterials ? &patchMaterials : nullptr);
    const uint64_t count = m_Library.shvecSize(records);
    std::vector<IwSurface*> surfaces;
    IwContext& context = *GetIwContext();
    // The OBJ's +Y becomes +Z: (x, y, z) to (x, -z, y).
    const IwAxis2Placement zUp(IwPoint3d{0, 0, 0}, IwVector3d{1, 0, 0}, IwVector3d{0, 0, 1});
    const double factor = m_Settings.scale;
    const IwVector3d scale{factor, factor, factor};
    const bool scaled = factor != 1 && factor != 0;
    PatchMaterials materials;
    for (uint64_t i = 0; i < count; ++i)
    {
        IwBSplineSurface* surface = ConvertToIwSurface(context, records[i]);
        if (surface && surface->Transform(zUp, scaled ? &scale : nullptr) != IW_SUCCESS)
        {
            delete surface;
            surface = nullptr;
        }
        if (!surface)
            continue;
        if (patchMaterials && i < m_Library.shvecSize(patchMaterials))
            materials.Add(*surface, patchMaterials[i]);
        surfaces.push_back(surface);
    }
    for (uint64_t i = 0; i < count; ++i)
        m_Library.surfaceFree(records[i]);
    m_Library.shvecFree(records);
    m_Library.shvecFree(patchMaterials);
    if (IsCancelled())
    {
        for (IwSurface* surface : surfaces)
            delete surface;
        return;
    }
    size_t made = 0;
    if (IwBrep* brep = surfaces.empty() ? nullptr : CreateIwBrepFromSurfaces(surfaces))
    {
        std::vector<IwBrep*> parts;
        NormalizeBrep(brep, parts);
        for (IwBrep* part : parts)
        {
            CRefPtr<BRep> object(BRep::Create(part, BRep::CreateOptions()));
            if (!object)
                continue;
            if (!name.empty())
                object->SetName(name);
            materials.StyleFaces(*object);
            m_Objects.emplace_back(object.Get());
            ++made;
        }
    }
    if (made == 0)
        Fail(name, count == 0 ? L"it gave no surface patches" : L"its surface patches gave no valid surface");
}

void SubDFileLoader::WorkerThreadProc()
{
    BeginWorkerThreadIwContext();
    material* materials = nullptr;
    int32_t** faceMaterials = nullptr;
    const bool useMaterials = m_Settings.useMaterials;
    tri_mesh** array = m_Library.readOBJ(FileNameW2A(GetFilePath()).c_str(), useMaterials ? &materials : nullptr,
                                         useMaterials ? &faceMaterials : nullptr);
    std::vector<tri_mesh*> meshes;
    if (array)
    {
        meshes.assign(array, array + m_Library.hvecSize(array));
        m_Library.hvecFree(array);
    }
    else
        m_Failures.push_back(L"the file could not be read as an OBJ mesh");
    ReadMaterials(materials);

    uint64_t total = 0;
    for (const tri_mesh* mesh : meshes)
        total += uint64_t(std::max(mesh->numf, 0));
    StartProgress(total);
    size_t next = 0;
    for (; next < meshes.size() && !IsCancelled(); ++next)
    {
        tri_mesh* mesh = meshes[next];
        int32_t* values = faceMaterials && next < m_Library.shvecSize(faceMaterials) ? faceMaterials[next] : nullptr;
        ConvertMesh(mesh, values);
        if (!IsCancelled() && mesh->numf > m_Reached)
            Progress(uint64_t(mesh->numf - m_Reached));
        m_Library.meshFree(mesh);
    }
    EndProgress();
    for (; next < meshes.size(); ++next)
        m_Library.meshFree(meshes[next]);
    if (IsCancelled())
        m_Objects.clear();
    m_Library.shvecvFree(faceMaterials);
    EndWorkerThreadIwContext(m_KernelObjects);
}

bool SubDFileLoader::Finish(ObjectRefList* objects)
{
    TransferIwContextToCurrentThread(m_KernelObjects);
    if (IsCancelled())
        return false;
    if (!m_Failures.empty())
    {
        std::wstring text = GetDialogText(L"SubD import failed dialog text") + L"\n" + GetFilePath();
        for (const std::wstring& failure : m_Failures)
            text += L"\n" + failure;
        ShowMessageBox(L"SubD import failed dialog title", text, c_MessageBoxOK | c_MessageBoxWarning);
    }
    if (m_Objects.empty())
        return false;
    MergeStyles(m_Styles, m_Objects);
    GeometryDatabase* database = GetGeometryDatabase();
    for (const CRefPtr<GeomObjectBase>& object : m_Objects)
    {
        object->SetSelected(true);
        if (database)
            database->AddObject(object.Get());
    }
    if (objects)
        objects->insert(objects->end(), m_Objects.begin(), m_Objects.end());
    return true;
}

void ShowCannotImport(const std::wstring& path, const std::wstring& reason)
{
    ShowMessageBox(L"SubD import failed dialog title",
                   GetDialogText(L"SubD import failed dialog text") + L"\n" + path + L"\n" + reason,
                   c_MessageBoxOK | c_MessageBoxWarning);
}

// The library's settings, once: its basis file and the bigpatch road for crease sectors.
bool InitHalvern(const HalvernLibrary& library, std::wstring& error)
{
    const std::wstring basis = GetProcessDir() + L"halvern.dat";
    if (!QFileInfo(QString::fromStdWString(basis)).isFile())
    {
        error = L"the basis file is missing: " + basis;
        return false;
    }
    if (library.setBasisFile(FileNameW2A(basis).c_str()) != 0)
    {
        error = L"the basis file's name is too long: " + basis;
        return false;
    }
    library.setMultilevelSubdivision(0);
    return true;
}
} // namespace

IwBSplineSurface* ConvertToIwSurface(IwContext& context, const iges_bspline_sfc* record)
{
    if (!record || !record->S || !record->T || !record->ctrl || record->K1 < 0 || record->K2 < 0 ||
        record->M1 < 1 || record->M2 < 1 || record->K1 >= std::numeric_limits<int32_t>::max() / 2 ||
        record->K2 >= std::numeric_limits<int32_t>::max() / 2 || record->M1 > record->K1 || record->M2 > record->K2)
        return nullptr;
    NLibSurface surface;
    surface.countU = long(record->K1) + 1;
    surface.countV = long(record->K2) + 1;
    surface.degreeU = record->M1;
    surface.degreeV = record->M2;
    surface.knotsU.assign(record->S, record->S + surface.countU + surface.degreeU + 1);
    surface.knotsV.assign(record->T, record->T + surface.countV + surface.degreeV + 1);
    const bool rational = record->PROP3 == 0;
    // Both lay point (i, j) at i + j (K1 + 1); the kernel's points are homogeneous.
    const long count = surface.countU * surface.countV;
    surface.points.resize(size_t(4 * count));
    for (long k = 0; k < count; ++k)
    {
        const double* p = record->ctrl[k];
        const double w = rational ? p[3] : 1.0;
        if (!(w > 0) || !std::isfinite(w))
            return nullptr;
        surface.points[4 * k] = p[0] * w;
        surface.points[4 * k + 1] = p[1] * w;
        surface.points[4 * k + 2] = p[2] * w;
        surface.points[4 * k + 3] = w;
        surface.rational = surface.rational || w != 1;
    }
    return IwBSplineSurface::CreateFromRecord(context, surface);
}

bool LoadSubDFile(const std::wstring& path, ObjectRefList* objects)
{
    std::wstring error;
    const HalvernLibrary* library = GetHalvernLibrary(error);
    if (!library)
    {
        ShowCannotImport(path, L"libhalvern could not be loaded: " + error);
        return false;
    }
    static std::wstring s_InitError;
    static const bool s_Initialized = InitHalvern(*library, s_InitError);
    if (!s_Initialized)
    {
        ShowCannotImport(path, s_InitError);
        return false;
    }
    SubDFileLoader loader(path, *library);
    loader.LoadWithWorkerThread();
    return loader.Finish(objects);
}
