#pragma once

// Screen pictures put together from sections of one picture of the UI folder (a label's tag: a pin and the
// stretched pieces of a box around its text), composed once on the CPU into a colour image of their own,
// packed into one atlas, so that such a picture drawn frame after frame is one quad instead of one a
// section.  Each texel is what the section's textured quad samples at that pixel's centre (bilinear, clamped
// to the picture's edges), so the quad drawn with the texture-bit-blit program gives the sections' pixels.
// Images are kept until the atlas is full, and then packed anew.  Main thread only, with a running
// renderer.

#include "platform/renderer/Handles.h"
#include "render/ImageAtlas.h"
#include "render/VertexTypes.h"
#include "runtime/QorRect.h"

#include <cstddef>
#include <cstdint>
#include <string>

class View;

struct PictureSection
{
    // Texels of the picture.
    QorRect source;
    // Screen pixels; a section with left > right shows its source mirrored left to right.
    QorRect destination;
};

// The quad of the image the sections compose, where they are placed; sections must not overlap.  Empty
// when there is no section or the picture does not load; DoesNotFit when the image (or the picture) does not
// fit the atlas as it is packed.
AtlasQuad MakeSectionImageQuad(const std::wstring& picture, const PictureSection* sections, size_t count, float depth,
                               const View& view, uint32_t colour, TextureVertex vertices[6]);
// The atlas the quads sample; invalid before the first image.
bgfx::TextureHandle GetSectionImageAtlas();
// Changes whenever images are forgotten: quads made before sample what is packed there no more.
uint64_t GetSectionImageGeneration();
// Forgets every image, so that the atlas is packed anew.
void ClearSectionImages();
// Renderer shutdown: the atlas goes with the images.
void ReleaseSectionImages();
