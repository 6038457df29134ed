#include "render/Textures.h"

#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"
#include "render/ImageScaling.h"
#include "render/Images.h"
#include "render/RendererSetup.h"
#include "runtime/AppFolders.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace
{
std::map<std::wstring, bgfx::TextureHandle>& TextureCache()
{
    static std::map<std::wstring, bgfx::TextureHandle> cache;
    return cache;
}

std::unordered_map<std::wstring, std::unique_ptr<QImage>>& ImageCache()
{
    static std::unordered_map<std::wstring, std::unique_ptr<QImage>> cache = []
    {
        std::unordered_map<std::wstring, std::unique_ptr<QImage>> made;
        made.max_load_factor(1.0f);
        return made;
    }();
    return cache;
}

uint32_t RendererMaxTextureSize()
{
    const bgfx::Caps* caps = bgfx::getCaps();
    return caps ? caps->maxTextureSize : 0;
}

const bool s_ReleaseInstalled = []
{
    SetRendererReleaseStep(RendererReleaseStep::TextureCache, &ClearCachedTextures);
    return true;
}();
} // namespace

uint32_t GetMaxTextureSize()
{
    static const uint32_t s_Setting = []
    {
        unsigned size = 2048;
        if (!Settings.GetValue(L"View", L"MaxTextureSize", size))
        {
            size = 2048;
            Settings.SetValue(L"View", L"MaxTextureSize", size);
        }
        return uint32_t(size);
    }();
    return std::min(s_Setting, RendererMaxTextureSize());
}

bgfx::TextureHandle ImageToTexture(const QImage& image, bool mipmapped)
{
    const int w = image.width(), h = image.height();
    if (image.isNull() || uint32_t(w) > RendererMaxTextureSize() || uint32_t(h) > RendererMaxTextureSize())
        return {};
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    const uint64_t flags = bgfx::c_SamplerClampU | bgfx::c_SamplerClampV;
    if (!mipmapped)
    {
        // Rows packed: the renderer reads the pixels as one block.
        std::vector<uint32_t> texels(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            std::copy_n(reinterpret_cast<const uint32_t*>(argb.constScanLine(y)), w, texels.begin() + ptrdiff_t(y) * w);
        return bgfx::createTexture2D(uint16_t(w), uint16_t(h), bgfx::TextureFormat::BGRA8, flags, texels.data());
    }
    // Every level scaled down from the whole image, not from the level before it.
    const int levels = std::bit_width(unsigned(std::max(w, h)));
    size_t total = 0;
    for (int i = 0; i < levels; ++i)
        total += size_t(std::max(1, w >> i)) * std::max(1, h >> i);
    std::vector<uint32_t> texels(total);
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(argb.constScanLine(y)), w, texels.begin() + ptrdiff_t(y) * w);
    size_t offset = size_t(w) * h;
    for (int i = 1; i < levels; ++i)
    {
        const int wi = std::max(1, w >> i), hi = std::max(1, h >> i);
        if (wi < w && hi < h)
            DownScaleImageBits(texels.data(), w, h, w * 4, texels.data() + offset, wi, hi, wi * 4);
        else
        {
            // One side already at a single texel: the toolkit's scaling gives the level.
            const QImage level = argb.scaled(wi, hi, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            for (int y = 0; y < hi; ++y)
                std::copy_n(reinterpret_cast<const uint32_t*>(level.constScanLine(y)), wi,
                            texels.begin() + ptrdiff_t(offset) + ptrdiff_t(y) * wi);
        }
        offset += size_t(wi) * hi;
    }
    return bgfx::createTexture2D(uint16_t(w), uint16_t(h), true, bgfx::TextureFormat::BGRA8, flags, texels.data());
}

bool GetTexture(const QImage& image, bool mipmapped, const std::wstring& key, TextureInfo& info,
                bgfx::TextureHandle& handle)
{
    handle = {};
    if (image.isNull())
        return false;
    const uint32_t limit = GetMaxTextureSize();
    const uint32_t width = std::min(uint32_t(image.width()), limit), height = std::min(uint32_t(image.height()), limit);
    auto& cache = TextureCache();
    bgfx::TextureHandle texture;
    if (const auto found = cache.find(key); found != cache.end())
    {
        texture = found->second;
        if (!bgfx::isValid(texture))
            return false;
    }
    else
    {
        QImage scaled;
        const bool tooLarge = uint32_t(image.width()) > limit || uint32_t(image.height()) > limit;
        if (tooLarge)
            ScaleQImage(image, int(width), int(height), scaled);
        texture = ImageToTexture(tooLarge ? scaled : image, mipmapped);
        if (!bgfx::isValid(texture))
            return false;
        cache[key] = texture;
    }
    info = {width, height, width, height};
    handle = texture;
    return true;
}

QImage* GetCachedImage(const std::wstring& key)
{
    const std::wstring path = GetUIDir() + key;
    std::unique_ptr<QImage>& image = ImageCache()[path];
    if (!image)
    {
        image = std::make_unique<QImage>();
        // Without a UI folder there is nothing to load (never a name relative to the working folder).
        if (!GetUIDir().empty())
            LoadQImage(*image, path);
    }
    return image.get();
}

bool GetTexture(const std::wstring& key, TextureInfo& info, bgfx::TextureHandle& handle)
{
    const QImage* image = GetCachedImage(key);
    return image && !image->isNull() && GetTexture(*image, false, key, info, handle);
}

bool GetMipMappedTexture(const std::wstring& key, TextureInfo& info, bgfx::TextureHandle& handle)
{
    const QImage* image = GetCachedImage(key);
    return image && !image->isNull() && GetTexture(*image, true, key, info, handle);
}

void RemoveTexture(const std::wstring& key)
{
    auto& cache = TextureCache();
    if (const auto found = cache.find(key); found != cache.end())
    {
        bgfx::destroyTexture(found->second);
        cache.erase(found);
    }
}

void ClearCachedTextures()
{
    for (const auto& [key, texture] : TextureCache())
        bgfx::destroyTexture(texture);
    TextureCache().clear();
}

Sprite::~Sprite()
{
    RemoveTexture();
}

std::wstring Sprite::GetTextureKey() const
{
    std::wostringstream key;
    key << L"$$Sprite$$" << static_cast<const void*>(this);
    return key.str();
}

void Sprite::RemoveTexture()
{
    if (!g_ShuttingDown)
        ::RemoveTexture(GetTextureKey());
}

bool BindPicture(const std::wstring& key, TextureInfo& info, bool mipmapped)
{
    bgfx::TextureHandle handle;
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    if (!context || !(mipmapped ? GetMipMappedTexture(key, info, handle) : GetTexture(key, info, handle)))
        return false;
    context->setTexture(0, handle, bgfx::c_SamplerFromTexture);
    return true;
}
