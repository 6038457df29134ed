#include "render/TextImages.h"

#include "platform/renderer/Renderer.h"
#include "render/FontTexture.h"
#include "render/FrameState.h"
#include "render/ImageAtlas.h"
#include "render/TextGlyphs.h"
#include "render/TextLayout.h"
#include "render/TextSettings.h"
#include "render/TextureInfo.h"
#include "render/TextureRect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <vector>

namespace
{
constexpr uint32_t c_AtlasSide = 2048;

// An image is made for one layout in one font with its origin at one place in a 2 × 2 pixel cell: glyph
// pens are rounded halves to even, so moving the origin by even pixels moves every glyph alike.
struct Key
{
    const TextLayout* layout;
    const FontTexture* texture;
    int64_t x;
    int64_t y;
    auto operator<=>(const Key&) const = default;
};

struct Image
{
    // Held so that no other layout takes its address while the image is kept.
    std::shared_ptr<TextLayout> layout;
    QorRect texels;
    // The glyphs' box in device pixels from the cell's corner; empty without glyphs.
    QorRect box;
};

ImageAtlas s_Atlas(c_AtlasSide, bgfx::TextureFormat::R8, 1);
// Never destroyed: the toolkit's layouts it holds must not go after the toolkit at exit.
std::map<Key, Image>& s_Images = *new std::map<Key, Image>;
uint64_t s_FontGeneration = 0;

// Composes the image of the layout with its origin at (x, y) and packs it; false when it does not fit.
bool Compose(FontTexture* texture, const TextLayout& layout, double x, double y, Image& image)
{
    struct Placed
    {
        const GlyphTextureCacheEntry* glyph;
        int left, top;
    };
    std::vector<Placed> glyphs;
    ForEachAtlasGlyph(texture, layout,
                      [&](const GlyphTextureCacheEntry& glyph, const QPointF& position)
                      {
                          int left = 0, top = 0, right = 0, bottom = 0;
                          GetGlyphTarget(x, y, position, glyph, left, top, right, bottom);
                          const QorRect quad(left, top, right, bottom);
                          image.box = glyphs.empty() ? quad
                                                     : QorRect(std::min(image.box.left, left), std::min(image.box.top, top),
                                                               std::max(image.box.right, right),
                                                               std::max(image.box.bottom, bottom));
                          glyphs.push_back({&glyph, left, top});
                          return false;
                      });
    if (glyphs.empty())
        return true;
    const uint32_t w = uint32_t(image.box.Width()), h = uint32_t(image.box.Height());
    std::vector<uint8_t> texels(size_t(w) * h, 0);
    for (const Placed& placed : glyphs)
    {
        const GlyphTextureCacheEntry& glyph = *placed.glyph;
        const int gw = glyph.texels.Width(), gh = glyph.texels.Height();
        if (glyph.coverage.size() != size_t(gw) * size_t(gh))
            continue;
        for (int row = 0; row < gh; ++row)
        {
            uint8_t* out = texels.data() + size_t(placed.top - image.box.top + row) * w + (placed.left - image.box.left);
            const uint8_t* in = glyph.coverage.data() + size_t(row) * size_t(gw);
            for (int column = 0; column < gw; ++column)
                if (const int a = in[column])
                {
                    // Coverage blended over coverage: 1 − (1 − A)(1 − a).
                    const int A = out[column];
                    out[column] = uint8_t(A + a - (A * a + 127) / 255);
                }
        }
    }
    return s_Atlas.Add(w, h, texels.data(), image.texels);
}
} // namespace

AtlasQuad MakeTextImageQuad(FontTexture* texture, const std::shared_ptr<TextLayout>& layout, const QorRect& rect,
                                RenderTextHoriz_t horiz, float depth, const View& view, uint32_t colour,
                                TextureVertex vertices[6])
{
    if (s_FontGeneration != GetFontTextureGeneration())
    {
        // The images hold the coverage of glyphs from font textures that may be gone.
        ClearTextImages();
        s_FontGeneration = GetFontTextureGeneration();
    }
    if (!layout)
        return AtlasQuad::Empty;
    double x = 0, y = 0;
    PlaceTextBlock(*layout, rect, horiz, x, y);
    const double cellX = 2 * std::floor(x / 2), cellY = 2 * std::floor(y / 2);
    const Key key{layout.get(), texture, std::bit_cast<int64_t>(x - cellX), std::bit_cast<int64_t>(y - cellY)};
    auto found = s_Images.find(key);
    if (found == s_Images.end())
    {
        Image image{layout, {}, {}};
        if (!Compose(texture, *layout, x - cellX, y - cellY, image))
            return AtlasQuad::DoesNotFit;
        found = s_Images.emplace(key, std::move(image)).first;
    }
    const Image& image = found->second;
    if (image.box.Width() <= 0 || image.box.Height() <= 0)
        return AtlasQuad::Empty;
    const double d = GetTextSettings().devicePixelRatio;
    const TextureInfo info{c_AtlasSide, c_AtlasSide, c_AtlasSide, c_AtlasSide};
    return MakeTextureBitBltVertices(image.texels, float((image.box.left + cellX) / d), float((image.box.top + cellY) / d),
                                     float((image.box.right + cellX) / d), float((image.box.bottom + cellY) / d), depth,
                                     info, view, SwapRedBlue(colour), vertices)
               ? AtlasQuad::Made
               : AtlasQuad::Empty;
}

bgfx::TextureHandle GetTextImageAtlas()
{
    return s_Atlas.Texture();
}

uint64_t GetTextImageGeneration()
{
    return s_Atlas.Generation();
}

void ClearTextImages()
{
    s_Images.clear();
    s_Atlas.Clear();
}

void ReleaseTextImages()
{
    s_Images.clear();
    s_Atlas.Release();
}
