#pragma once

// Glyphs cached per font: a font texture is one font at one pixel size, with the toolkit font and the raw
// font that rasterises and measures its glyphs, single-channel glyph atlases on the renderer into which
// each glyph's coverage is packed on first use, and, for text shown as geometry, each glyph's outline made
// into display meshes on first use.  Textures come from a cache keyed by the font description;
// the user-interface font has one of its own, outside the cache.  Every request of a glyph marks its
// texture in use, and the end of a frame drops the cached textures that no drawing of that frame used.
// Main thread only (renderer calls and toolkit fonts).

#include "platform/renderer/Handles.h"
#include "render/TextureInfo.h"
#include "runtime/QorRect.h"

#include <QFont>
#include <QRawFont>
#include <QRectF>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum FontStyle_t : int
{
    FontStyle_Normal = 0,
    FontStyle_Italic = 1,
    FontStyle_Oblique = 2,
};

struct GlyphMeshGeometryCacheEntry;

// One glyph in an atlas.
struct GlyphTextureCacheEntry
{
    bgfx::TextureHandle atlas;
    // The atlas size, as the textured-quad routines take it.
    TextureInfo atlasInfo;
    // The glyph image's texels in the atlas, and their coverage row by row (what the atlas holds there), for
    // texts composited into images of their own.
    QorRect texels;
    std::vector<uint8_t> coverage;
    // The glyph's bounding rectangle in font pixels (y down from the baseline), widened by 1 to the left and
    // the top and by 3 and 2 in all.
    QRectF rect;
};

class FontTexture
{
public:
    // Glyph indices below this are found by a table read; larger ones through the map.
    static constexpr uint32_t c_GlyphTableSize = 65535;

    FontTexture() = default;
    ~FontTexture();
    FontTexture(const FontTexture&) = delete;
    FontTexture& operator=(const FontTexture&) = delete;

    // Sets the font up once; no effect when it exists.  checkUILabels: the interface labels' translations
    // must be drawable, else the raw font becomes the fallback font the layout engine picks for them.
    void Init(const std::wstring& family, int pixelSize, int pointSize, const std::wstring& styleName, int weight,
              FontStyle_t style, bool underline, bool strikeout, bool checkUILabels);
    // The glyph's atlas entry, rasterised and packed on first request; null when it cannot be placed.
    const GlyphTextureCacheEntry* GetGlyph(uint32_t glyph);
    // The glyph's geometry entry, built on first request; its mesh list is empty for a glyph without an
    // outline.
    GlyphMeshGeometryCacheEntry& GetGlyphGeometry(uint32_t glyph);

    std::wstring name;
    int pixelSize = 0;
    int pointSize = 0;
    std::unique_ptr<QFont> font;
    QRawFont rawFont;
    uint32_t atlasWidth = 0;
    uint32_t atlasHeight = 0;
    std::map<uint32_t, GlyphTextureCacheEntry> glyphs;
    std::vector<GlyphTextureCacheEntry*> glyphTable;
    // Newest first; glyphs are always added to the newest.
    std::deque<bgfx::TextureHandle> atlases;
    // The packing cursor in the newest atlas: the next slot's left, the row's top, the row's tallest slot.
    uint32_t packX = 0;
    uint32_t packY = 0;
    uint32_t rowHeight = 0;
    std::map<uint32_t, std::unique_ptr<GlyphMeshGeometryCacheEntry>> geometries;
    std::vector<GlyphMeshGeometryCacheEntry*> geometryTable;
    // The font's bucket when visible annotations are sorted by font.
    uint64_t sortIndex = 0;
    bool inUse = false;

private:
    bool AddAtlas();
};

// The cache key of a font description, as "Arial_16_stylename_w50_s0nun_nstr".  The point size is not part
// of it.
std::wstring MakeFontTextureKey(const std::wstring& family, int pixelSize, const std::wstring& styleName,
                                int weight, FontStyle_t style, bool underline, bool strikeout);
// The cached texture of the description, made on first request (which fixes its point size).
FontTexture* GetFontTexture(const std::wstring& family, int pixelSize, int pointSize, const std::wstring& styleName,
                            int weight, FontStyle_t style, bool underline, bool strikeout);
// The texture of a raw font the layout engine chose (a fallback font met in a glyph run).
FontTexture* GetFontTexture(const QRawFont& rawFont);
// The user-interface font's texture, made on first call from the text settings.
FontTexture* GetUIFontTexture();
// The cached textures by key (the user-interface texture is not among them).
const std::map<std::wstring, FontTexture*>& GetFontTextureCache();
// Every texture that exists: the cached ones, then the user-interface one when it was made.
void ForEachFontTexture(const std::function<void(FontTexture&)>& visit);

// A copy of the texture's font at its point size; a default font for null or a texture without a font.
QFont GetFontTextureQFont(const FontTexture* texture);
// The tallest glyph box of "XM"; 0 for null or an invalid raw font.
double GetFontTextureCapHeight(const FontTexture* texture);
bool FontTextureSupportsCharacter(const FontTexture* texture, char32_t character);

// The per-frame clean-up: clear the flags when a frame's text preparation starts; drawing and layout set
// them again; at the frame's end every cached texture whose flag stayed clear is deleted.
void InitFontTexturesInUseFlags();
void MarkFontTextureInUse(FontTexture* texture);
void ClearUnusedFontTextures();
// Changes whenever a font texture is deleted: quads made from atlas entries are good while it stays the same
// (glyphs never move in an atlas, and a texture made again may have the old one's address).
uint64_t GetFontTextureGeneration();

// What the annotations do when text drops its fonts: each drops its text layout.  Installed by the
// annotations; until then there is none to tell.
void SetClearAnnotationTextLayouts(void (*clear)());
// Deletes the user-interface texture (the next request rebuilds it) when the interface language or font
// changes; the annotations drop their layouts.
void ClearRenderTextUIFont();
// Deletes every font texture; the annotations drop their layouts.  Runs at renderer shutdown.
void ClearRenderText();
