#pragma once

// Text labels at points of a viewport: each label's text laid out, its tag picture (a pin at the point and a
// box that holds the text) and its text, each tag and each text one quad of its composed image (see
// SectionImages.h and TextImages.h).  A viewport shows the same labels frame after frame while the cursor
// rests and the view stays, so the layouts and the quads of its last frame are kept (the quads on the
// renderer, one buffer and one draw per texture) and made again only when a label's text, place or
// opacity, the view's size or the fonts changed.  Main thread only, with a running renderer; the quads are
// drawn inside the label passes' callbacks.

#include "platform/renderer/Handles.h"
#include "render/KeptTextureQuads.h"
#include "runtime/Point.h"
#include "runtime/QorRect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FontTexture;
class TextLayout;
class View;

// One label of the frame.
struct LabelInfo
{
    std::wstring text;
    BasePoint3D<double> point;
    // Low byte: alpha of the tag picture; high byte: alpha of the text.
    uint16_t opacities = 0;
    // Given by the tag pass; shared with the layouts kept for the next frame.
    std::shared_ptr<TextLayout> layout;
    bool textRectValid = false;
    QorRect textRect;
};

// Picker labels and labelled points use tag alpha 207 and text alpha 136.
constexpr uint16_t c_LabelOpacities = 0x88CF;

// Where the pin and the box sections of a label tag go for a label whose point projects to (x, y) and whose
// text measures w × h logical pixels; mirrored about the point when the label shows to its left.
struct LabelTagLayout
{
    struct Section
    {
        QorRect source;
        // Mirrored sections have left > right.
        QorRect destination;
    };
    Section sections[5];
    QorRect textRect;
};
LabelTagLayout LayOutLabelTag(int x, int y, int w, int h, bool toLeft);

// The labels of one viewport, with what its last frame drew of them.
class KeptLabels
{
public:
    // Gives each label its text layout in the user-interface font: the last frame's for the same text at the
    // same place in the list while no font texture was dropped since, else a new one.
    void LayOut(std::vector<LabelInfo>& labels);
    // Places the tag and the text rectangle of each laid-out label whose point the world view shows in
    // front of its eye, and makes the tags' quads (black, in their tag alpha, at the front of the depth
    // range) from the picture when they changed; nothing is placed when the picture does not load.  Tells
    // whether the quads changed.
    bool PlaceTags(std::vector<LabelInfo>& labels, const std::wstring& picture, const View& world,
                   const View& render, bool toLeft);
    // Makes the quads of the text of every label with a valid text rectangle, centred in it, in textColor
    // (0x00RRGGBB) with the label's text alpha, when they changed, and marks their fonts in use for the frame.
    // Tells whether the quads changed.
    bool PrepareTexts(const std::vector<LabelInfo>& labels, const View& render, uint32_t textColor);
    // Inside a draw callback of the texture-bit-blit program (the tags) and of the text program (the texts).
    void DrawTags(bgfx::ProgramHandle program);
    void DrawTexts(bgfx::ProgramHandle program);
    // The clip-space box (x0, y0, x1, y1) of every tag and text quad; false when there is none.
    bool ClipBounds(float box[4]) const;

private:
    void FillTexts(const std::vector<LabelInfo>& labels, const View& render, uint32_t textColor);

    std::vector<std::pair<std::wstring, std::shared_ptr<TextLayout>>> m_Layouts;
    uint64_t m_LayoutGeneration = 0;
    // What the kept quads were made from.
    std::vector<int64_t> m_TagKey;
    std::vector<int64_t> m_TextKey;
    // The layouts the text quads came from, held so that none of their addresses is taken by a new one.
    std::vector<std::shared_ptr<TextLayout>> m_TextLayouts;
    // The font textures the text quads sample, marked in use in every frame that draws them.
    std::vector<FontTexture*> m_TextFonts;
    KeptTextureQuads m_TagQuads;
    KeptTextureQuads m_TextQuads;
};
