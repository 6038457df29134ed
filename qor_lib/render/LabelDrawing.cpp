/*
 * Turns labels into two kept sets of quads, tags and texts. The calls build on one another: LayOut
 * gives each label its text layout, PlaceTags projects its point, sizes the tag to the text and
 * records the text's rectangle, and PrepareTexts places the text in that rectangle. The last two
 * gather what their quads depend on into a key of integers and rebuild the quads only when it
 * differs from the kept key, telling the caller by their result. DrawTags and DrawTexts then only
 * draw what was kept.
 */
#include "render/LabelDrawing.h"

#include "render/FontTexture.h"
#include "render/FrameState.h"
#include "render/SectionImages.h"
#include "render/TextDrawing.h"
#include "render/TextImages.h"
#include "render/TextLayout.h"
#include "render/TextSettings.h"
#include "render/TextureRect.h"
#include "render/Textures.h"
#include "views/View.h"

#include <algorithm>
#include <array>
#include <bit>

namespace
{
// What the clip-space conversion of screen quads reads of a view.
void AppendView(std::vector<int64_t>& key, const View& view)
{
    // The bit patterns are compared, not rounded values, so the smallest change of the view counts
    // as a change.
    for (const double value : {view.ScreenWidth, view.ScreenHeight, view.ScreenCenterX, view.ScreenCenterY,
                               view.TwoOverWidth, view.TwoOverHeight})
        key.push_back(std::bit_cast<int64_t>(value));
}

// A settings colour 0x00RRGGBB as 0xAARRGGBB.
uint32_t WithAlpha(uint32_t rgb, uint32_t alpha)
{
    return (rgb & 0xFFFFFF) | alpha << 24;
}

// Fills the quads for each label that shows: one quad of its image (makeQuad(i, vertices)) in the images'
// atlas, or when that atlas is full, after it was packed anew for these labels alone, the pieces the
// image is made of (addPieces(i)).
template <class MakeQuad, class AddPieces>
void FillFromImages(KeptTextureQuads& quads, const std::vector<LabelInfo>& labels, bgfx::TextureHandle (*atlas)(),
                    void (*clearImages)(), MakeQuad makeQuad, AddPieces addPieces)
{
    // With piecewise false, the first image that does not fit ends the pass; with true, only the
    // labels that do not fit are built from pieces, and the pass always completes.
    const auto fill = [&](bool piecewise)
    {
        quads.Clear();
        for (size_t i = 0; i < labels.size(); ++i)
        {
            if (!labels[i].textRectValid || !labels[i].layout)
                continue;
            TextureVertex vertices[6];
            switch (makeQuad(i, vertices))
            {
            case AtlasQuad::Made:
                quads.Add(atlas(), vertices);
                break;
            case AtlasQuad::Empty:
                break;
            case AtlasQuad::DoesNotFit:
                if (!piecewise)
                    return false;
                addPieces(i);
                break;
            }
        }
        return true;
    };
    if (!fill(false))
    {
        // Quads already made refer to places in the atlas as it was before the clearing, so the
        // second pass starts over with all labels rather than going on from the one that failed.
        clearImages();
        fill(true);
    }
}

// Keeps the new key and tells whether it differs from the kept one.
bool Changed(std::vector<int64_t>& kept, std::vector<int64_t>& key)
{
    if (key == kept)
        return false;
    // The caller's key holds the old values after the swap; later corrections must go to the kept
    // key.
    kept.swap(key);
    return true;
}
} // namespace

// The first section keeps its 25 by 21 size and puts the picture's pixel (10, 10) on the label's
// point; the others stretch to the text. For x 100, y 50, w 40, h 30: t is 40 - 5 = 35, b is 65
// and u is 115, so the body spans 115 to 160, the right edge 160 to 161, and the text rectangle is
// (115, 35, 159, 63).
LabelTagLayout LayOutLabelTag(int x, int y, int w, int h, bool toLeft)
{
    // Text taller than 20 raises the top by half the excess, so the tag grows both up and down
    // around the point; lower text keeps the 21 rows of the picture.
    const int t = h >= 21 ? (y - 10) - (h - 20) / 2 : y - 10;
    const int b = t + std::max(h, 21);
    const int u = x + 15;
    LabelTagLayout tag{{{{0, 0, 25, 21}, {x - 10, y - 10, x + 15, y + 11}},
                        {{25, 0, 31, 1}, {u, t, u + w + 5, t + 1}},
                        {{26, 2, 30, 19}, {u, t + 1, u + w + 5, b - 1}},
                        {{31, 0, 32, 21}, {u + w + 5, t, u + w + 6, b}},
                        {{25, 20, 31, 21}, {u, b - 1, u + w + 5, b}}},
                       {u, t, u + w + 4, b - 2}};
    if (toLeft)
    {
        // Mirroring about x leaves each destination's left greater than its right, which flips the
        // picture's section as well.
        for (LabelTagLayout::Section& section : tag.sections)
        {
            section.destination.left = 2 * x - section.destination.left;
            section.destination.right = 2 * x - section.destination.right;
        }
        // The text must not be flipped, so its sides are exchanged to keep left below right: 115
        // to 159 around x 100 becomes 41 to 85.
        tag.textRect = {2 * x - tag.textRect.right, tag.textRect.top, 2 * x - tag.textRect.left, tag.textRect.bottom};
    }
    return tag;
}

void KeptLabels::LayOut(std::vector<LabelInfo>& labels)
{
    if (m_LayoutGeneration != GetFontTextureGeneration())
    {
        // A layout keeps the raw font it was shaped in: a dropped interface font takes its layouts along.
        m_Layouts.clear();
        m_LayoutGeneration = GetFontTextureGeneration();
    }
    std::vector<std::pair<std::wstring, std::shared_ptr<TextLayout>>> layouts;
    layouts.reserve(labels.size());
    for (size_t i = 0; i < labels.size(); ++i)
    {
        LabelInfo& label = labels[i];
        // Layouts are matched by position and text. Reuse saves the shaping and also keeps the
        // layout's address, which is part of the key in PrepareTexts; a label inserted at the
        // front therefore shifts the rest and usually has them laid out again.
        if (i < m_Layouts.size() && m_Layouts[i].first == label.text)
            label.layout = m_Layouts[i].second;
        else
        {
            label.layout = std::make_shared<TextLayout>();
            RenderTextLayout(TextRender_Atlas, TextAlign_Left, label.text, *label.layout);
        }
        layouts.emplace_back(label.text, label.layout);
    }
    m_Layouts.swap(layouts);
}

bool KeptLabels::PlaceTags(std::vector<LabelInfo>& labels, const std::wstring& picture, const View& world,
                           const View& render, bool toLeft)
{
    TextureInfo info;
    bgfx::TextureHandle texture;
    if (!GetTexture(picture, info, texture))
    {
        // Without the tag picture the texts go too, since PrepareTexts skips labels without a
        // valid rectangle. The emptied key makes the next successful call fill the quads again,
        // and the result is true only if there were tags to remove.
        for (LabelInfo& label : labels)
            label.textRectValid = false;
        const bool had = !m_TagQuads.Empty();
        m_TagKey.clear();
        m_TagQuads.Clear();
        return had;
    }
    // The image generation must stay first, as it is rewritten by its index after the fill.
    std::vector<int64_t> key{int64_t(GetSectionImageGeneration()), texture.idx, info.textureWidth,
                             info.textureHeight, toLeft};
    AppendView(key, render);
    std::vector<LabelTagLayout> tags(labels.size());
    for (size_t i = 0; i < labels.size(); ++i)
    {
        LabelInfo& label = labels[i];
        label.textRectValid = false;
        // In a perspective view a point on or behind the eye plane has no usable screen position,
        // so its label is hidden.
        if (!label.layout || (world.Perspective && world.EyePlanes[0].Value(label.point) <= 0))
        {
            key.push_back(-1);
            continue;
        }
        int x = 0, y = 0;
        world.ProjectPointToScreen(label.point, x, y);
        const auto [w, h] = RenderTextGetSize(*label.layout);
        tags[i] = LayOutLabelTag(x, y, w, h, toLeft);
        label.textRect = tags[i].textRect;
        label.textRectValid = true;
        // The low byte of the opacities belongs to the tag and the bits above it to the text:
        // 0x80FF is a tag at 0xFF with text at 0x80. A change of the text's opacity alone leaves
        // the tags as they are.
        key.insert(key.end(), {x, y, w, h, label.opacities & 0xFF});
    }
    // The labels' rectangles were written above even when nothing changed, because PrepareTexts
    // reads them from the labels on each call.
    if (!Changed(m_TagKey, key))
        return false;
    // Each tag is one quad of the image its sections compose.
    const auto sectionsOf = [&](size_t i)
    {
        std::array<PictureSection, 5> sections;
        for (size_t k = 0; k < sections.size(); ++k)
            sections[k] = {tags[i].sections[k].source, tags[i].sections[k].destination};
        return sections;
    };
    const auto colourOf = [&](size_t i) { return uint32_t(labels[i].opacities & 0xFF) << 24; };
    FillFromImages(
        m_TagQuads, labels, &GetSectionImageAtlas, &ClearSectionImages,
        [&](size_t i, TextureVertex vertices[6])
        {
            const auto sections = sectionsOf(i);
            return MakeSectionImageQuad(picture, sections.data(), sections.size(), g_ZBufferFront, render,
                                        colourOf(i), vertices);
        },
        [&](size_t i)
        {
            // The pieces sample the picture's own texture instead of the atlas, so they land in a
            // different group of the set from the tags that did fit.
            for (const PictureSection& section : sectionsOf(i))
            {
                TextureVertex vertices[6];
                const QorRect& to = section.destination;
                if (MakeTextureBitBltVertices(section.source, float(to.left), float(to.top), float(to.right),
                                              float(to.bottom), g_ZBufferFront, info, render, colourOf(i),
                                              vertices))
                    m_TagQuads.Add(texture, vertices);
            }
        });
    // Filling may have packed the images anew.
    m_TagKey[0] = int64_t(GetSectionImageGeneration());
    return true;
}

void KeptLabels::DrawTags(bgfx::ProgramHandle program)
{
    m_TagQuads.Draw(program);
}

bool KeptLabels::PrepareTexts(const std::vector<LabelInfo>& labels, const View& render, uint32_t textColor)
{
    // The text image generation is rewritten by its index, 1, after a fill. The font generation is
    // not, so if filling changes it, the next call fills again.
    std::vector<int64_t> key{int64_t(GetFontTextureGeneration()), int64_t(GetTextImageGeneration()),
                             std::bit_cast<int64_t>(GetTextSettings().devicePixelRatio), textColor};
    AppendView(key, render);
    // Hidden labels add nothing, as they have no quads. The layout's address stands for its text
    // and shaping.
    for (const LabelInfo& label : labels)
        if (label.textRectValid && label.layout)
            key.insert(key.end(), {int64_t(reinterpret_cast<intptr_t>(label.layout.get())), label.textRect.left,
                                   label.textRect.top, label.textRect.right, label.textRect.bottom,
                                   label.opacities >> 8});
    const bool changed = Changed(m_TextKey, key);
    if (changed)
    {
        // This also rebuilds the font list, so after a change of font generation the loop below
        // does not meet fonts gathered before it.
        FillTexts(labels, render, textColor);
        // Filling may have packed the text images anew.
        m_TextKey[1] = int64_t(GetTextImageGeneration());
    }
    // The kept quads look no glyph up, which is what marks a font in use for the frame.
    for (FontTexture* font : m_TextFonts)
        MarkFontTextureInUse(font);
    return changed;
}

void KeptLabels::DrawTexts(bgfx::ProgramHandle program)
{
    m_TextQuads.Draw(program);
}

bool KeptLabels::ClipBounds(float box[4]) const
{
    float tags[4], texts[4];
    // Both boxes are read whatever the results: a set without quads yields its inside-out box,
    // which has no effect on the minimums and maximums below, so one set alone needs no case of
    // its own.
    const bool anyTag = m_TagQuads.ClipBounds(tags), anyText = m_TextQuads.ClipBounds(texts);
    if (!anyTag && !anyText)
        return false;
    box[0] = std::min(tags[0], texts[0]);
    box[1] = std::min(tags[1], texts[1]);
    box[2] = std::max(tags[2], texts[2]);
    box[3] = std::max(tags[3], texts[3]);
    return true;
}

void KeptLabels::FillTexts(const std::vector<LabelInfo>& labels, const View& render, uint32_t textColor)
{
    FontTexture* uiFont = GetUIFontTexture();
    // Each text is one quad of its image.
    const auto colourOf = [&](size_t i) { return WithAlpha(textColor, uint32_t(labels[i].opacities >> 8)); };
    FillFromImages(
        m_TextQuads, labels, &GetTextImageAtlas, &ClearTextImages,
        [&](size_t i, TextureVertex vertices[6])
        {
            return MakeTextImageQuad(uiFont, labels[i].layout, labels[i].textRect, RenderTextHoriz_Centre,
                                     g_ZBufferFront, render, colourOf(i), vertices);
        },
        [&](size_t i)
        {
            AddTextQuads(uiFont, *labels[i].layout, labels[i].textRect, 0, RenderTextHoriz_Centre, g_ZBufferFront,
                         render, colourOf(i), m_TextQuads);
        });
    // The text key holds bare addresses of layouts. Keeping these layouts until the next fill
    // prevents a new layout from getting the address of an old one and passing for it in the
    // comparison.
    m_TextLayouts.clear();
    m_TextFonts.clear();
    for (const LabelInfo& label : labels)
    {
        if (!label.textRectValid || !label.layout)
            continue;
        m_TextLayouts.push_back(label.layout);
        // Each font is listed once, for PrepareTexts to mark on the calls that fill nothing.
        for (const TextLayout::LayoutInfo& line : label.layout->lines())
            for (const QGlyphRun& run : line.runs)
                if (FontTexture* font = GetFontTextureForGlyphRun(run, uiFont);
                    std::find(m_TextFonts.begin(), m_TextFonts.end(), font) == m_TextFonts.end())
                    m_TextFonts.push_back(font);
    }
}
