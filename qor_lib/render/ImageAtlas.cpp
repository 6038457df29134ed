/*
 * Packs images left to right in rows of one square texture, which is made when the first image
 * that fits arrives. Clear rewinds the cursor and moves the generation on but keeps the texture;
 * Release destroys it as well, and a later Add makes a new one.
 */
#include "render/ImageAtlas.h"

#include <algorithm>
#include <vector>

namespace
{
// Clear texels between images, so that sampling an image's border never reads its neighbour.
constexpr uint32_t c_Gap = 1;
} // namespace

ImageAtlas::ImageAtlas(uint32_t side, bgfx::TextureFormat format, uint32_t bytesPerTexel)
    : m_Side(side), m_Format(format), m_BytesPerTexel(bytesPerTexel)
{
}

bool ImageAtlas::MakeTexture()
{
    if (bgfx::isValid(m_Texture))
        return true;
    const std::vector<uint8_t> zeros(size_t(m_Side) * m_Side * m_BytesPerTexel, 0);
    m_Texture = bgfx::createTexture2D(uint16_t(m_Side), uint16_t(m_Side), m_Format,
                                      bgfx::c_SamplerClampU | bgfx::c_SamplerClampV, zeros.data());
    return bgfx::isValid(m_Texture);
}

bool ImageAtlas::Add(uint32_t w, uint32_t h, const void* texels, QorRect& placed)
{
    // The gap counts towards the slot: with a side of 64, two images 31 wide fill a row exactly
    // and a third starts the next.
    const uint32_t slotW = w + c_Gap, slotH = h + c_Gap;
    if (m_PackX + slotW > m_Side)
    {
        m_PackX = 0;
        m_PackY += m_RowHeight;
        m_RowHeight = 0;
    }
    // The texture comes last, so an image too large for the atlas never creates one.
    if (m_PackX + slotW > m_Side || m_PackY + slotH > m_Side || !MakeTexture())
        return false;
    bgfx::updateTexture2D(m_Texture, uint16_t(m_PackX), uint16_t(m_PackY), uint16_t(w), uint16_t(h), texels,
                          w * m_BytesPerTexel);
    placed = QorRect(int32_t(m_PackX), int32_t(m_PackY), int32_t(m_PackX + w), int32_t(m_PackY + h));
    m_PackX += slotW;
    m_RowHeight = std::max(m_RowHeight, slotH);
    return true;
}

void ImageAtlas::Clear()
{
    m_PackX = m_PackY = m_RowHeight = 0;
    ++m_Generation;
}

void ImageAtlas::Release()
{
    Clear();
    if (bgfx::isValid(m_Texture))
        bgfx::destroyTexture(m_Texture);
    // Back to an invalid handle, which is what makes MakeTexture create anew.
    m_Texture = bgfx::TextureHandle();
}
