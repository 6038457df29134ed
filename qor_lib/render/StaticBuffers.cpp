#include "render/StaticBuffers.h"

#include "database/BRepDisplayMeshes.h"
#include "database/DatabaseScriptLinks.h"
#include "database/SelectionServices.h"
#include "database/StyleLinks.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/Face.h"
#include "objects/MeshObject.h"
#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"
#include "render/FrameState.h"
#include "render/FrameViewSetup.h"
#include "render/LightMaps.h"
#include "render/LightingSettings.h"
#include "render/RenderBuffers.h"
#include "render/RendererSetup.h"
#include "render/ShaderPrograms.h"
#include "render/VertexTypes.h"
#include "runtime/Colors.h"
#include "runtime/DisplayMesh.h"
#include "runtime/Settings.h"

#include <QFile>
#include <QMessageBox>

#include <algorithm>
#include <cstring>

namespace
{
using P3 = BasePoint3D<double>;

constexpr uint64_t c_MB = 1048576;
constexpr uint64_t c_DefaultMaxBufferSize = 5 * c_MB;
constexpr uint64_t c_LargeBudgetMB = 5000;
constexpr size_t c_MaxBuffers = 999;
constexpr uint16_t c_VendorIntel = 0x8086, c_VendorAMD = 0x1002, c_VendorNVIDIA = 0x10DE;
constexpr uint32_t c_LightColorLimit = 208;
constexpr double c_TransitionWhitening = 0.4;

std::vector<StaticBufferInfo> s_StaticFaceBuffers, s_StaticMeshObjectBuffers;
// One per buffer at the same position; they outlive a rebuild, which reuses them.
std::vector<uint32_t> s_StaticFaceDrawStates, s_StaticMeshObjectDrawStates;
// The buffer being built.
std::vector<DisplayMeshVertex> s_DisplayMeshMem;
std::vector<uint32_t> s_IndexMem;
uint64_t s_StartObjectOrdinal = 0, s_EndObjectOrdinal = 0, s_StartDisplayMesh = 0, s_EndDisplayMesh = 0;
uint64_t s_VRAMUsed = 0;
uint64_t s_MaxVRAMToUse = 0, s_MaxBufferSize = c_DefaultMaxBufferSize;
bool s_Initalized = false;
bgfx::TextureHandle s_StaticFaceColorTexture;
std::vector<uint32_t> s_Pixels;
bool s_StaticFaceColorsValid = false;
uint64_t s_CachedRevision = 0;
uint64_t s_BufferCreations = 0;
uint64_t s_FaceColorUploads = 0;

uint64_t SystemMemoryMB()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    while (!file.atEnd())
    {
        const QByteArray line = file.readLine();
        if (line.startsWith("MemTotal:"))
            return line.mid(9).trimmed().split(' ').value(0).toULongLong() / 1024;
    }
    return 0;
}

uint64_t DedicatedVRAMBytes()
{
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    return context ? context->getDedicatedVRAMSizeBytes() : 0;
}

void InitStaticBufferLimits()
{
    s_Initalized = true;
    uint64_t budgetMB = 0;
    const bgfx::Caps* caps = bgfx::getCaps();
    unsigned setting = 0;
    if (caps && !caps->index32)
        budgetMB = 0;
    else if (Settings.GetValue(L"View", L"StaticBufferMaxVRAMToUseMB", setting))
        budgetMB = setting;
    else
    {
        // The key shows users where to set their own budget.
        Settings.SetValue(L"View", L"StaticBufferMaxVRAMToUseMB", L"");
        const uint64_t vramMB = DedicatedVRAMBytes() / c_MB;
        if (SystemMemoryMB() <= 2560)
            budgetMB = 250;
        else if (caps && caps->vendorId == c_VendorIntel)
            budgetMB = 500;
        else
            budgetMB = vramMB >= 769 ? vramMB / 2 : 300;
    }
    s_MaxVRAMToUse = budgetMB * c_MB;
    s_MaxBufferSize = budgetMB >= c_LargeBudgetMB ? s_MaxVRAMToUse / 1000 : c_DefaultMaxBufferSize;
}

bool IsLight(uint32_t colour)
{
    return (colour >> 16 & 0xFF) >= c_LightColorLimit && (colour >> 8 & 0xFF) >= c_LightColorLimit &&
           (colour & 0xFF) >= c_LightColorLimit;
}

const BRep* OwnerBRep(const Face* face)
{
    return dynamic_cast<const BRep*>(face->GetOwner());
}

void FlushStaticDisplayMeshBuffer(bool isFace)
{
    if (s_DisplayMeshMem.empty() || s_IndexMem.empty())
        return;
    const uint64_t vertexBytes = s_DisplayMeshMem.size() * sizeof(DisplayMeshVertex);
    const uint64_t indexBytes = s_IndexMem.size() * sizeof(uint32_t);
    StaticBufferInfo info;
    info.vertexCount = s_DisplayMeshMem.size();
    info.indexCount = s_IndexMem.size();
    info.vertexBuffer = bgfx::createDynamicVertexBuffer(uint32_t(info.vertexCount), g_DisplayMeshVertexDecl, 0);
    info.indexBuffer = bgfx::createDynamicIndexBuffer(uint32_t(info.indexCount), bgfx::c_BufferIndex32);
    void* vertices = bgfx::mapDynamicVertexBuffer(info.vertexBuffer);
    void* indices = vertices ? bgfx::mapDynamicIndexBuffer(info.indexBuffer) : nullptr;
    if (vertices && indices)
    {
        std::memcpy(vertices, s_DisplayMeshMem.data(), vertexBytes);
        std::memcpy(indices, s_IndexMem.data(), indexBytes);
    }
    if (vertices)
        bgfx::unmapDynamicVertexBuffer(info.vertexBuffer);
    if (indices)
        bgfx::unmapDynamicIndexBuffer(info.indexBuffer);
    s_DisplayMeshMem.clear();
    s_IndexMem.clear();
    if (!vertices || !indices)
    {
        bgfx::destroyDynamicVertexBuffer(info.vertexBuffer);
        bgfx::destroyDynamicIndexBuffer(info.indexBuffer);
        return;
    }
    ++s_BufferCreations;
    info.startObjectOrdinal = s_StartObjectOrdinal;
    info.endObjectOrdinal = s_EndObjectOrdinal;
    info.startDisplayMesh = s_StartDisplayMesh;
    info.endDisplayMesh = s_EndDisplayMesh;
    std::vector<StaticBufferInfo>& buffers = isFace ? s_StaticFaceBuffers : s_StaticMeshObjectBuffers;
    buffers.push_back(info);
    s_VRAMUsed += vertexBytes + indexBytes;

    std::vector<uint32_t>& states = isFace ? s_StaticFaceDrawStates : s_StaticMeshObjectDrawStates;
    const bgfx::ProgramHandle program = isFace ? GetDisplayMeshStaticFaceProgram() : GetDisplayMeshProgram();
    const bgfx::VertexBufferHandle vertexBuffer = bgfx::getDynamicVertexBufferInternalHandle(info.vertexBuffer);
    const bgfx::IndexBufferHandle indexBuffer = bgfx::getDynamicIndexBufferInternalHandle(info.indexBuffer);
    const bgfx::VertexLayout* layout = &g_DisplayMeshVertexDecl;
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    if (!context)
        return;
    if (states.size() < buffers.size())
        states.push_back(context->createDrawState(program, 1, &vertexBuffer, &layout, indexBuffer));
    else
        context->updateDrawState(states[buffers.size() - 1], program, 1, &vertexBuffer, &layout, indexBuffer);
}

// Appends one object's display meshes; false when the budget is spent.
bool AddStaticDisplayMesh(const StaticObjectsInfo& info, uint64_t ordinal, uint32_t faceIndex, bool isFace,
                          const DisplayMeshList* meshes)
{
    if (!meshes)
        return true;
    for (uint64_t m = 0; m < meshes->size(); ++m)
    {
        const DisplayMesh& mesh = (*meshes)[m];
        if (s_DisplayMeshMem.empty())
        {
            s_StartObjectOrdinal = ordinal;
            s_StartDisplayMesh = m;
        }
        s_EndObjectOrdinal = ordinal;
        s_EndDisplayMesh = m;
        const uint32_t base = uint32_t(s_DisplayMeshMem.size());
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        {
            DisplayMeshVertex v = mesh.vertices[i];
            if (info.normalized)
            {
                const P3 p = info.normalizeTransform.TransformNoW(P3{v.x, v.y, v.z});
                v.x = float(p.x), v.y = float(p.y), v.z = float(p.z);
            }
            if (isFace)
                v.colour = faceIndex;
            s_DisplayMeshMem.push_back(v);
        }
        for (uint32_t i = 0; i < mesh.indexCount; ++i)
            s_IndexMem.push_back(base + mesh.indices[i]);
        if (s_DisplayMeshMem.size() * sizeof(DisplayMeshVertex) >= s_MaxBufferSize ||
            s_IndexMem.size() * sizeof(uint32_t) >= s_MaxBufferSize)
        {
            FlushStaticDisplayMeshBuffer(isFace);
            if (s_VRAMUsed >= s_MaxVRAMToUse || s_StaticFaceBuffers.size() + s_StaticMeshObjectBuffers.size() > c_MaxBuffers)
                return false;
        }
    }
    return true;
}

void DestroyBuffers(std::vector<StaticBufferInfo>& buffers, std::vector<uint32_t>& states,
                    bgfx::RendererContextI* context)
{
    if (!buffers.empty() && states.size() >= buffers.size())
        context->clearDrawStates(uint32_t(buffers.size()), states.data());
    for (const StaticBufferInfo& buffer : buffers)
    {
        bgfx::destroyDynamicVertexBuffer(buffer.vertexBuffer);
        bgfx::destroyDynamicIndexBuffer(buffer.indexBuffer);
    }
    buffers.clear();
}

void DestroyFaceColorTexture()
{
    if (bgfx::isValid(s_StaticFaceColorTexture))
        bgfx::destroyTexture(s_StaticFaceColorTexture);
    s_StaticFaceColorTexture = bgfx::TextureHandle();
}

const bool s_Installed = []
{
    GetSelectionServices().invalidateStaticFaceColors = &InvalidateStaticFaceColors;
    GetStyleLinks().invalidateStaticFaceColors = &InvalidateStaticFaceColors;
    GetDatabaseScriptLinks().invalidateStaticFaceColors = &InvalidateStaticFaceColors;
    SetRendererReleaseStep(RendererReleaseStep::StaticDisplayBuffers, &DestroyRenderBuffers);
    return true;
}();
} // namespace

uint32_t StaticFaceColorTextureRows(uint64_t faceCount)
{
    return uint32_t(faceCount / c_StaticFaceColorTextureWidth + 1);
}

void UpdateStaticBuffers(const StaticObjectsInfo& info)
{
    const uint64_t revision = GetStaticVisibleRevision();
    if (revision != s_CachedRevision)
    {
        DestroyStaticBuffers();
        if (info.bounds.valid)
        {
            PopulateStaticBuffers(info);
            s_StaticFaceColorsValid = true;
        }
        s_CachedRevision = revision;
    }
    else if (!s_StaticFaceColorsValid)
    {
        UpdateStaticFaceColors();
        s_StaticFaceColorsValid = true;
    }
}

void PopulateStaticBuffers(const StaticObjectsInfo& info)
{
    if (!s_Initalized)
        InitStaticBufferLimits();
    if (s_MaxVRAMToUse == 0)
        return;
    s_StaticFaceBuffers.clear();
    s_StaticMeshObjectBuffers.clear();
    s_DisplayMeshMem.clear();
    s_IndexMem.clear();
    UpdateStaticFaceColors();
    s_VRAMUsed = 0;
    const VisibleObjectCache& cache = GetStaticVisibleCache();
    for (uint64_t i = 0; i < cache.faces.size(); ++i)
        if (!AddStaticDisplayMesh(info, i, uint32_t(i), true, GetFaceDisplayMeshes(cache.faces[i])))
            return;
    FlushStaticDisplayMeshBuffer(true);
    for (uint64_t i = 0; i < cache.meshObjects.size(); ++i)
    {
        const DisplayMeshList& meshes = cache.meshObjects[i]->GetDisplayMeshes();
        if (!meshes.empty() && !AddStaticDisplayMesh(info, i, 0, false, &meshes))
            return;
    }
    FlushStaticDisplayMeshBuffer(false);
}

void DestroyStaticBuffers()
{
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    if (!context)
        return;
    DestroyBuffers(s_StaticFaceBuffers, s_StaticFaceDrawStates, context);
    DestroyBuffers(s_StaticMeshObjectBuffers, s_StaticMeshObjectDrawStates, context);
    DestroyFaceColorTexture();
}

void DestroyRenderBuffers()
{
    DestroyStaticBuffers();
    // The renderer is stopping: the next start builds everything again.
    s_CachedRevision = 0;
    s_StaticFaceDrawStates.clear();
    s_StaticMeshObjectDrawStates.clear();
    DestroyRenderBatchBuffers();
}

void InvalidateStaticFaceColors()
{
    s_StaticFaceColorsValid = false;
}

void UpdateStaticFaceColors()
{
    DestroyFaceColorTexture();
    const std::vector<Face*>& faces = GetStaticVisibleCache().faces;
    if (faces.empty())
        return;
    const uint32_t rows = StaticFaceColorTextureRows(faces.size());
    s_Pixels.assign(size_t(c_StaticFaceColorTextureWidth) * rows, 0);
    for (size_t i = 0; i < faces.size(); ++i)
    {
        const BRep* brep = OwnerBRep(faces[i]);
        s_Pixels[i] = brep && brep->GetDisplayMode() != DisplayMode_Normal ? 0xFFFFFF : GetFaceColor(faces[i]);
    }
    s_StaticFaceColorTexture = bgfx::createTexture2D(
        uint16_t(c_StaticFaceColorTextureWidth), uint16_t(rows), bgfx::TextureFormat::BGRA8,
        bgfx::c_SamplerPoint | bgfx::c_SamplerClampU | bgfx::c_SamplerClampV, s_Pixels.data());
    ++s_FaceColorUploads;
    QorGlFlush();
}

const std::vector<StaticBufferInfo>& GetStaticFaceBuffers()
{
    return s_StaticFaceBuffers;
}

const std::vector<StaticBufferInfo>& GetStaticMeshObjectBuffers()
{
    return s_StaticMeshObjectBuffers;
}

bgfx::TextureHandle GetStaticFaceColorTexture()
{
    return s_StaticFaceColorTexture;
}

uint64_t GetStaticBufferBudget()
{
    if (!s_Initalized)
        InitStaticBufferLimits();
    return s_MaxVRAMToUse;
}

void ForgetStaticBufferLimits()
{
    s_Initalized = false;
}

uint64_t GetStaticBufferCreationCount()
{
    return s_BufferCreations;
}

uint64_t GetStaticFaceColorUploadCount()
{
    return s_FaceColorUploads;
}

uint32_t GetFaceColor(const Face* face)
{
    const FrameState& frame = GetFrameState();
    const uint32_t colour = face->GetSurfaceColor();
    const uint32_t transition =
        IsLight(colour) ? frame.unselectedTransitionColor : LerpARGB(c_TransitionWhitening, colour, 0xFFFFFFFF);
    const BRep* brep = OwnerBRep(face);
    const bool brepSelected = brep && brep->IsSelected();
    const bool brepTransition = brep && brep->HasFlag(ObjectFlags::SelectionTransition);
    if (face->HasFlag(ObjectFlags::SelectionTransition))
        return face->IsSelected() ? frame.selectedTransitionColor : brepSelected ? frame.selectedColor : transition;
    if (face->IsSelected())
        return frame.selectedColor;
    if (brepTransition)
        return brepSelected ? frame.selectedTransitionColor : transition;
    return brepSelected ? frame.selectedColor : colour;
}

void DrawStaticBuffers(bool faces)
{
    SetDisplayMeshTextures();
    const std::vector<StaticBufferInfo>& buffers = faces ? s_StaticFaceBuffers : s_StaticMeshObjectBuffers;
    const std::vector<uint32_t>& states = faces ? s_StaticFaceDrawStates : s_StaticMeshObjectDrawStates;
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    if (!context || states.size() < buffers.size())
        return;
    for (size_t i = 0; i < buffers.size(); ++i)
        if (context->activateDrawState(states[i]))
            context->drawIndexed(uint32_t(buffers[i].indexCount), 0);
}

void SetDisplayMeshTextures()
{
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    if (!context)
        return;
    const bgfx::TextureHandle textures[3] = {
        GetDiffuseCubeTexture(),
        GetLightingSettings().specularHighlights ? GetSpecularCubeTexture() : GetBlankCubeTexture(),
        s_StaticFaceColorTexture};
    for (uint8_t stage = 0; stage < 3; ++stage)
        if (bgfx::isValid(textures[stage]))
            context->setTexture(stage, textures[stage], bgfx::c_SamplerFromTexture);
}

std::wstring MemorySizesText()
{
    const bgfx::Caps* caps = bgfx::getCaps();
    const uint16_t vendor = caps ? caps->vendorId : 0;
    const wchar_t* name = vendor == c_VendorIntel    ? L"Intel"
                          : vendor == c_VendorAMD    ? L"AMD"
                          : vendor == c_VendorNVIDIA ? L"NVIDIA"
                                                     : L"unknown";
    return L"System RAM = " + std::to_wstring(SystemMemoryMB()) + L"MB\nDedicated VRAM = " +
           std::to_wstring(DedicatedVRAMBytes() >> 20) + L"MB\nGPU Vendor = " + name;
}

void ReportMemorySizes()
{
    QMessageBox::information(nullptr, QString(), QString::fromStdWString(MemorySizesText()));
}
