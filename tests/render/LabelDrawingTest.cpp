// Labels drawn from the quads kept between frames: the text (one image a label) as the batch draws it glyph
// by glyph, in one draw, made anew whenever a label, its place, the colour or the fonts change or the
// images' atlas is packed anew, and drawable again after a renderer restart; tags (one image a tag) that
// follow their points and draw what their sections draw.

#include "OffscreenTarget.h"
#include "TextFixture.h"

#include "platform/renderer/RenderState.h"
#include "render/FontTexture.h"
#include "render/FrameState.h"
#include "render/LabelDrawing.h"
#include "render/LabelPass.h"
#include "render/RenderBatchKinds.h"
#include "render/RendererSetup.h"
#include "render/ShaderPrograms.h"
#include "render/TextDrawing.h"
#include "render/TextLayout.h"
#include "render/TextureInfo.h"
#include "render/TextureRect.h"
#include "render/Textures.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
class LabelDrawingTest : public TextFixture
{
};

constexpr uint64_t c_State = bgfx::state::WriteRgb | bgfx::state::BlendAlpha;
constexpr uint16_t c_Size = 256;
// Rows of labels over the target: snap names and numbers.
std::vector<LabelInfo> RowsOfLabels()
{
    std::vector<LabelInfo> labels(40);
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const int x = int(i % 4) * 64, y = int(i / 4) * 22;
        labels[i].text = (i % 2 ? L"End " : L"Quad ") + std::to_wstring(i * 37);
        labels[i].opacities = uint16_t((0x80 + i) << 8);
        labels[i].textRect = QorRect(x, y, x + 64, y + 20);
        labels[i].textRectValid = true;
    }
    return labels;
}

void SetTextState()
{
    TextureVertexRenderBatch::SetRenderState(c_State);
}

// The labels' text laid out afresh and drawn glyph by glyph through a batch.
std::vector<uint32_t> DrawnThroughABatch(OffscreenTarget& target, const std::vector<LabelInfo>& labels,
                                         uint32_t colour)
{
    const View view = target.PixelView();
    return target.Frame(view, 0x000000FF, GetTextProgram(), &SetTextState,
                        [&]
                        {
                            TextureVertexRenderBatch batch;
                            bgfx::TextureHandle font;
                            for (const LabelInfo& label : labels)
                            {
                                TextLayout layout;
                                RenderTextLayout(TextRender_Atlas, TextAlign_Left, label.text, layout);
                                RenderText(layout, label.textRect, 0, RenderTextHoriz_Centre, view,
                                           colour | uint32_t(label.opacities >> 8) << 24, batch, font);
                            }
                        });
}

std::vector<uint32_t> DrawnKept(OffscreenTarget& target, KeptLabels& kept, std::vector<LabelInfo>& labels,
                                uint32_t colour)
{
    const View view = target.PixelView();
    return target.Frame(view, 0x000000FF, GetTextProgram(), &SetTextState,
                        [&]
                        {
                            kept.LayOut(labels);
                            kept.PrepareTexts(labels, view, colour);
                            kept.DrawTexts(GetTextProgram());
                        });
}

// The labels' tags as each label's five sections drawn from the picture through a batch.
std::vector<uint32_t> TagsSectionBySection(OffscreenTarget& target, const std::vector<LabelInfo>& labels, bool toLeft)
{
    const View view = target.PixelView();
    return target.Frame(view, 0x808080FF, GetTextureBitBltProgram(), &SetTextState,
                        [&]
                        {
                            std::vector<LabelTagLayout> tags;
                            for (const LabelInfo& label : labels)
                            {
                                TextLayout layout;
                                RenderTextLayout(TextRender_Atlas, TextAlign_Left, label.text, layout);
                                int x = 0, y = 0;
                                view.ProjectPointToScreen(label.point, x, y);
                                const auto [w, h] = RenderTextGetSize(layout);
                                tags.push_back(LayOutLabelTag(x, y, w, h, toLeft));
                            }
                            TextureInfo info;
                            if (!BindPicture(L"PointLabel.png", info))
                                return;
                            TextureVertexRenderBatch batch;
                            for (size_t i = 0; i < labels.size(); ++i)
                                for (const auto& section : tags[i].sections)
                                    TextureBitBlt(section.source, section.destination, g_ZBufferFront, info, view,
                                                  uint32_t(labels[i].opacities & 0xFF) << 24, batch);
                        });
}

std::vector<uint32_t> KeptTags(OffscreenTarget& target, KeptLabels& kept, std::vector<LabelInfo>& labels, bool toLeft)
{
    const View view = target.PixelView();
    return target.Frame(view, 0x808080FF, GetTextureBitBltProgram(), &SetTextState,
                        [&]
                        {
                            kept.LayOut(labels);
                            kept.PlaceTags(labels, L"PointLabel.png", view, view, toLeft);
                            kept.DrawTags(GetTextureBitBltProgram());
                        });
}

// Where two frames differ by more than the tolerance in a channel: the number of pixels, the largest
// difference and the first such pixel (from the bottom left); empty when there is none.
std::string Differences(const std::vector<uint32_t>& got, const std::vector<uint32_t>& expected, int tolerance = 0)
{
    size_t count = 0, first = 0;
    int largest = 0;
    for (size_t i = 0; i < got.size() && i < expected.size(); ++i)
    {
        int difference = 0;
        for (int shift = 0; shift < 32; shift += 8)
            difference = std::max(difference, std::abs(int(got[i] >> shift & 0xFF) - int(expected[i] >> shift & 0xFF)));
        if (difference > tolerance)
        {
            first = count++ ? first : i;
            largest = std::max(largest, difference);
        }
    }
    if (count == 0 && got.size() == expected.size())
        return {};
    std::ostringstream text;
    text << count << " pixels differ, by up to " << largest << ", first (" << first % c_Size << ", " << first / c_Size
         << "): " << std::hex << got[first] << " for " << expected[first];
    return text.str();
}

// A dozen labels over the target, overlapping in rows, each with its own tag alpha.
std::vector<LabelInfo> ScatteredLabels()
{
    std::vector<LabelInfo> labels(12);
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = {(i % 3 ? L"Mid " : L"Perp ") + std::to_wstring(i * 53),
                     {-120.0 + 60 * double(i % 4), 110.0 - 50 * double(i / 4), 0},
                     uint16_t(0x8800 | (0xCF - 8 * i)),
                     nullptr,
                     false,
                     {}};
    return labels;
}

// A frame of the label pass, its frame state set as a viewport frame sets it.
std::vector<uint32_t> LabelPassFrame(OffscreenTarget& target, const View& view, std::vector<LabelInfo> labels,
                                     uint32_t colour)
{
    return target.QueuedFrame(view, 0x808080FF,
                              [&]
                              {
                                  FrameState& frame = GetFrameState();
                                  frame.viewId = OffscreenTarget::c_ViewId;
                                  frame.renderView = frame.originalView = view;
                                  frame.targetWidth = frame.targetHeight = target.Size();
                                  QueueLabels(labels, L"PointLabel.png", false, colour);
                              });
}

// The same labels' kept tags and texts drawn straight into the frame.
KeptLabels* s_Straight = nullptr;
std::vector<uint32_t> StraightFrame(OffscreenTarget& target, const View& view, KeptLabels& kept,
                                    std::vector<LabelInfo> labels, uint32_t colour)
{
    return target.QueuedFrame(view, 0x808080FF,
                              [&]
                              {
                                  kept.LayOut(labels);
                                  kept.PlaceTags(labels, L"PointLabel.png", view, view, false);
                                  kept.PrepareTexts(labels, view, colour);
                                  s_Straight = &kept;
                                  SetTextState();
                                  bgfx::submitDrawCallback(OffscreenTarget::c_ViewId, GetTextureBitBltProgram(),
                                                           [] { s_Straight->DrawTags(GetTextureBitBltProgram()); }, false);
                                  SetTextState();
                                  bgfx::submitDrawCallback(OffscreenTarget::c_ViewId, GetTextProgram(),
                                                           [] { s_Straight->DrawTexts(GetTextProgram()); }, false);
                              });
}

// Pixels whose red differs from the background's.
size_t InkedPixels(const std::vector<uint32_t>& pixels, uint32_t backgroundRed = 0)
{
    size_t count = 0;
    for (const uint32_t pixel : pixels)
        count += (pixel & 0xFF) != backgroundRed;
    return count;
}
} // namespace

TEST_F(LabelDrawingTest, KeptQuadsDrawWhatTheBatchDrawsInOneDraw)
{
    OffscreenTarget target(c_Size);
    std::vector<LabelInfo> labels = RowsOfLabels();
    // The glyphs of "End" and the digits in the first atlas, those of "Quad" in a second one: glyphs of no
    // outline fill the first in between.
    {
        TextLayout first;
        RenderTextLayout(TextRender_Atlas, TextAlign_Left, L"End 0123456789", first);
        FontTexture* font = GetUIFontTexture();
        for (uint32_t glyph = 100000; font->atlases.size() < 2 && glyph < 200000; ++glyph)
            font->GetGlyph(glyph);
        ASSERT_EQ(font->atlases.size(), 2u);
    }
    const std::vector<uint32_t> reference = DrawnThroughABatch(target, labels, 0xFFFFFF);
    ASSERT_GT(InkedPixels(reference), 1000u);

    KeptLabels kept;
    EXPECT_EQ(DrawnKept(target, kept, labels, 0xFFFFFF), reference) << "filling the kept quads";

    // A frame that draws the kept quads alone: one draw for the texts' images (whose glyphs come from two
    // atlases), and no font is dropped although no glyph was looked up.
    InitFontTexturesInUseFlags();
    const uint64_t generation = GetFontTextureGeneration();
    const uint64_t draws = DrawCalls();
    EXPECT_EQ(DrawnKept(target, kept, labels, 0xFFFFFF), reference) << "from the kept quads";
    EXPECT_EQ(DrawCalls() - draws, 1u);
    ClearUnusedFontTextures();
    EXPECT_EQ(GetFontTextureGeneration(), generation);
}

// Each change is made on top of the ones before; the kept labels then draw what a batch draws afresh.
TEST_F(LabelDrawingTest, KeptQuadsAreMadeAgainWhenWhatTheyShowChanges)
{
    OffscreenTarget target(c_Size);
    std::vector<LabelInfo> labels = RowsOfLabels();
    uint32_t colour = 0xFFFFFF;
    KeptLabels kept;
    DrawnKept(target, kept, labels, colour);
    const struct
    {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a label moved", [&] { labels[5].textRect = QorRect(7, 150, 71, 170); }},
        {"a label's text", [&] { labels[9].text = L"Quad 1.5"; }},
        {"a label's opacity", [&] { labels[2].opacities = 0x4000; }},
        {"the text colour", [&] { colour = 0x66CC33; }},
        {"a label gone", [&] { labels.erase(labels.begin() + 3); }},
        // Its image would not fit the images' atlas: its glyphs are drawn one by one.
        {"a text wider than the images' atlas", [&] { labels[0].text = std::wstring(300, L'W'); }},
        // Glyphs of another text first, so that the new atlas packs the labels' glyphs elsewhere.
        {"the fonts dropped",
         [&]
         {
             ClearRenderText();
             TextLayout other;
             RenderTextLayout(TextRender_Atlas, TextAlign_Left, L"#%&@QWXZqwxz{}", other);
         }},
    };
    for (const auto& c : changes)
    {
        c.make();
        const std::vector<uint32_t> got = DrawnKept(target, kept, labels, colour);
        EXPECT_EQ(got, DrawnThroughABatch(target, labels, colour)) << c.change;
    }
}

// Another viewport's labels fill the texts' images atlas, which is packed anew: the first viewport's kept
// quads, which sampled the old packing, are made again.
TEST_F(LabelDrawingTest, KeptQuadsFollowTheImagesWhenTheirAtlasIsPackedAnew)
{
    OffscreenTarget target(c_Size);
    std::vector<LabelInfo> labels = RowsOfLabels();
    KeptLabels first, second;
    DrawnKept(target, first, labels, 0xFFFFFF);
    std::vector<LabelInfo> many(5000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {L"Perp " + std::to_wstring(i * 7919), {}, 0xFF00, nullptr, true, QorRect(0, 0, 64, 20)};
    DrawnKept(target, second, many, 0xFFFFFF);
    EXPECT_EQ(DrawnKept(target, first, labels, 0xFFFFFF), DrawnThroughABatch(target, labels, 0xFFFFFF));
}

TEST_F(LabelDrawingTest, KeptLabelsDrawAgainAfterTheRendererRestarts)
{
    std::vector<LabelInfo> labels = RowsOfLabels();
    KeptLabels kept;
    {
        OffscreenTarget target(c_Size);
        ASSERT_GT(InkedPixels(DrawnKept(target, kept, labels, 0xFFFFFF)), 1000u);
    }
    ShutdownBGFX();
    InitializeBGFX();
    ASSERT_TRUE(IsBGFXInitialized());
    OffscreenTarget target(c_Size);
    const std::vector<uint32_t> got = DrawnKept(target, kept, labels, 0xFFFFFF);
    EXPECT_EQ(got, DrawnThroughABatch(target, labels, 0xFFFFFF));
    EXPECT_GT(InkedPixels(got), 1000u);
}

// The tags of kept labels follow their points; a fresh set of kept labels is the reference.
TEST_F(LabelDrawingTest, KeptTagsFollowTheirPoints)
{
    OffscreenTarget target(c_Size);
    const View view = target.PixelView();
    std::vector<LabelInfo> labels(3);
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = {L"Mid", {-80.0 + 50 * double(i), 40.0 - 30 * double(i), 0}, c_LabelOpacities, nullptr, false, {}};
    const auto tags = [&](KeptLabels& kept)
    {
        return target.Frame(view, 0x808080FF, GetTextureBitBltProgram(), &SetTextState,
                            [&]
                            {
                                kept.LayOut(labels);
                                kept.PlaceTags(labels, L"PointLabel.png", view, view, false);
                                kept.DrawTags(GetTextureBitBltProgram());
                            });
    };
    KeptLabels kept;
    const std::vector<uint32_t> first = tags(kept);
    ASSERT_GT(InkedPixels(first, 0x80), 100u) << "no tag drawn";
    ASSERT_TRUE(labels[1].textRectValid);
    const QorRect textRect = labels[1].textRect;
    labels[1].point = {30, -70, 0};
    const std::vector<uint32_t> moved = tags(kept);
    EXPECT_NE(moved, first);
    EXPECT_EQ(labels[1].textRect.left - textRect.left, 30 - (-30));
    KeptLabels fresh;
    EXPECT_EQ(moved, tags(fresh));
}

// Each tag is one quad of its composed image: its pixels are those of its five sections drawn from the
// picture, after each change (made on top of the ones before), in one draw.
TEST_F(LabelDrawingTest, KeptTagsDrawWhatTheirSectionsDraw)
{
    OffscreenTarget target(c_Size);
    std::vector<LabelInfo> labels = ScatteredLabels();
    bool toLeft = false;
    KeptLabels kept;
    ASSERT_EQ(Differences(KeptTags(target, kept, labels, toLeft), TagsSectionBySection(target, labels, toLeft)), "");
    ASSERT_GT(InkedPixels(KeptTags(target, kept, labels, toLeft), 0x80), 3000u) << "no tag drawn";
    const uint64_t draws = DrawCalls();
    KeptTags(target, kept, labels, toLeft);
    EXPECT_EQ(DrawCalls() - draws, 1u) << "the tags from their images";

    const struct
    {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a label moved", [&] { labels[4].point = {31, -77, 0}; }},
        {"a label's text", [&] { labels[1].text = L"Tangent 12.5"; }},
        {"a label's opacity", [&] { labels[2].opacities = 0x8840; }},
        // Taller than the pin: the box grows above and below it.
        {"a text of three lines", [&] { labels[6].text = L"Int\nEnd\nCen 3"; }},
        {"the labels shown to the left", [&] { toLeft = true; }},
        {"a label partly off the target", [&] { labels[0].point = {120, 125, 0}; }},
        {"a label gone", [&] { labels.erase(labels.begin() + 3); }},
        // Its image would not fit the images' atlas: its sections are drawn one by one, after the images (the
        // last label, over the others as before).
        {"a tag wider than the images' atlas", [&] { labels.back().text = std::wstring(90, L'W'); }},
    };
    for (const auto& c : changes)
    {
        c.make();
        EXPECT_EQ(Differences(KeptTags(target, kept, labels, toLeft), TagsSectionBySection(target, labels, toLeft)), "")
            << c.change;
    }

    // Tags of another viewport fill the images' atlas, which is packed anew: the kept quads follow.
    KeptLabels other;
    std::vector<LabelInfo> many;
    for (int lines = 1; lines <= 8; ++lines)
        for (int length = 1; length <= 40; ++length)
        {
            std::wstring text(size_t(length), L'm');
            for (int line = 1; line < lines; ++line)
                text += L"\nm";
            many.push_back({text, {0, 0, 0}, c_LabelOpacities, nullptr, false, {}});
        }
    KeptTags(target, other, many, false);
    EXPECT_EQ(Differences(KeptTags(target, kept, labels, toLeft), TagsSectionBySection(target, labels, toLeft)), "")
        << "after another viewport's tags";
}

// Labels that rest are drawn into their layer once and laid over the frame from it, one draw a frame, within
// two 8-bit steps of drawing them straight (the layer's colour is rounded once more); a frame in which they
// change draws them straight.  Each change is made on top of the ones before.
TEST_F(LabelDrawingTest, RestingLabelsAreLaidOverFromTheirLayer)
{
    std::vector<LabelInfo> labels = ScatteredLabels();
    uint32_t colour = 0x202020;
    KeptLabels straight;
    View view;
    const auto frames = [&](const char* change)
    {
        OffscreenTarget target(c_Size);
        if (!view.ScreenSizeSet)
            view = target.PixelView();
        const std::vector<uint32_t> expected = StraightFrame(target, view, straight, labels, colour);
        ASSERT_GT(InkedPixels(expected, 0x80), 3000u) << change;
        EXPECT_EQ(Differences(LabelPassFrame(target, view, labels, colour), expected), "") << change << ", changing";
        EXPECT_EQ(Differences(LabelPassFrame(target, view, labels, colour), expected, 2), "")
            << change << ", into the layer";
        const uint64_t draws = DrawCalls();
        EXPECT_EQ(Differences(LabelPassFrame(target, view, labels, colour), expected, 2), "")
            << change << ", from the layer";
        EXPECT_EQ(DrawCalls() - draws, 1u) << change;
    };
    const struct
    {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"the first frame", [] {}},
        {"a label moved", [&] { labels[4].point = {31, -77, 0}; }},
        {"a label's text", [&] { labels[1].text = L"Tangent 12.5"; }},
        {"a label's opacity", [&] { labels[2].opacities = 0x4040; }},
        {"the text colour", [&] { colour = 0xE0F0FF; }},
        {"a label gone", [&] { labels.erase(labels.begin() + 3); }},
        // The layer has the target's device pixels, twice the view's.
        {"a screen of device pixel ratio 2",
         [&]
         {
             GetTextSettings().devicePixelRatio = 2;
             view.SetScreenSize(c_Size / 2, c_Size / 2);
             view.SetScale(c_Size);
         }},
        // The layer's target goes with the renderer.
        {"the renderer restarted",
         [&]
         {
             ShutdownBGFX();
             InitializeBGFX();
             ASSERT_TRUE(IsBGFXInitialized());
         }},
    };
    for (const auto& c : changes)
    {
        c.make();
        frames(c.change);
    }
}
