#include "render/SectionImages.h"

#include "render/TextureInfo.h"
#include "render/TextureRect.h"
#include "render/Textures.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace
{
// Tags are a few dozen pixels tall and as wide as their text; most labels share a few sizes.
constexpr uint32_t c_AtlasSide = 1024;

// The picture and its sections with the image's corner at the origin.
using Key = std::pair<std::wstring, std::vector<int32_t>>;

ImageAtlas s_Atlas(c_AtlasSide, bgfx::TextureFormat::BGRA8, 4);
std::map<Key, QorRect>& s_Images = *new std::map<Key, QorRect>;

// The picture's texel (x, y), clamped to its edges, as four bytes B, G, R, A.
const uint8_t* Texel(const QImage& image, int x, int y)
{
    x = std::clamp(x, 0, image.width() - 1);
    y = std::clamp(y, 0, image.height() - 1);
    return image.constScanLine(y) + size_t(x) * 4;
}

// Writes into the image (w texels a row, its corner at the screen pixel (left, top)) what the section's
// quad samples at each pixel centre it covers: texel coordinates interpolated along the quad as the
// rasteriser interpolates them, filtered bilinearly.
void ComposeSection(const QImage& picture, const PictureSection& section, int left, int top, uint32_t w,
                    std::vector<uint8_t>& texels)
{
    const QorRect& to = section.destination;
    const QorRect& from = section.source;
    const int x0 = std::min(to.left, to.right), x1 = std::max(to.left, to.right);
    for (int y = to.top; y < to.bottom; ++y)
    {
        const double t = from.top + (y + 0.5 - to.top) * from.Height() / double(to.Height()) - 0.5;
        const int ty = int(std::floor(t));
        const double fy = t - ty;
        for (int x = x0; x < x1; ++x)
        {
            const double s = from.left + (x + 0.5 - to.left) * from.Width() / double(to.right - to.left) - 0.5;
            const int sx = int(std::floor(s));
            const double fx = s - sx;
            const uint8_t *a = Texel(picture, sx, ty), *b = Texel(picture, sx + 1, ty),
                          *c = Texel(picture, sx, ty + 1), *d = Texel(picture, sx + 1, ty + 1);
            uint8_t* out = texels.data() + (size_t(y - top) * w + size_t(x - left)) * 4;
            for (int k = 0; k < 4; ++k)
            {
                const double upper = a[k] + (b[k] - a[k]) * fx, lower = c[k] + (d[k] - c[k]) * fx;
                out[k] = uint8_t(std::lround(upper + (lower - upper) * fy));
            }
        }
    }
}
} // namespace

AtlasQuad MakeSectionImageQuad(const std::wstring& picture, const PictureSection* sections, size_t count, float depth,
                               const View& view, uint32_t colour, TextureVertex vertices[6])
{
    if (count == 0)
        return AtlasQuad::Empty;
    QorRect box(std::min(sections[0].destination.left, sections[0].destination.right), sections[0].destination.top,
                std::max(sections[0].destination.left, sections[0].destination.right), sections[0].destination.bottom);
    for (size_t i = 1; i < count; ++i)
    {
        const QorRect& to = sections[i].destination;
        box = QorRect(std::min({box.left, to.left, to.right}), std::min(box.top, to.top),
                      std::max({box.right, to.left, to.right}), std::max(box.bottom, to.bottom));
    }
    Key key{picture, {}};
    key.second.reserve(count * 8);
    for (size_t i = 0; i < count; ++i)
    {
        const PictureSection& section = sections[i];
        key.second.insert(key.second.end(),
                          {section.source.left, section.source.top, section.source.right, section.source.bottom,
                           section.destination.left - box.left, section.destination.top - box.top,
                           section.destination.right - box.left, section.destination.bottom - box.top});
    }
    auto found = s_Images.find(key);
    if (found == s_Images.end())
    {
        const QImage* image = GetCachedImage(picture);
        if (!image || image->isNull())
            return AtlasQuad::Empty;
        // Textures of pictures larger than this are scaled down: sections then sample another image.
        if (uint32_t(std::max(image->width(), image->height())) > GetMaxTextureSize())
            return AtlasQuad::DoesNotFit;
        const QImage argb =
            image->format() == QImage::Format_ARGB32 ? *image : image->convertToFormat(QImage::Format_ARGB32);
        const uint32_t w = uint32_t(box.Width()), h = uint32_t(box.Height());
        std::vector<uint8_t> texels(size_t(w) * h * 4, 0);
        for (size_t i = 0; i < count; ++i)
            ComposeSection(argb, sections[i], box.left, box.top, w, texels);
        QorRect placed;
        if (!s_Atlas.Add(w, h, texels.data(), placed))
            return AtlasQuad::DoesNotFit;
        found = s_Images.emplace(std::move(key), placed).first;
    }
    const TextureInfo info{c_AtlasSide, c_AtlasSide, c_AtlasSide, c_AtlasSide};
    return MakeTextureBitBltVertices(found->second, float(box.left), float(box.top), float(box.right),
                                     float(box.bottom), depth, info, view, colour, vertices)
               ? AtlasQuad::Made
               : AtlasQuad::Empty;
}

bgfx::TextureHandle GetSectionImageAtlas()
{
    return s_Atlas.Texture();
}

uint64_t GetSectionImageGeneration()
{
    return s_Atlas.Generation();
}

void ClearSectionImages()
{
    s_Images.clear();
    s_Atlas.Clear();
}

void ReleaseSectionImages()
{
    s_Images.clear();
    s_Atlas.Release();
}
