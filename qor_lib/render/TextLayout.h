#pragma once

// Text laid out once by the toolkit's layout engine on a font texture's raw font, one toolkit layout a line,
// and kept by its owner between frames.  Lines laid out recently are kept for reuse, since labels and titles
// are laid out anew every frame and shaping is most of what text costs.  A layout holds glyph indices, positions and raw fonts, never atlas
// entries: drawing looks every glyph up again, so a layout stays drawable after its font textures were
// dropped and made again.  Main thread only.

#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QTextLayout>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class FontTexture;

enum TextRender_t : int
{
    // From the glyph atlases.
    TextRender_Atlas = 0,
    // As glyph geometry.
    TextRender_Geometry = 1,
};

// How the lines of a text align among themselves.
enum TextAlign_t : int
{
    TextAlign_Left = 0,
    TextAlign_Centre = 1,
    TextAlign_Right = 2,
    TextAlign_Justify = 3,
};

class TextLayout
{
public:
    struct LayoutInfo
    {
        // Shared with every other layout of the same line in the same font at the same place.
        std::shared_ptr<const QTextLayout> layout;
        QTextLine line;
        // The line's glyph runs, taken once.
        QList<QGlyphRun> runs;
    };

    TextLayout() = default;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    void clear() { m_Lines.clear(); }
    bool empty() const { return m_Lines.empty(); }
    // The union of the lines' rectangles in device pixels, y down; (0, 0, 0, 0) when empty.
    QRectF boundingRect() const;
    const std::vector<LayoutInfo>& lines() const { return m_Lines; }
    void append(LayoutInfo line) { m_Lines.push_back(std::move(line)); }

private:
    std::vector<LayoutInfo> m_Lines;
};

// Lays the text out into the layout: carriage returns and CR LF pairs end lines as line feeds do, a
// trailing line feed adds a line of one space, and every glyph is loaded: its geometry for geometry text,
// else its atlas entry.  An empty layout without a texture or text.
void RenderTextLayout(FontTexture* texture, TextRender_t kind, TextAlign_t align, const wchar_t* text, size_t count,
                      TextLayout& layout);
void RenderTextLayout(FontTexture* texture, TextRender_t kind, TextAlign_t align, const std::wstring& text,
                      TextLayout& layout);
// In the user-interface font.
void RenderTextLayout(TextRender_t kind, TextAlign_t align, const wchar_t* text, size_t count, TextLayout& layout);
void RenderTextLayout(TextRender_t kind, TextAlign_t align, const std::wstring& text, TextLayout& layout);

// The texture whose raw font drew the run: the given one, or the texture of the fallback font the layout
// engine chose.
FontTexture* GetFontTextureForGlyphRun(const QGlyphRun& run, FontTexture* texture);
// Forgets the lines kept for reuse (their raw fonts with them); runs when every font texture goes.
void ClearTextLayoutCache();
// Loads every glyph of a kept layout again (its font textures may have been dropped since).
void LoadGlyphs(TextRender_t kind, FontTexture* texture, const TextLayout& layout);

// Sizes in logical pixels (rounded up): of the whole block, and of the block's width by its tallest line.
std::pair<int, int> RenderTextGetSize(const TextLayout& layout);
std::pair<int, int> RenderTextGetLineSize(const TextLayout& layout);
