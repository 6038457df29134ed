/*
 * Creates font textures on demand and fills them glyph by glyph. A request finds or makes the
 * texture by its description key, Init fixes the fonts and atlas size, and GetGlyph rasterises a
 * missing glyph, packs it into the newest atlas and remembers the entry. GetGlyphGeometry does the
 * same for outlines without touching an atlas. Cached textures survive a frame only if their
 * in-use flag was set after InitFontTexturesInUseFlags and before ClearUnusedFontTextures. Each
 * deletion raises a shared generation number, by which holders of atlas data notice that it is
 * stale.
 */
#include "render/FontTexture.h"

#include "platform/renderer/Renderer.h"
#include "render/GlyphGeometry.h"
#include "render/RendererSetup.h"
#include "render/TextLayout.h"
#include "render/TextSettings.h"
#include "views/ViewLinks.h"

#include <QGlyphRun>
#include <QImage>
#include <QTextLayout>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qrawfont_p.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <vector>

namespace
{
constexpr uint32_t c_MinAtlasSide = 512;
constexpr uint32_t c_MaxAtlasSide = 65535;
// Zeros around every glyph image inside its slot, so that sampling next to a glyph never reads a neighbour.
constexpr uint32_t c_SlotMargin = 2;
constexpr int c_MaxUIPixelSize = 120;
constexpr int c_NormalWeight = 50;

// Owns its textures through plain pointers, so destroying the map frees none of them;
// ClearRenderText and ClearUnusedFontTextures do the deleting.
std::map<std::wstring, FontTexture*> s_FontTextures;
FontTexture* s_pUIFont = nullptr;
// Starts at 1 and only grows, so a holder that begins with 0 sees its data as stale at the first
// comparison.
uint64_t s_Generation = 1;
void (*s_ClearAnnotationTextLayouts)() = nullptr;

// Registered at load time so that the atlases are destroyed as a step of the renderer's release,
// not during static destruction.
const bool s_ReleaseInstalled = []
{
    SetRendererReleaseStep(RendererReleaseStep::FontTextures, &ClearRenderText);
    return true;
}();

QFont::Style ToQtStyle(FontStyle_t style)
{
    return style == FontStyle_Italic ? QFont::StyleItalic : style == FontStyle_Oblique ? QFont::StyleOblique
                                                                                       : QFont::StyleNormal;
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// The translations of the interface's labels that differ from the English ones.
QString TranslatedLabels()
{
    static const wchar_t* const c_Labels[] = {L"Top",  L"Front", L"Right", L"End",  L"Mid",   L"Cen",
                                              L"File", L"Save",  L"Undo",  L"Redo", L"Delete"};
    const auto getText = GetViewLinks().getText;
    QString text;
    if (!getText)
        return text;
    for (const wchar_t* label : c_Labels)
    {
        const std::wstring translated = getText(label);
        // Labels that read the same as in English add nothing, so an untranslated interface yields
        // an empty string and Init skips the fallback check.
        if (!SameIgnoringCase(translated, label))
            text += QString::fromStdWString(translated);
    }
    return text;
}

bool RawFontHasAll(const QRawFont& rawFont, const QString& text)
{
    // Going through UCS-4 tests a character outside the basic plane as one code point instead of
    // two surrogates.
    for (const uint c : text.toUcs4())
        if (!rawFont.supportsCharacter(c))
            return false;
    return true;
}

// The raw font of the first glyph run with the most glyphs when the toolkit lays the text out in the font.
QRawFont FallbackRawFont(const QFont& font, const QString& text, const QRawFont& otherwise)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QRawFont best = otherwise;
    // Starting below zero lets even an empty first run replace the passed-in font, which is
    // therefore returned only when the layout has no runs.
    qsizetype most = -1;
    for (const QGlyphRun& run : layout.glyphRuns())
        if (run.glyphIndexes().size() > most)
        {
            most = run.glyphIndexes().size();
            best = run.rawFont();
        }
    return best;
}

uint32_t AtlasSide(uint32_t wanted)
{
    const bgfx::Caps* caps = bgfx::getCaps();
    const uint32_t limit = caps ? caps->maxTextureSize : c_MaxAtlasSide;
    // The device limit is applied last, so it wins even over the minimum side.
    return std::min(std::clamp(wanted, c_MinAtlasSide, c_MaxAtlasSide), limit);
}

// The glyph's coverage, one byte a texel, rows packed from the top.
std::vector<uint8_t> Coverage(const QImage& image)
{
    std::vector<uint8_t> texels(size_t(image.width()) * size_t(image.height()));
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const bool direct = image.format() == QImage::Format_Alpha8 || image.format() == QImage::Format_Grayscale8;
    // Only formats without directly readable coverage pay for the conversion; the other two are
    // read straight from their scan lines.
    const QImage argb = indexed || direct ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
    const QVector<QRgb> table = image.colorTable();
    for (int y = 0; y < image.height(); ++y)
    {
        uint8_t* row = texels.data() + size_t(y) * size_t(image.width());
        // Image rows may be padded to a 4-byte boundary, so each row is addressed through its scan
        // line and the result is packed without the padding.
        const uchar* line = direct || indexed ? image.constScanLine(y) : nullptr;
        for (int x = 0; x < image.width(); ++x)
            row[x] = direct ? line[x]
                     : indexed ? uint8_t(line[x] < table.size() ? qAlpha(table[line[x]]) : 0)
                               : uint8_t(qAlpha(argb.pixel(x, y)));
    }
    return texels;
}

// The box of the glyph's alpha map in font pixels (y down from the baseline).  The raw font's own bounding
// rectangle is the outline's, which hinting moves off the rasterised image by up to a pixel; the font
// engine knows where the image it rasterised lies.
QRectF AlphaMapBox(const QRawFont& rawFont, uint32_t glyph)
{
    QFontEngine* engine = QRawFontPrivate::get(rawFont)->fontEngine;
    if (!engine)
        return rawFont.boundingRect(glyph);
    // Asks for the untransformed 8-bit box at subpixel position zero, to go with the
    // pixel-antialiased image that GetGlyph rasterises.
    const glyph_metrics_t box = engine->alphaMapBoundingBox(glyph, QFixed(), QTransform(), QFontEngine::Format_A8);
    return QRectF(box.x.toReal(), box.y.toReal(), box.width.toReal(), box.height.toReal());
}

void DeleteFontTexture(FontTexture*& texture)
{
    // Counts real deletions only; clearing a pointer that is already null leaves existing quads
    // valid. The pointer is taken by reference so that its owner never keeps a dangling address.
    if (texture)
        ++s_Generation;
    delete texture;
    texture = nullptr;
}

void ClearAnnotationTextLayouts()
{
    if (s_ClearAnnotationTextLayouts)
        s_ClearAnnotationTextLayouts();
}
} // namespace

FontTexture::~FontTexture()
{
    for (const bgfx::TextureHandle atlas : atlases)
        bgfx::destroyTexture(atlas);
}

void FontTexture::Init(const std::wstring& family, int pixels, int points, const std::wstring& styleName, int weight,
                       FontStyle_t style, bool underline, bool strikeout, bool checkUILabels)
{
    if (font)
        return;
    name = family;
    pixelSize = pixels;
    pointSize = points;
    font = std::make_unique<QFont>(QString::fromStdWString(family));
    // Subpixel antialiasing would give separate coverage for red, green and blue, while the atlas
    // stores one value a texel.
    font->setStyleStrategy(QFont::StyleStrategy(QFont::PreferDefault | QFont::NoSubpixelAntialias));
    // The toolkit rejects a pixel size of zero or less, and GetUIFontTexture can pass 0.
    font->setPixelSize(std::max(1, pixels));
    font->setWeight(weight);
    font->setStyle(ToQtStyle(style));
    font->setUnderline(underline);
    font->setStrikeOut(strikeout);
    // A set style name takes part in font matching ahead of weight and style, so an empty one is
    // left unset and those two decide.
    if (!styleName.empty())
        font->setStyleName(QString::fromStdWString(styleName));
    // The raw font is a snapshot of the font's settings, so it must be taken after all of them are
    // made.
    rawFont = QRawFont::fromFont(*font);
    if (checkUILabels)
    {
        const QString labels = TranslatedLabels();
        // Only the raw font is replaced. The toolkit font keeps the requested family, and
        // GetFontTextureQFont still returns that one.
        if (!labels.isEmpty() && !RawFontHasAll(rawFont, labels))
            rawFont = FallbackRawFont(*font, labels, rawFont);
    }
    // At 16 pixels the atlas is 1024 by 640. At 10 pixels it is 640 by 512, because the height of
    // 400 is raised to the minimum.
    atlasWidth = AtlasSide(uint32_t(std::max(0, pixels)) * 64);
    atlasHeight = AtlasSide(uint32_t(std::max(0, pixels)) * 40);
    glyphTable.assign(c_GlyphTableSize, nullptr);
    geometryTable.assign(c_GlyphTableSize, nullptr);
}

bool FontTexture::AddAtlas()
{
    // Without a running renderer there is nothing to make the atlas on (and its zeros need not be made).
    if (atlasWidth == 0 || atlasHeight == 0 || !bgfx::getCaps())
        return false;
    // The zeros matter: GetGlyph uploads only the glyph image, so the margin around it keeps
    // whatever the atlas was created with.
    const std::vector<uint8_t> zeros(size_t(atlasWidth) * atlasHeight, 0);
    const bgfx::TextureHandle atlas =
        bgfx::createTexture2D(uint16_t(atlasWidth), uint16_t(atlasHeight), bgfx::TextureFormat::R8,
                              bgfx::c_SamplerClampU | bgfx::c_SamplerClampV, zeros.data());
    if (!bgfx::isValid(atlas))
        return false;
    // Older atlases stay alive because their glyph entries still refer to them. The cursor
    // describes only the front atlas, so it restarts together with the push.
    atlases.push_front(atlas);
    packX = packY = rowHeight = 0;
    return true;
}

GlyphMeshGeometryCacheEntry& FontTexture::GetGlyphGeometry(uint32_t glyph)
{
    // Set before the early return, so that a cache hit also keeps the texture through the end of
    // the frame.
    inUse = true;
    if (glyph < geometryTable.size() && geometryTable[glyph])
        return *geometryTable[glyph];
    std::unique_ptr<GlyphMeshGeometryCacheEntry>& slot = geometries[glyph];
    if (!slot)
    {
        slot = std::make_unique<GlyphMeshGeometryCacheEntry>();
        if (glyph < geometryTable.size())
            geometryTable[glyph] = slot.get();
        // With an invalid raw font the entry stays as constructed and is cached like any other, so
        // callers always get a usable reference.
        if (rawFont.isValid())
            BuildGlyphGeometry(glyph, rawFont, *slot);
    }
    return *slot;
}

const GlyphTextureCacheEntry* FontTexture::GetGlyph(uint32_t glyph)
{
    inUse = true;
    if (glyph < glyphTable.size() && glyphTable[glyph])
        return glyphTable[glyph];
    // Glyphs below the table size are entered in the table whenever they enter the map, so a table
    // miss already proves that they are new.
    if (glyph >= c_GlyphTableSize)
        if (const auto found = glyphs.find(glyph); found != glyphs.end())
            return &found->second;
    if (!rawFont.isValid())
        return nullptr;

    const QImage image = rawFont.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
    QRectF rect = AlphaMapBox(rawFont, glyph);
    std::vector<uint8_t> texels;
    uint32_t w = 0, h = 0;
    if (image.isNull() || image.width() == 0 || image.height() == 0)
    {
        // A glyph without coverage (a space) keeps a square slot of the average character width.  Its texels
        // stay clear: this platform's rasteriser gives empty maps for blank glyphs, which must not draw.
        const int a = std::max(1, int(rawFont.averageCharWidth()));
        w = h = uint32_t(a);
        texels.assign(size_t(a) * size_t(a), 0);
        rect = QRectF(0, 0, a, a);
    }
    else
    {
        // This platform's alpha maps fit the glyph's box exactly; the image gets the margins of the widened
        // box below (1 texel left and top, 2 right, 1 bottom), so that it starts where that box starts.
        w = uint32_t(image.width()) + 3;
        h = uint32_t(image.height()) + 2;
        texels.assign(size_t(w) * h, 0);
        const std::vector<uint8_t> coverage = Coverage(image);
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(coverage.data() + size_t(y) * size_t(image.width()), image.width(),
                        texels.data() + size_t(y + 1) * w + 1);
    }
    rect = QRectF(rect.x() - 1, rect.y() - 1, rect.width() + 3, rect.height() + 2);

    // A 10 by 12 alpha map becomes a 13 by 14 image with its own margins and takes a slot of 17 by
    // 18.
    const uint32_t slotW = w + 2 * c_SlotMargin, slotH = h + 2 * c_SlotMargin;
    bool fits = false;
    if (!atlases.empty())
    {
        // In an atlas 1024 wide, a slot of 17 at 1010 would end at 1027, so it starts a new row
        // below the tallest slot of the current one.
        if (packX + slotW > atlasWidth)
        {
            packX = 0;
            packY += rowHeight;
            rowHeight = 0;
        }
        fits = packX + slotW <= atlasWidth && packY + slotH <= atlasHeight;
    }
    if (!fits && (!AddAtlas() || slotW > atlasWidth || slotH > atlasHeight))
        return nullptr;

    // Read only after the fitting step, since AddAtlas moves the cursor back to the corner of a
    // new atlas.
    const uint32_t x = packX + c_SlotMargin, y = packY + c_SlotMargin;
    bgfx::updateTexture2D(atlases.front(), uint16_t(x), uint16_t(y), uint16_t(w), uint16_t(h), texels.data(), w);
    QorGlFlush();

    // Map nodes do not move when others are inserted, so the pointers in the table and those
    // handed to callers stay good for the life of the texture.
    GlyphTextureCacheEntry& entry = glyphs[glyph];
    entry.atlas = atlases.front();
    entry.atlasInfo = {atlasWidth, atlasHeight, atlasWidth, atlasHeight};
    entry.texels = QorRect(int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h));
    entry.rect = rect;
    entry.coverage = std::move(texels);
    if (glyph < c_GlyphTableSize)
        glyphTable[glyph] = &entry;
    packX += slotW;
    rowHeight = std::max(rowHeight, slotH);
    return &entry;
}

std::wstring MakeFontTextureKey(const std::wstring& family, int pixelSize, const std::wstring& styleName, int weight,
                                FontStyle_t style, bool underline, bool strikeout)
{
    // Holds the description that Init turns into a font. The label check is left out because
    // cached textures are always made without it.
    return family + L"_" + std::to_wstring(pixelSize) + L"_stylename" + styleName + L"_w" + std::to_wstring(weight) +
           L"_s" + std::to_wstring(int(style)) + (underline ? L"un_" : L"nun_") + (strikeout ? L"str" : L"nstr");
}

FontTexture* GetFontTexture(const std::wstring& family, int pixelSize, int pointSize, const std::wstring& styleName,
                            int weight, FontStyle_t style, bool underline, bool strikeout)
{
    FontTexture*& texture =
        s_FontTextures[MakeFontTextureKey(family, pixelSize, styleName, weight, style, underline, strikeout)];
    // A new texture starts with its flag clear. Unless a glyph is requested or
    // MarkFontTextureInUse is called, the next ClearUnusedFontTextures deletes it and the returned
    // pointer dangles.
    if (!texture)
    {
        texture = new FontTexture;
        texture->Init(family, pixelSize, pointSize, styleName, weight, style, underline, strikeout, false);
    }
    return texture;
}

FontTexture* GetFontTexture(const QRawFont& rawFont)
{
    const FontStyle_t style = rawFont.style() == QFont::StyleItalic    ? FontStyle_Italic
                              : rawFont.style() == QFont::StyleOblique ? FontStyle_Oblique
                                                                       : FontStyle_Normal;
    // The pixel size loses its fraction, so 15.6 shares the texture of 15. The point size of 0
    // makes GetFontTextureQFont keep the pixel size.
    return GetFontTexture(rawFont.familyName().toStdWString(), int(rawFont.pixelSize()), 0,
                          rawFont.styleName().toStdWString(), rawFont.weight(), style, false, false);
}

FontTexture* GetUIFontTexture()
{
    if (!s_pUIFont)
    {
        const TextSettings& settings = GetTextSettings();
        // Whole logical pixels come first, then the screen's ratio: 10 points give 13.33, rounded
        // to 13, and a ratio of 1.5 makes 19.5, cut to 19. The settings are read only here, so a
        // change shows after ClearRenderTextUIFont.
        const double logicalPixels = std::nearbyint(settings.uiFontSize * 96 / 72);
        const int pixels = std::clamp(int(logicalPixels * settings.devicePixelRatio), 0, c_MaxUIPixelSize);
        s_pUIFont = new FontTexture;
        s_pUIFont->Init(settings.uiFontFamily, pixels, int(std::lround(settings.uiFontSize)), L"", c_NormalWeight,
                        FontStyle_Normal, false, false, true);
    }
    return s_pUIFont;
}

const std::map<std::wstring, FontTexture*>& GetFontTextureCache()
{
    return s_FontTextures;
}

void ForEachFontTexture(const std::function<void(FontTexture&)>& visit)
{
    // The visitor must not delete cached textures, which would invalidate the running iteration.
    for (const auto& [key, texture] : s_FontTextures)
        visit(*texture);
    if (s_pUIFont)
        visit(*s_pUIFont);
}

QFont GetFontTextureQFont(const FontTexture* texture)
{
    if (!texture || !texture->font)
        return QFont();
    QFont font = *texture->font;
    // Setting a point size replaces the pixel size in the copy; the texture's own font is
    // untouched.
    if (texture->pointSize > 0)
        font.setPointSize(texture->pointSize);
    return font;
}

double GetFontTextureCapHeight(const FontTexture* texture)
{
    if (!texture || !texture->rawFont.isValid())
        return 0;
    double tallest = 0;
    for (const quint32 glyph : texture->rawFont.glyphIndexesForString(QStringLiteral("XM")))
        tallest = std::max(tallest, texture->rawFont.boundingRect(glyph).height());
    return tallest;
}

bool FontTextureSupportsCharacter(const FontTexture* texture, char32_t character)
{
    return texture && texture->rawFont.supportsCharacter(uint(character));
}

void InitFontTexturesInUseFlags()
{
    for (auto& [key, texture] : s_FontTextures)
        texture->inUse = false;
}

void MarkFontTextureInUse(FontTexture* texture)
{
    if (texture)
        texture->inUse = true;
}

void ClearUnusedFontTextures()
{
    // The user-interface texture is not in this map and so survives frames that show none of its
    // text.
    for (auto it = s_FontTextures.begin(); it != s_FontTextures.end();)
    {
        if (it->second->inUse)
        {
            ++it;
            continue;
        }
        DeleteFontTexture(it->second);
        // Erasing returns the next element, which keeps the loop valid; the entry must go because
        // its pointer is now null.
        it = s_FontTextures.erase(it);
    }
}

uint64_t GetFontTextureGeneration()
{
    return s_Generation;
}

void SetClearAnnotationTextLayouts(void (*clear)())
{
    s_ClearAnnotationTextLayouts = clear;
}

void ClearRenderTextUIFont()
{
    DeleteFontTexture(s_pUIFont);
    ClearAnnotationTextLayouts();
}

void ClearRenderText()
{
    ClearTextLayoutCache();
    DeleteFontTexture(s_pUIFont);
    // This leaves null pointers in the map until it is cleared below. Nothing may walk the cache
    // in between, as ForEachFontTexture dereferences every value.
    for (auto& [key, texture] : s_FontTextures)
        DeleteFontTexture(texture);
    s_FontTextures.clear();
    ClearAnnotationTextLayouts();
}
