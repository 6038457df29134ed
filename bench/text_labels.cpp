// links: qor_lib
// Viewport text: laying out and drawing the text of 1,000 labels a frame as the label pass does (the same
// labels every frame, and labels that move every frame, so that their quads are made anew), the same with
// their tags (both label passes), the whole label pass through the labels' layer (still and moving), and
// laying them out alone, in the user-interface font (DejaVu Sans, 16 pixels) into a 1024 × 1024 off-screen
// frame buffer, finished on the driver; and filling the atlas of a new 64-pixel font with the glyphs of 500
// characters (rasterising, packing and uploading each).  Needs an X display (xvfb-run).

#include "platform/renderer/Renderer.h"
#include "render/FontTexture.h"
#include "render/FrameBuffer.h"
#include "render/FrameState.h"
#include "render/LabelDrawing.h"
#include "render/LabelPass.h"
#include "render/RenderBatchKinds.h"
#include "render/RendererSetup.h"
#include "render/ShaderPrograms.h"
#include "render/TextLayout.h"
#include "render/TextSettings.h"
#include "render/TextureInfo.h"
#include "render/Textures.h"
#include "views/View.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int c_Labels = 1000;
constexpr uint16_t c_Size = 1024;
constexpr bgfx::ViewId c_ViewId = 40;

View s_View;
// Time spent inside the frame's label callback (laying out, queueing and issuing the draws), without the
// driver's rasterising.
std::chrono::steady_clock::duration s_CallbackTime{};

bool StartRenderer(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_text_labels";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        new QGuiApplication(argc, argv); // kept to the end of the process
    }
    InitializeBGFX();
    if (!IsBGFXInitialized())
    {
        state.SkipWithError("no OpenGL (run under xvfb-run)");
        return false;
    }
    TextSettings& settings = GetTextSettings();
    settings.uiFontFamily = L"DejaVu Sans";
    settings.uiFontSize = 12;
    settings.devicePixelRatio = 1;
    ClearRenderText();
    return true;
}

// Labels like a picker's and a drawing's: snap names and distances.
std::wstring LabelText(int i)
{
    static const wchar_t* const c_Names[] = {L"End", L"Mid", L"Cen", L"Int", L"Perp", L"Tan", L"Quad", L"Knot"};
    return std::wstring(c_Names[i % 8]) + L" " + std::to_wstring(i * 0.37).substr(0, 6);
}

// The labels' texts, made once: a frame lays out texts it has, it does not format them.
const std::vector<std::wstring>& LabelTexts()
{
    static const std::vector<std::wstring> texts = []
    {
        std::vector<std::wstring> all;
        for (int i = 0; i < c_Labels; ++i)
            all.push_back(LabelText(i));
        return all;
    }();
    return texts;
}

std::vector<LabelInfo> s_Labels;
std::unique_ptr<KeptLabels> s_Kept;
// Moves every label by a pixel each frame when set.
bool s_Moving = false;
int s_Frame = 0;

void DrawLabelsCallback()
{
    const auto start = std::chrono::steady_clock::now();
    s_Labels.resize(c_Labels);
    const int shift = s_Moving ? s_Frame++ % 2 : 0;
    for (int i = 0; i < c_Labels; ++i)
    {
        LabelInfo& label = s_Labels[size_t(i)];
        const int x = (i % 10) * 100 + shift, y = (i / 10) * 10;
        label.text = LabelTexts()[size_t(i)];
        label.opacities = 0xFF00;
        label.textRect = QorRect(x, y, x + 100, y + 10);
        label.textRectValid = true;
    }
    s_Kept->LayOut(s_Labels);
    s_Kept->PrepareTexts(s_Labels, s_View, 0x333333);
    s_Kept->DrawTexts(GetTextProgram());
    s_CallbackTime += std::chrono::steady_clock::now() - start;
}

// Both label passes, as a frame queues them: the tags (placing each label's text), then the texts.
void DrawTagsCallback()
{
    const auto start = std::chrono::steady_clock::now();
    s_Labels.resize(c_Labels);
    for (int i = 0; i < c_Labels; ++i)
    {
        LabelInfo& label = s_Labels[size_t(i)];
        label.text = LabelTexts()[size_t(i)];
        label.opacities = c_LabelOpacities;
        // One world unit a pixel, the origin at the frame's centre.
        label.point = {(i % 10) * 100.0 + 20 - c_Size / 2, c_Size / 2 - (i / 10) * 10.0 - 10, 0};
    }
    s_Kept->LayOut(s_Labels);
    s_Kept->PlaceTags(s_Labels, L"PointLabel.png", s_View, s_View, false);
    s_Kept->DrawTags(GetTextureBitBltProgram());
    s_CallbackTime += std::chrono::steady_clock::now() - start;
}

void DrawTextsCallback()
{
    const auto start = std::chrono::steady_clock::now();
    s_Kept->PrepareTexts(s_Labels, s_View, 0x333333);
    s_Kept->DrawTexts(GetTextProgram());
    s_CallbackTime += std::chrono::steady_clock::now() - start;
}

// The frame's label pass as a viewport frame queues it: the labels drawn into their layer when they changed,
// the layer laid over the frame.
void QueueLabelPass()
{
    const auto start = std::chrono::steady_clock::now();
    FrameState& frame = GetFrameState();
    frame.viewId = c_ViewId;
    frame.renderView = frame.originalView = s_View;
    frame.targetWidth = frame.targetHeight = c_Size;
    s_Labels.resize(c_Labels);
    const double shift = s_Moving ? s_Frame++ % 2 : 0;
    for (int i = 0; i < c_Labels; ++i)
    {
        LabelInfo& label = s_Labels[size_t(i)];
        label.text = LabelTexts()[size_t(i)];
        label.opacities = c_LabelOpacities;
        label.point = {(i % 10) * 100.0 + 20 - c_Size / 2 + shift, c_Size / 2 - (i / 10) * 10.0 - 10, 0};
    }
    QueueLabels(s_Labels, L"PointLabel.png", false, 0x333333);
    s_CallbackTime += std::chrono::steady_clock::now() - start;
}

void QueueTexts()
{
    TextureVertexRenderBatch::SetRenderState(bgfx::state::WriteRgb | bgfx::state::BlendAlpha);
    bgfx::submitDrawCallback(c_ViewId, GetTextProgram(), &DrawLabelsCallback, false);
}

void QueueTagsAndTexts()
{
    TextureVertexRenderBatch::SetRenderState(bgfx::state::WriteRgb | bgfx::state::BlendAlpha);
    bgfx::submitDrawCallback(c_ViewId, GetTextureBitBltProgram(), &DrawTagsCallback, false);
    TextureVertexRenderBatch::SetRenderState(bgfx::state::WriteRgb | bgfx::state::BlendAlpha);
    bgfx::submitDrawCallback(c_ViewId, GetTextProgram(), &DrawTextsCallback, false);
}

// Frames of what queue queues into the off-screen target, each finished on the driver.
void DrawLabelFrames(benchmark::State& state, void (*queue)(), bool timeTheFrame = false)
{
    auto target = std::make_unique<FrameBuffer>(QSize(c_Size, c_Size));
    s_View.SetToDefaultView(c_WorldPlane, View_Top, true, true);
    s_View.SetScreenSize(c_Size, c_Size);
    s_View.SetScale(c_Size);
    bgfx::setViewFrameBuffer(c_ViewId, target->handle);
    bgfx::setViewRect(c_ViewId, 0, 0, c_Size, c_Size);
    bgfx::setViewClear(c_ViewId, bgfx::c_ClearColor, 0xFFFFFFFF);
    bgfx::setViewMode(c_ViewId, bgfx::ViewMode::Sequential);
    s_Kept = std::make_unique<KeptLabels>();
    s_CallbackTime = {};
    for (auto _ : state)
    {
        queue();
        const auto start = std::chrono::steady_clock::now();
        bgfx::frame();
        if (timeTheFrame)
            s_CallbackTime += std::chrono::steady_clock::now() - start;
        bgfx::finishDriver();
    }
    state.counters["labels_per_frame"] = c_Labels;
    state.counters["outside_driver_ms"] =
        std::chrono::duration<double, std::milli>(s_CallbackTime).count() / double(state.iterations());
    s_Kept.reset();
    s_Labels.clear();
    target.reset();
    ShutdownBGFX();
}

void BM_ThousandLabelsAFrame(benchmark::State& state)
{
    if (!StartRenderer(state))
        return;
    s_Moving = false;
    DrawLabelFrames(state, &QueueTexts);
}

void BM_ThousandMovingLabelsAFrame(benchmark::State& state)
{
    if (!StartRenderer(state))
        return;
    s_Moving = true;
    DrawLabelFrames(state, &QueueTexts);
}

void BM_ThousandLabelsWithTagsAFrame(benchmark::State& state)
{
    if (!StartRenderer(state))
        return;
    TextureInfo info;
    bgfx::TextureHandle picture;
    if (!GetTexture(L"PointLabel.png", info, picture))
    {
        // Without the tag picture no label is placed, and nothing would be measured.
        state.SkipWithError("PointLabel.png not found (run from the build tree)");
        ShutdownBGFX();
        return;
    }
    DrawLabelFrames(state, &QueueTagsAndTexts);
}

// Both label passes through the labels' layer, with all of the frame's own drawing on the main thread
// (queueing, and running the frame's callbacks, which draw the layer only when the labels changed).
void BM_ThousandLabelsThroughTheirLayer(benchmark::State& state)
{
    if (!StartRenderer(state))
        return;
    s_Moving = false;
    DrawLabelFrames(state, &QueueLabelPass, true);
}

void BM_ThousandMovingLabelsThroughTheirLayer(benchmark::State& state)
{
    if (!StartRenderer(state))
        return;
    s_Moving = true;
    DrawLabelFrames(state, &QueueLabelPass, true);
}

// The layout half of the above, without drawing.
void BM_LayOutThousandLabels(benchmark::State& state)
{
    if (!StartRenderer(state))
        return;
    for (auto _ : state)
    {
        std::vector<TextLayout> layouts(c_Labels);
        for (int i = 0; i < c_Labels; ++i)
            RenderTextLayout(TextRender_Atlas, TextAlign_Left, LabelTexts()[size_t(i)], layouts[size_t(i)]);
        benchmark::DoNotOptimize(layouts.data());
    }
    ShutdownBGFX();
}

void BM_FillNewSixtyFourPixelFontAtlas(benchmark::State& state)
{
    if (!StartRenderer(state))
        return;
    for (auto _ : state)
    {
        state.PauseTiming();
        ClearRenderText();
        state.ResumeTiming();
        FontTexture* font = GetFontTexture(L"DejaVu Sans", 64, 48, L"", 50, FontStyle_Normal, false, false);
        for (char16_t c = 0x21; c < 0x21 + 500; ++c)
        {
            const QVector<quint32> glyphs = font->rawFont.glyphIndexesForString(QString(QChar(c)));
            if (!glyphs.isEmpty())
                font->GetGlyph(glyphs.front());
        }
        bgfx::finishDriver();
    }
    ShutdownBGFX();
}
} // namespace

BENCHMARK(BM_ThousandLabelsAFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ThousandMovingLabelsAFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ThousandLabelsWithTagsAFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ThousandLabelsThroughTheirLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ThousandMovingLabelsThroughTheirLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LayOutThousandLabels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FillNewSixtyFourPixelFontAtlas)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
