// links: qor_lib
// Text layout and measuring on outside text (annotation text comes from files): the input is read as
// UTF-16 code units (lone surrogates and all) and as 32-bit values (beyond Unicode too), each laid out in
// every alignment and measured, and the start of it laid out as glyph geometry (outlines meshed).  No
// renderer runs, so glyphs find no atlas: layout and measuring must not depend on one.
#include "render/FontTexture.h"
#include "render/TextGeometry.h"
#include "render/TextLayout.h"
#include "render/TextSettings.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
void LayOut(const std::wstring& text)
{
    for (const TextAlign_t align : {TextAlign_Left, TextAlign_Centre, TextAlign_Right, TextAlign_Justify})
    {
        TextLayout layout;
        RenderTextLayout(TextRender_Atlas, align, text, layout);
        RenderTextGetSize(layout);
        RenderTextGetLineSize(layout);
        LoadGlyphs(TextRender_Atlas, GetUIFontTexture(), layout);
    }
    // Glyph geometry costs a meshing per new glyph: a short piece is enough to reach every glyph in time.
    TextLayout geometry;
    RenderTextLayout(TextRender_Geometry, TextAlign_Left, text.substr(0, 16), geometry);
    CountGeometryGlyphs(GetUIFontTexture(), geometry);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QGuiApplication* s_App = []
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_text_layout";
        static char* argv[] = {name, nullptr};
        auto* app = new QGuiApplication(argc, argv);
        GetTextSettings().uiFontFamily = L"DejaVu Sans";
        return app;
    }();
    (void)s_App;
    std::wstring units, values;
    for (size_t i = 0; i + 1 < size; i += 2)
        units += wchar_t(data[i] | data[i + 1] << 8);
    for (size_t i = 0; i + 3 < size; i += 4)
    {
        uint32_t value = 0;
        std::memcpy(&value, data + i, 4);
        values += wchar_t(value);
    }
    LayOut(units);
    LayOut(values);
    // Fonts no frame uses any more go, as they do at the end of every frame; then every font goes, as at a
    // renderer shutdown, so that each input starts from no glyph geometry.
    InitFontTexturesInUseFlags();
    ClearUnusedFontTextures();
    ClearRenderText();
    return 0;
}
