/*
 * Starts the renderer when a document is built and shuts it down at teardown, through steps
 * installed at static initialisation. Start-up makes layouts, programs and uniforms once the
 * renderer runs, then takes the depth convention from its capabilities. Shutdown runs the release
 * steps that subsystems registered, then the releases it knows itself, and stops the renderer
 * last.
 */
#include "render/RendererSetup.h"

#include "kernel/LinearizeScreen.h"
#include "render/KeptTextureQuads.h"
#include "render/LabelLayer.h"
#include "render/QorCallback.h"
#include "render/RenderBuffers.h"
#include "render/ShaderPrograms.h"
#include "render/SectionImages.h"
#include "render/TextImages.h"
#include "render/VertexTypes.h"
#include "runtime/DocumentComponents.h"
#include "runtime/Settings.h"
#include "views/View.h"

#include <array>
#include <memory>

bool g_TextureReadbackSwapRB = false;

namespace
{
bool s_Initialized = false;
std::unique_ptr<QorCallback> s_Callback;
uint8_t s_ViewIdCounter = 0;
// Made on first use: the steps are installed by other files' static initialisers, which may run first.
std::array<std::function<void()>, size_t(RendererReleaseStep::Count)>& ReleaseSteps()
{
    static std::array<std::function<void()>, size_t(RendererReleaseStep::Count)> s_ReleaseSteps;
    return s_ReleaseSteps;
}

void RunReleaseStep(RendererReleaseStep step)
{
    // An empty function marks a step nobody installed.
    if (const auto& release = ReleaseSteps()[size_t(step)])
        release();
}

const bool s_StepsInstalled = []
{
    SetDocumentBuildStep(DocumentBuildStep::Renderer,
                         [](const QorDocumentStartInfo&)
                         {
                             // A renderer that cannot start leaves the application running without drawing.
                             InitializeBGFX();
                             return true;
                         });
    SetDocumentTeardownStep(DocumentTeardownStep::Renderer, &ShutdownBGFX);
    return true;
}();
} // namespace

bool IsBGFXInitialized()
{
    // The flag alone is not enough: the renderer's context must exist as well.
    return s_Initialized && bgfx::GetRendererContext() != nullptr;
}

void InitializeBGFX()
{
    // A second call while running does nothing; after a failed start the flag is still false, so a
    // later call tries again.
    if (s_Initialized)
        return;
    // The renderer keeps this raw pointer, so the callback has to exist before init and outlive
    // shutdown.
    s_Callback = std::make_unique<QorCallback>();
    bool vsync = false;
    // A missing setting is written back as false, which leaves an entry to edit.
    if (!Settings.GetValue(L"View", L"VSync", vsync))
        Settings.SetValue(L"View", L"VSync", false);
    bgfx::Init init;
    init.type = bgfx::RendererType::OpenGL;
    init.callback = s_Callback.get();
    init.vsync = vsync;
    s_Initialized = bgfx::init(init);
    if (!s_Initialized)
        return;
    InitVertexLayouts();
    CreateShaderPrograms();
    CreateShaderUniforms();
    if (const bgfx::Caps* caps = bgfx::getCaps())
    {
        // Homogeneous depth runs from -1 to 1 in clip space, otherwise from 0 to 1, so the front
        // value is -1 or 0.
        g_UseOpenGLClipSpace = caps->homogeneousDepth;
        g_ZBufferFront = g_UseOpenGLClipSpace ? -1.0f : 0.0f;
        InitLinearizeBezier();
    }
}

void ShutdownBGFX()
{
    // Everything that holds renderer handles goes while the renderer still runs; bgfx::shutdown
    // comes after all of it.
    for (RendererReleaseStep step : {RendererReleaseStep::ViewportFrameBuffers,
                                     RendererReleaseStep::FontTextures, RendererReleaseStep::HitTestResources,
                                     RendererReleaseStep::TextureCache, RendererReleaseStep::LightMaps})
        RunReleaseStep(step);
    KeptTextureQuads::ReleaseAllBuffers();
    LabelLayer::ReleaseAll();
    ReleaseTextImages();
    ReleaseSectionImages();
    DestroyShaderProgramsAndUniforms();
    // The installed step destroys the batch buffers itself, so they are destroyed here only when
    // there is none.
    if (ReleaseSteps()[size_t(RendererReleaseStep::StaticDisplayBuffers)])
        RunReleaseStep(RendererReleaseStep::StaticDisplayBuffers);
    else
        DestroyRenderBatchBuffers();
    if (s_Initialized)
        bgfx::shutdown();
    s_Initialized = false;
    s_Callback.reset();
}

uint8_t GetUniqueViewId()
{
    return ++s_ViewIdCounter;
}

void InitTextureReadbackFlags()
{
    // The static's initialiser runs once, so a setting changed later has no effect until the next
    // start.
    static const bool s_Read = []
    {
        bool swap = false;
        if (Settings.GetValue(L"View", L"TextureReadbackSwapRB", swap) && swap)
            g_TextureReadbackSwapRB = true;
        return true;
    }();
    (void)s_Read;
}

void QorGlFlush()
{
    bgfx::flushDriver();
}

void QorGlFinsh()
{
    bgfx::finishDriver();
}

void SetRendererReleaseStep(RendererReleaseStep step, std::function<void()> release)
{
    // Installing a step again replaces the earlier function.
    ReleaseSteps()[size_t(step)] = std::move(release);
}
