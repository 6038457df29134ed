#include "render/TextLayout.h"

#include "render/FontTexture.h"
#include "render/TextSettings.h"

#include <QGlyphRun>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>

namespace
{
constexpr double c_TabSpaces = 20;

// Line ends made line feeds: CR LF and a lone CR each become one LF.
QString NormaliseLineEnds(const wchar_t* text, size_t count)
{
    std::wstring copy;
    copy.reserve(count + 1);
    for (size_t i = 0; i < count; ++i)
    {
        if (text[i] == L'\r')
        {
            copy += L'\n';
            if (i + 1 < count && text[i + 1] == L'\n')
                ++i;
        }
        else
            copy += text[i];
    }
    // The last, empty line still needs a height.
    if (!copy.empty() && copy.back() == L'\n')
        copy += L' ';
    return QString::fromStdWString(copy);
}

Qt::Alignment ToQtAlignment(TextAlign_t align)
{
    switch (align)
    {
    case TextAlign_Centre:
        return Qt::AlignHCenter;
    case TextAlign_Right:
        return Qt::AlignRight;
    case TextAlign_Justify:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

// One line at y; alignWidth > 0 aligns it within that width.
TextLayout::LayoutInfo ShapeLine(const QString& text, const FontTexture& texture, TextAlign_t align,
                                  double alignWidth, double y)
{
    TextLayout::LayoutInfo info;
    auto shaped = std::make_shared<QTextLayout>(text);
    QTextLayout& layout = *shaped;
    layout.setRawFont(texture.rawFont);
    layout.setCacheEnabled(true);
    QTextOption option(ToQtAlignment(align));
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    const QVector<quint32> space = texture.rawFont.glyphIndexesForString(QStringLiteral(" "));
    const QVector<QPointF> advance = texture.rawFont.advancesForGlyphIndexes(space);
    const double spaceAdvance = advance.isEmpty() ? 0 : advance.front().x();
    if (spaceAdvance > 0)
        option.setTabStopDistance(c_TabSpaces * spaceAdvance * GetTextSettings().devicePixelRatio);
    layout.setTextOption(option);
    if (align == TextAlign_Justify)
        layout.setFlags(Qt::TextJustificationForced);
    layout.beginLayout();
    info.line = layout.createLine();
    if (info.line.isValid())
    {
        info.line.setPosition(QPointF(0, y));
        if (alignWidth > 0)
            info.line.setNumColumns(text.size(), alignWidth);
        else
            info.line.setNumColumns(text.size());
    }
    layout.endLayout();
    info.runs = layout.glyphRuns();
    info.layout = std::move(shaped);
    return info;
}

// A line as ShapeLine lays it out, taken from the lines laid out before when the same text was laid out in
// the same raw font at the same place.  Only short lines are kept (labels, titles and tags, laid out every
// frame; longer texts keep their layouts with their owners), and the store is bounded: when full it starts
// again.
struct LineKey
{
    QRawFont font;
    QString text;
    double y;
    double alignWidth;
    double pixelRatio;
    int align;

    bool operator==(const LineKey& other) const
    {
        return font == other.font && text == other.text && y == other.y && alignWidth == other.alignWidth &&
               pixelRatio == other.pixelRatio && align == other.align;
    }
};

struct LineKeyHash
{
    size_t operator()(const LineKey& key) const
    {
        return qHash(key.text, qHash(key.font)) ^ std::hash<double>()(key.y) ^
               (std::hash<double>()(key.alignWidth) << 1) ^ size_t(key.align);
    }
};

constexpr size_t c_MaxKeptLines = 8192;
constexpr qsizetype c_MaxKeptLineLength = 256;

// Never destroyed: kept raw fonts must not outlive the toolkit at exit.
std::unordered_map<LineKey, TextLayout::LayoutInfo, LineKeyHash>& KeptLines()
{
    static auto* lines = new std::unordered_map<LineKey, TextLayout::LayoutInfo, LineKeyHash>;
    return *lines;
}

TextLayout::LayoutInfo LayOutLine(const QString& text, const FontTexture& texture, TextAlign_t align,
                                  double alignWidth, double y)
{
    if (text.size() > c_MaxKeptLineLength)
        return ShapeLine(text, texture, align, alignWidth, y);
    LineKey key{texture.rawFont, text, y, alignWidth, GetTextSettings().devicePixelRatio, int(align)};
    auto& lines = KeptLines();
    if (const auto found = lines.find(key); found != lines.end())
        return found->second;
    if (lines.size() >= c_MaxKeptLines)
        lines.clear();
    TextLayout::LayoutInfo info = ShapeLine(text, texture, align, alignWidth, y);
    lines.emplace(std::move(key), info);
    return info;
}

double LineHeight(const TextLayout::LayoutInfo& info)
{
    return info.line.isValid() ? info.line.height() : 0;
}

// A layout's glyphs: their geometry for geometry text, else their atlas entries.
void LayOutRunGlyphs(TextRender_t kind, const QGlyphRun& run, FontTexture* texture)
{
    FontTexture* runTexture = GetFontTextureForGlyphRun(run, texture);
    for (const quint32 glyph : run.glyphIndexes())
        if (kind == TextRender_Geometry)
            runTexture->GetGlyphGeometry(glyph);
        else
            runTexture->GetGlyph(glyph);
}
} // namespace

QRectF TextLayout::boundingRect() const
{
    QRectF rect;
    for (const LayoutInfo& info : m_Lines)
        rect = rect.isNull() ? info.layout->boundingRect() : rect.united(info.layout->boundingRect());
    return rect.isNull() ? QRectF(0, 0, 0, 0) : rect;
}

void RenderTextLayout(FontTexture* texture, TextRender_t kind, TextAlign_t align, const wchar_t* text, size_t count,
                      TextLayout& layout)
{
    layout.clear();
    if (!texture || !text || count == 0)
        return;
    const QString normalised = NormaliseLineEnds(text, count);
    QStringList pieces = normalised.split(QLatin1Char('\n'));
    if (pieces.size() < 2 || (align != TextAlign_Centre && align != TextAlign_Right && align != TextAlign_Justify))
        align = TextAlign_Left;
    for (QString& piece : pieces)
        if (piece.isEmpty())
            piece = QStringLiteral(" ");

    double alignWidth = 0;
    if (align != TextAlign_Left)
    {
        // The measuring pass: the widest line sets the width every line aligns within.
        double y = 0;
        for (const QString& piece : pieces)
        {
            const TextLayout::LayoutInfo info = LayOutLine(piece, *texture, TextAlign_Left, 0, y);
            alignWidth = std::max(alignWidth, info.layout->boundingRect().width());
            y += LineHeight(info);
        }
    }
    double y = 0;
    for (const QString& piece : pieces)
    {
        TextLayout::LayoutInfo info = LayOutLine(piece, *texture, align, alignWidth, y);
        y += LineHeight(info);
        for (const QGlyphRun& run : info.runs)
            LayOutRunGlyphs(kind, run, texture);
        layout.append(std::move(info));
    }
}

void RenderTextLayout(FontTexture* texture, TextRender_t kind, TextAlign_t align, const std::wstring& text,
                      TextLayout& layout)
{
    RenderTextLayout(texture, kind, align, text.data(), text.size(), layout);
}

void RenderTextLayout(TextRender_t kind, TextAlign_t align, const wchar_t* text, size_t count, TextLayout& layout)
{
    RenderTextLayout(GetUIFontTexture(), kind, align, text, count, layout);
}

void RenderTextLayout(TextRender_t kind, TextAlign_t align, const std::wstring& text, TextLayout& layout)
{
    RenderTextLayout(GetUIFontTexture(), kind, align, text.data(), text.size(), layout);
}

void ClearTextLayoutCache()
{
    KeptLines().clear();
}

FontTexture* GetFontTextureForGlyphRun(const QGlyphRun& run, FontTexture* texture)
{
    if (texture && run.rawFont() == texture->rawFont)
        return texture;
    return GetFontTexture(run.rawFont());
}

void LoadGlyphs(TextRender_t kind, FontTexture* texture, const TextLayout& layout)
{
    for (const TextLayout::LayoutInfo& info : layout.lines())
        for (const QGlyphRun& run : info.runs)
        {
            FontTexture* runTexture = GetFontTextureForGlyphRun(run, texture);
            for (const quint32 glyph : run.glyphIndexes())
                if (runTexture->GetGlyph(glyph) && kind == TextRender_Geometry)
                    runTexture->GetGlyphGeometry(glyph);
        }
}

std::pair<int, int> RenderTextGetSize(const TextLayout& layout)
{
    const double d = GetTextSettings().devicePixelRatio;
    const QRectF rect = layout.boundingRect();
    return {int(std::ceil(rect.width() / d)), int(std::ceil(rect.height() / d))};
}

std::pair<int, int> RenderTextGetLineSize(const TextLayout& layout)
{
    if (layout.lines().size() < 2)
        return RenderTextGetSize(layout);
    const double d = GetTextSettings().devicePixelRatio;
    double tallest = 0;
    for (const TextLayout::LayoutInfo& info : layout.lines())
        tallest = std::max(tallest, LineHeight(info));
    return {int(std::ceil(layout.boundingRect().width() / d)), int(std::ceil(tallest / d))};
}
