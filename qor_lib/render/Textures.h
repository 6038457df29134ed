#pragma once

// Textures made from pictures, cached by key until removed or until the renderer stops, and the pictures of
// the UI folder they are made from, cached for the process.  Pictures larger than the maximum texture size
// ("MaxTextureSize" in section "View", 2048 unless set, and never above the renderer's) are scaled down
// before upload.  Main thread only.

#include "platform/renderer/Handles.h"
#include "render/TextureInfo.h"
#include "runtime/Matrix.h"
#include "runtime/Point.h"

#include <string>

class QImage;
class View;

// A 2D texture of a 32-bit ARGB image (BGRA texels), with a full mip chain when asked, each level scaled
// down from the whole image; invalid when a side exceeds the renderer's maximum.
bgfx::TextureHandle ImageToTexture(const QImage& image, bool mipmapped);
// The texture cached under the key, made from the image on first use (mipmapped only matters then).
bool GetTexture(const QImage& image, bool mipmapped, const std::wstring& key, TextureInfo& info,
                bgfx::TextureHandle& handle);
// The image of the file UI folder + key; a file that fails to load is kept as a null image.
QImage* GetCachedImage(const std::wstring& key);
// The texture of the picture UI folder + key.
bool GetTexture(const std::wstring& key, TextureInfo& info, bgfx::TextureHandle& handle);
bool GetMipMappedTexture(const std::wstring& key, TextureInfo& info, bgfx::TextureHandle& handle);
void RemoveTexture(const std::wstring& key);
// The picture of the UI folder bound to texture stage 0 of the frame's draw callback (mipmapped when
// asked); false, nothing bound, when it cannot be loaded or there is no renderer.
bool BindPicture(const std::wstring& key, TextureInfo& info, bool mipmapped = false);
// Destroys every cached texture; the renderer's shutdown does this.  The image cache stays.
void ClearCachedTextures();
// The limit in effect: the setting (written with its default when absent), at most the renderer's.
uint32_t GetMaxTextureSize();

// A screen-facing picture kept by the geometry database; each has a texture of its own, released with it.
class Sprite
{
public:
    explicit Sprite(std::wstring imageName) : m_ImageName(std::move(imageName)) {}
    virtual ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    const std::wstring& GetImageName() const { return m_ImageName; }
    // Where the sprite is drawn on the screen; false when it is not visible.
    virtual bool GetScreenCoordinates(const View& view, const BaseMatrix<double>* transform,
                                      BasePoint2D<double>& screenPoint) const = 0;
    // "$$Sprite$$" and the sprite's identity: unique among living sprites.
    std::wstring GetTextureKey() const;
    // Nothing while the application shuts down (the renderer's shutdown takes every texture).
    void RemoveTexture();

private:
    std::wstring m_ImageName;
};
