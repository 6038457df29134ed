#include "render/TextLayout.h"

#include "render/FontTexture.h"
#include "render/TextSettings.h"

#include <QGlyphRun>
#include <QTextOption>

#include <algorithm>
#include <cmath>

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
TextLayout::LayoutInfo LayOutLine(const QString& text, const FontTexture& texture, TextAlign_t align,
                                  double alignWidth, double y)
{
    TextLayout::LayoutInfo info;
    info.layout = std::make_unique<QTextLayout>(text);
    QTextLayout& layout = *info.layout;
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
        for (const QGlyphRun& run : info.layout->glyphRuns())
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

FontTexture* GetFontTextureForGlyphRun(const QGlyphRun& run, FontTexture* texture)
{
    if (texture && run.rawFont() == texture->rawFont)
        return texture;
    return GetFontTexture(run.rawFont());
}

void LoadGlyphs(TextRender_t kind, FontTexture* texture, const TextLayout& layout)
{
    for (const TextLayout::LayoutInfo& info : layout.lines())
        for (const QGlyphRun& run : info.layout->glyphRuns())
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
